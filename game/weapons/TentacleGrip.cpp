/*
 * Shatters a storey when this object's trigger meets it. CheckLoaded verifies at load that the
 * object has the trigger and the kinematic body this depends on.
 */
#include "game/weapons/TentacleGrip.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/Tally.h"

#include <algorithm>
#include <vector>

namespace sm {

void TentacleGrip::Describe(Fields<TentacleGrip>&) {}

void TentacleGrip::CheckLoaded(LoadContext& ctx) const {
    const GameObject& o = GetGameObject();
    std::vector<Collider*> colliders;
    o.GetComponents(colliders);
    const bool trigger = std::any_of(colliders.begin(), colliders.end(),
                                     [](const Collider* c) { return c->isTrigger; });
    if (!trigger)
        ctx.Fail("a trigger collider on \"" + o.Name() + "\" beside its TentacleGrip");
    const Rigidbody* body = o.GetComponentInParent<Rigidbody>();
    if (!body || !body->isKinematic)
        ctx.Fail("a kinematic Rigidbody on \"" + o.Name() +
                 "\" or above it, which the animation moves");
}

void TentacleGrip::OnTriggerEnter(Collider& other) {
    // The block is looked up on the collider's own object, so a collider on a child of a block has
    // no effect.
    BuildingBlock* block = other.GetGameObject().GetComponent<BuildingBlock>();
    // A storey that is already shattered is neither counted nor shattered again when another
    // trigger reaches it.
    if (!block || block->_shattered)
        return;
    Tally::Count(GetScene(), "tentacleGrips");
    block->Shatter(0);
}

} // namespace sm
