#pragma once
// A solid wall that destroys the object of whatever first strikes it.

#include "engine/scene/Component.h"

namespace sm {

class DestroyOnContact : public Component {
public:
    static constexpr const char* kTypeName = "DestroyOnContact";

    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace sm
