/*
 * Turns a collision into a return to the pool: the struck object's own Recycle decides how it goes
 * back, and the tally counts the request.
 */
#include "game/city/RecycleIfTouched.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "game/frame/Recyclable.h"
#include "game/frame/Tally.h"

namespace sm {

void RecycleIfTouched::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject)
        return;
    Recyclable* pooled = collision.gameObject->GetComponent<Recyclable>();
    if (!pooled)
        return;
    pooled->Recycle();
    Tally::Count(GetScene(), "killZoneRecycled");
}

} // namespace sm
