#pragma once
// Hides its object once the scene has started (after the object's own creation step).

#include "engine/scene/GameObject.h"

namespace sm {

class DisableOnStart : public Component {
public:
    static constexpr const char* kTypeName = "DisableOnStart";
    void OnStart() override { GetGameObject().SetActive(false); }
};

} // namespace sm
