/*
 * Drives a wave along its own right axis, fast but slowing at first, then at a steady slow speed
 * while it sinks, until it is low enough to recycle. A run uses up `_speed` and `_force`, so
 * OnCreate saves the loaded values and Initialise restores them. OnFixedUpdate moves the wave and
 * starts the periodic sweeps.
 */
#include "game/weapons/Tsunami.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/frame/AudioController.h"
#include "game/frame/Layers.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"

namespace sm {

void Tsunami::Describe(Fields<Tsunami>& f) {
    WeaponBase::Describe(f);
    AreaSweep::DescribeSweep(f, sweep::kTsunami);
    f.Field("_sound", &Tsunami::_sound);
    f.Field("_speed", &Tsunami::_speed);
    f.Field("_startPos", &Tsunami::_startPos);
}

void Tsunami::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckSweep(ctx, sweep::kTsunami);
    // At or below kSlowSpeed the wave would skip its fast phase and sink at once.
    ctx.Require(_speed > kSlowSpeed, "_speed", "a starting speed above 2");
    // A lower start would be recycled on the first fixed step.
    ctx.Require(_startPos.y >= kSunkHeight, "_startPos", "a start at height 7 or more");
    ctx.Require(bool(_sound), "_sound", "the sound of the wave (a clip)");
    const GameObject& o = GetGameObject();
    const Collider* volume = o.GetComponentInChildren<Collider>();
    if (!volume || !volume->isTrigger)
        ctx.Fail("a trigger volume on \"" + o.Name() +
                 "\", through which the wave meets what it "
                 "destroys");
}

void Tsunami::OnCreate() {
    _originalSpeed = _speed;
    _originalForce = _force;
}

void Tsunami::Initialise() {
    _currentCount = 0;
    _speed = _originalSpeed;
    _force = _originalForce;
    recycleAsked_ = false;
}

void Tsunami::FireWeapon(InputProcess& inputProcess) {
    WeaponBase::FireWeapon(inputProcess);
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
}

void Tsunami::FireWeapon2D(InputProcess&) {
    GetTransform().SetPosition(_startPos);
}

void Tsunami::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    // The hit only decides whether the wave is placed; its point is not used.
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(_startPos);
}

void Tsunami::OnFixedUpdate() {
    Transform& t = GetTransform();
    const float dt = GetTime().DeltaTime();
    if (t.Position().y < kSunkHeight && !recycleAsked_) {
        // Set before the call, so that later steps below this height do not ask again; Initialise
        // clears it.
        recycleAsked_ = true;
        Recycle();
    }
    if (_speed > kSlowSpeed) {
        // The push fades only in the fast phase; what is left of it stays while the wave sinks.
        if (_force > 0)
            _force -= kPushFade * dt;
        _speed -= dt * kSlowing;
        t.SetPosition(t.Position() + t.Right() * (dt * _speed));
    } else {
        t.SetPosition(t.Position() + t.Right() * (dt * kSlowSpeed) - t.Up() * (dt * kSinking));
    }
    _currentCount += dt;
    if (Due(_currentCount, _countToApplyForce)) {
        FindBlocks();
        _currentCount = 0;
    }
}

void Tsunami::FindBlocks() {
    Sweep(*this, GetTransform().Position(), sweep::kTsunami);
}

void Tsunami::Addforce(Rigidbody& body) {
    PushAlongX(body, _force);
}

void Tsunami::Wreck(Collider& other) {
    GameObject& o = other.GetGameObject();
    // The layer is read from the collider's own object, and that object is what gets destroyed,
    // not a parent carrying its body.
    if (o.Layer() != layers::kTsunamiDestroys)
        return;
    Tally::Count(GetScene(), "wavesWrecked");
    GetScene().Destroy(o);
}

} // namespace sm
