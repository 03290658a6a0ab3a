/*
 * Passes a contact on as damage to the cable; one at exactly the break speed does nothing.
 */
#include "game/city/CableChild.h"

#include "engine/physics/PhysicsSystem.h"

#include <glm/geometric.hpp>

namespace sm {

void CableChild::OnCollisionEnter(const Collision& collision) {
    if (glm::length(collision.relativeVelocity) <= kBreakSpeed)
        return;
    if (Cable* cable = _cable.Get())
        cable->TakeDamage();
}

} // namespace sm
