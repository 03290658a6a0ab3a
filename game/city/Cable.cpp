/*
 * Destroys the joint on the first hit and empties the reference, so later hits neither destroy nor
 * count again.
 */
#include "game/city/Cable.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/frame/Tally.h"

namespace sm {

void Cable::TakeDamage() {
    CharacterJoint* joint = _jointToBreak.Get();
    if (!joint)
        return;
    GetScene().Destroy(*joint);
    _jointToBreak = {};
    Tally::Count(GetScene(), "cablesBroken");
}

} // namespace sm
