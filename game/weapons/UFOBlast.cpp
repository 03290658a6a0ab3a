/*
 * Lowers a pooled body at a constant speed in the fixed step until a contact sets off the
 * explosion, its sound and effect and a camera shake, then returns it to the pool. Blast and
 * CheckDisintegrate share the settings in blast::kUfoBlast.
 */
#include "game/weapons/UFOBlast.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"

namespace sm {

void UFOBlast::Describe(Fields<UFOBlast>& f) {
    Recyclable::Describe(f);
    Explosive::DescribeExplosive(f);
    f.Field("_BlastPsPrefab", &UFOBlast::_BlastPsPrefab);
    f.Field("_explosion", &UFOBlast::_explosion);
    f.Field("_shakeAmount", &UFOBlast::_shakeAmount);
}

void UFOBlast::CheckLoaded(LoadContext& ctx) const {
    CheckExplosive(ctx);
    const GameObject& o = GetGameObject();
    // The Rigidbody has to be on the object itself, while the collider may sit on a child.
    if (!o.GetComponent<Rigidbody>() || !o.GetComponentInChildren<Collider>())
        ctx.Fail("a Rigidbody and a collider on \"" + o.Name() + "\", which give it its contact");
    ctx.Require(bool(_BlastPsPrefab), "_BlastPsPrefab",
                "the effect of the blast (an object with a pooled effect)");
    ctx.Require(bool(_explosion), "_explosion", "the sound of the blast (a clip)");
    ctx.Require(_shakeAmount >= 0, "_shakeAmount", "a camera shake of 0 or more");
}

// Placed with no rotation, so its own down is straight down.
void UFOBlast::OnFixedUpdate() {
    Transform& t = GetTransform();
    t.Translate(-t.Up() * kFallSpeed * GetTime().DeltaTime());
}

void UFOBlast::OnCollisionEnter(const Collision& collision) {
    if (!_alive)
        return;
    // Cleared before anything else, so a second contact in the same fall neither explodes nor
    // shakes again; Initialise sets it for the next use.
    _alive = false;
    const Vec3 at =
        collision.contacts.empty() ? GetTransform().Position() : collision.contacts[0].point;
    AudioController::PlayAt(_explosion, at);
    Blast(at);
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_BlastPsPrefab.Get(), GetTransform().Position(), math::Identity());
    // Added, not set, so blasts build on each other: two at the default 0.3 add 0.6.
    ShakeManager::_shakeIntensity += _shakeAmount;
    Recycle();
}

void UFOBlast::Blast(const Vec3& blastPosition) {
    Explode(*this, blastPosition, blast::kUfoBlast);
}

// Measures from the body's own position, not from the contact point that Blast is given.
void UFOBlast::CheckDisintegrate(Rigidbody& body) {
    Disintegrate(*this, body, GetTransform().Position(), blast::kUfoBlast);
}

} // namespace sm
