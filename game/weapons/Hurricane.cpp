/*
 * Puts the wind at its fixed place when fired, then works wholly from the physics step.
 * OnFixedUpdate ages the wind, calls FindBlocks whenever the countdown has run out inside the
 * blowing window, and past the lifetime stops the particles and asks for recycling. Initialise
 * resets the age, the countdown and the recycle flag together; a leftover age would end the next
 * outing early.
 */
#include "game/weapons/Hurricane.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/frame/AudioController.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/weapons/AreaSweep.h"

#include <cmath>

namespace sm {

void Hurricane::Describe(Fields<Hurricane>& f) {
    WeaponBase::Describe(f);
    f.Field("_effectRadius", &Hurricane::_effectRadius);
    f.Field("_effectLayerMask", &Hurricane::_effectLayerMask);
    f.Field("_force", &Hurricane::_force);
    f.Field("_length", &Hurricane::_length);
    f.Field("_sound", &Hurricane::_sound);
    f.Field("_particles", &Hurricane::_particles);
}

void Hurricane::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(_effectRadius > 0, "_effectRadius", "a gust radius above 0");
    ctx.Require(_effectLayerMask.value != 0, "_effectLayerMask",
                "the layers a gust reaches (at least one)");
    ctx.Require(std::isfinite(_force) && _force >= 0, "_force", "a force of 0 or more");
    // A lifetime of 1 or less would leave no moment between the quiet second and the end, so no
    // gust could blow.
    ctx.Require(_length > kQuiet, "_length", "a lifetime longer than its quiet first second");
    ctx.Require(bool(_sound), "_sound", "the sound of the wind (a clip)");
    ctx.Require(bool(_particles), "_particles", "the wind's particle effect (inside it)");
}

void Hurricane::Initialise() {
    _currentDelay = 0;
    _playTime = 0;
    recycleAsked_ = false;
    if (ParticleSystem* p = _particles.Get()) {
        p->Clear();
        p->SetTime(0);
        p->Play();
    }
}

void Hurricane::FireWeapon(InputProcess& inputProcess) {
    WeaponBase::FireWeapon(inputProcess);
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
}

void Hurricane::FireWeapon2D(InputProcess&) {
    GetTransform().SetPosition(kPosition);
}

// The hit decides only whether the wind moves; where the ray struck is not used, and a miss leaves
// the object where it stood.
void Hurricane::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(kPosition);
}

void Hurricane::OnFixedUpdate() {
    const float dt = GetTime().DeltaTime();
    _playTime += dt;
    _currentDelay -= dt;
    // The countdown also falls during the quiet second, so the first gust comes on the first step
    // past it. With the defaults, 4 seconds at 0.2 apart make about 20 gusts.
    if (Due(-_currentDelay, 0) && kQuiet < _playTime && _playTime < _length) {
        FindBlocks();
        _currentDelay = _blowDelay;
    }
    if (_playTime > _length) {
        if (ParticleSystem* p = _particles.Get())
            p->Stop();
        // Later steps may still run past the end, so the flag keeps the request to one per outing.
        if (!recycleAsked_) {
            recycleAsked_ = true;
            Recycle();
        }
    }
}

void Hurricane::FindBlocks() {
    _colliders.fill(nullptr);
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return;
    Tally::Count(GetScene(), "gusts");
    // With a draw of -20 and a radius of 3, the gust reaches from x = -23 to -17.
    const int a = GetRandom().Range(-kReach, kReach);
    gustCentre_ = GetTransform().Position() + Vec3(float(a), 0, 0);
    const int n = physics->OverlapSphere(gustCentre_, _effectRadius, _colliders, _effectLayerMask);
    for (int i = 0; i < n; ++i)
        Addforce(*_colliders[size_t(i)]);
    _colliders.fill(nullptr);
}

void Hurricane::Addforce(Collider& collider) {
    if (Rigidbody* body = collider.GetGameObject().GetComponent<Rigidbody>())
        PushAlongX(*body, _force);
}

} // namespace sm
