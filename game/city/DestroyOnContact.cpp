/*
 * Destroys and counts the object named by the contact, not the wall itself; a contact without an
 * object is ignored.
 */
#include "game/city/DestroyOnContact.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/frame/Tally.h"

namespace sm {

void DestroyOnContact::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject)
        return;
    GetScene().Destroy(*collision.gameObject);
    Tally::Count(GetScene(), "killZoneDestroyed");
}

} // namespace sm
