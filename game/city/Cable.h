#pragma once
// A cable held up by one joint; the cable breaks when that joint is destroyed, and then hangs
// from what still holds it or falls.

#include "engine/physics/PhysicsJoint.h"

namespace sm {

class Cable : public Component {
public:
    static constexpr const char* kTypeName = "Cable";

    Ref<CharacterJoint> _jointToBreak;

    static void Describe(Fields<Cable>& f) {
        f.Field("_jointToBreak", &Cable::_jointToBreak);
        f.Method("TakeDamage", &Cable::TakeDamage);
    }
    void CheckLoaded(LoadContext& ctx) const {
        ctx.Require(bool(_jointToBreak), "_jointToBreak",
                    "the joint that holds the cable up (a character joint)");
    }

    /// Breaks the cable; once broken, nothing more happens.
    void TakeDamage();
};

} // namespace sm
