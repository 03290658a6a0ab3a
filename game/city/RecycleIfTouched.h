#pragma once
// A solid wall that sends whatever pooled object first strikes it back to its pool (a weapon
// after its recycle delay, an effect as effects go back); anything not pooled is left alone.

#include "engine/scene/Component.h"

namespace sm {

class RecycleIfTouched : public Component {
public:
    static constexpr const char* kTypeName = "RecycleIfTouched";

    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace sm
