#include "game/weapons/Fireball.h"

#include "engine/core/Time.h"
#include "engine/render/Effects.h"
#include "engine/scene/GameObject.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"

namespace sm {

void Fireball::Describe(Fields<Fireball>& f) {
    Recyclable::Describe(f);
    f.Field("_impactEffect", &Fireball::_impactEffect);
    f.Field("_impactSound", &Fireball::_impactSound);
}

void Fireball::CheckLoaded(LoadContext& ctx) const {
    const GameObject& o = GetGameObject();
    if (!o.GetComponent<Rigidbody>())
        ctx.Fail("a Rigidbody on \"" + o.Name() + "\" beside its Fireball, which it falls with");
    if (!o.GetComponentInChildren<MeshRenderer>(true))
        ctx.Fail("a MeshRenderer on \"" + o.Name() +
                 "\" or inside it, whose leaving every view ends its sinking");
    ctx.Require(bool(_impactEffect), "_impactEffect",
                "the burst where it strikes (an object with a pooled effect)");
    ctx.Require(bool(_impactSound), "_impactSound", "the sound of its strike (a clip)");
}

void Fireball::OnCreate() {
    _originalAliveTime = _aliveTime;
    _rb = Ref<Rigidbody>(GetGameObject().GetComponent<Rigidbody>());
    // A pooled clone is made inactive, so its children are looked at as they are.
    _rend = Ref<RendererComponent>(GetGameObject().GetComponentInChildren<MeshRenderer>(true));
}

void Fireball::Initialise() {
    _aliveTime = _originalAliveTime;
    _struck = false;
    if (Rigidbody* rb = _rb.Get())
        rb->SetKinematic(false);
    // The pool has just moved it to the top of its new fall: nothing of the last one shows.
    for (TrailRenderer* trail : GetGameObject().GetComponentsInChildren<TrailRenderer>()) {
        trail->Clear();
        trail->Strip().emitting = true;
    }
    // Gathered here, where the fireball is active and its effects can be found.
    _particles.Collect(GetGameObject());
    _particles.Restart();
}

void Fireball::OnUpdate() {
    const float dt = GetTime().DeltaTime();
    if (_aliveTime > 0) {
        _aliveTime -= dt;
        return;
    }
    Sink(dt);
}

void Fireball::Sink(float dt) {
    if (Rigidbody* rb = _rb.Get(); rb && !rb->isKinematic)
        rb->SetKinematic(true);
    GetTransform().SetPosition(GetTransform().Position() - Vec3(0, kSinkSpeed * dt, 0));
    const RendererComponent* rend = _rend.Get();
    if (!rend || !rend->IsVisible())
        Recycle();
}

// Only the first strike of a fall shows and sounds; the rock rolls on quietly, its trail spent.
void Fireball::OnCollisionEnter(const Collision& collision) {
    if (_struck)
        return;
    _struck = true;
    const Vec3 at =
        collision.contacts.empty() ? GetTransform().Position() : collision.contacts[0].point;
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_impactEffect.Get(), at, math::Identity());
    AudioController::Play(_impactSound);
    for (TrailRenderer* trail : GetGameObject().GetComponentsInChildren<TrailRenderer>())
        trail->Strip().emitting = false;
}

} // namespace sm
