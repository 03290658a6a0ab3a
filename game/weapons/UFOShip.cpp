/*
 * Turns contacts and particle hits on the hull into a call of UFOBlasted on the parent's UFO, with
 * the point of the hit. Repeated hits need no guard here, because UFOBlasted ignores a saucer that
 * is already inactive.
 */
#include "game/weapons/UFOShip.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/UFO.h"

namespace sm {

void UFOShip::CheckLoaded(LoadContext& ctx) const {
    const Transform* parent = GetTransform().Parent();
    if (!parent || !parent->GetGameObject().GetComponent<UFO>())
        ctx.Fail("a UFO on the parent of the hull \"" + GetGameObject().Name() + "\"");
}

void UFOShip::OnCreate() {
    if (Transform* parent = GetTransform().Parent())
        _ufo = Ref<UFO>(parent->GetGameObject().GetComponent<UFO>());
}

void UFOShip::OnCollisionEnter(const Collision& collision) {
    Blasted(collision.contacts.empty() ? GetTransform().Position() : collision.contacts[0].point);
}

void UFOShip::OnParticleCollision(GameObject& other) {
    const ParticleSystem* effect = other.GetComponent<ParticleSystem>();
    // One impact is enough, so the first is used; the zero test keeps front() off an empty list.
    if (!effect || effect->GetCollisionEvents(GetGameObject(), _collisionEvents) == 0)
        return;
    Blasted(_collisionEvents.front().intersection);
}

void UFOShip::Blasted(const Vec3& pos) {
    if (UFO* ufo = _ufo.Get())
        ufo->UFOBlasted(pos);
}

} // namespace sm
