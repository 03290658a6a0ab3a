#pragma once
// The marker whose position is where dropped projectiles start; the input moves it after a
// drag and the bomb reads it when fired.

#include "engine/scene/GameObject.h"

namespace sm {

class ProjectileDropPosition : public Component {
public:
    static constexpr const char* kTypeName = "ProjectileDropPosition";
    static inline Ref<ProjectileDropPosition> Instance;
    void OnCreate() override { Instance = this; }
};

} // namespace sm
