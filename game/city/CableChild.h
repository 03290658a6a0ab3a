#pragma once
// A segment of a cable: the first thing to strike it faster than the break speed breaks the
// cable. Only the first contact counts, so a segment already resting on something is not
// broken by a harder push later.

#include "game/city/Cable.h"

namespace sm {

class CableChild : public Component {
public:
    static constexpr const char* kTypeName = "CableChild";
    static constexpr float kBreakSpeed = 5;

    Ref<Cable> _cable;

    static void Describe(Fields<CableChild>& f) { f.Field("_cable", &CableChild::_cable); }
    void CheckLoaded(LoadContext& ctx) const {
        ctx.Require(bool(_cable), "_cable", "the cable the segment belongs to (a Cable)");
    }

    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace sm
