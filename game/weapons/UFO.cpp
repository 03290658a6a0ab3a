/*
 * Flies a saucer in, holds it while it drops a blast, and sends it off to the pool, all driven by
 * the fixed step. The hover time left, _shootTimer, is both clock and switch: above zero a step
 * arrives or hovers, at zero or below it leaves. Placing the weapon object carries the flight
 * poses along, and the saucer then moves between them. Initialise has to run before each reuse,
 * since it rewinds the timer, the leaving speed, the blast flag and the saucer's pose.
 */
#include "game/weapons/UFO.h"

#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"
#include "game/weapons/UFOBlast.h"
#include "game/weapons/UfoDestroyed.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm {

void UFO::Describe(Fields<UFO>& f) {
    WeaponBase::Describe(f);
    f.Field("_ufoMesh", &UFO::_ufoMesh);
    f.Field("_startPos", &UFO::_startPos);
    f.Field("_firePos", &UFO::_firePos);
    f.Field("_endPos", &UFO::_endPos);
    f.Field("_leftSpinner", &UFO::_leftSpinner);
    f.Field("_rightSpinner", &UFO::_rightSpinner);
    f.Field("_ufoBlast", &UFO::_ufoBlast);
    f.Field("_sound", &UFO::_sound);
    f.Field("_shootSound", &UFO::_shootSound);
    f.Field("_ufoDestroyedVisualEffect", &UFO::_ufoDestroyedVisualEffect);
    f.Field("_ufoDestroyedDebrisEffect", &UFO::_ufoDestroyedDebrisEffect);
    f.Field("_ufoDestroyedSoundEffect", &UFO::_ufoDestroyedSoundEffect);
    f.Field("_tractorGlow", &UFO::_tractorGlow);
}

void UFO::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    // A saucer waiting out a delayed return would still fly and could be shot down again.
    ctx.Require(_delayRecycling < 0.001f, "_delayRecycling",
                "no delay before the saucer goes back to the pool");
    // Arrive and Leave dereference _firePos and _endPos without a test, so the poses are demanded
    // here. _tractorGlow is not, as the code that uses it accepts none.
    const std::pair<const Ref<Transform>*, const char*> poses[] = {
        {&_ufoMesh, "_ufoMesh"},         {&_startPos, "_startPos"},
        {&_firePos, "_firePos"},         {&_endPos, "_endPos"},
        {&_leftSpinner, "_leftSpinner"}, {&_rightSpinner, "_rightSpinner"}};
    for (const auto& [pose, name] : poses)
        ctx.Require(bool(*pose), name, "an object inside the saucer's weapon object");
    ctx.Require(bool(_ufoBlast), "_ufoBlast", "the energy blast it drops (a pooled UFOBlast)");
    ctx.Require(bool(_sound), "_sound", "the sound of its arrival (a clip)");
    ctx.Require(bool(_shootSound), "_shootSound", "the sound of its shot (a clip)");
    ctx.Require(bool(_ufoDestroyedVisualEffect), "_ufoDestroyedVisualEffect",
                "the wreckage it leaves when shot down (a pooled UfoDestroyed)");
    ctx.Require(bool(_ufoDestroyedDebrisEffect), "_ufoDestroyedDebrisEffect",
                "the debris made when it is shot down (a template)");
    ctx.Require(bool(_ufoDestroyedSoundEffect), "_ufoDestroyedSoundEffect",
                "the sound of it being shot down (a clip)");
}

void UFO::OnCreate() {
    _originalShootTimer = _shootTimer;
    // From its default of 0 this becomes the whole hover time, against which Fire measures the
    // half. Being an addition, it must run once per object and not at every reuse.
    _shootTimerMax += _shootTimer;
    if (Transform* left = _leftSpinner.Get())
        _originalLeftSpinnerRotation = left->LocalRotation();
    if (Transform* right = _rightSpinner.Get())
        _originalRightSpinnerRotation = right->LocalRotation();
}

void UFO::Initialise() {
    _moveSpeed = 0;
    _fired = false;
    _shootTimer = _originalShootTimer;
    // Without this the next flight would begin where the last one ended, at the end pose or where
    // the saucer was shot down.
    if (Transform* saucer = _ufoMesh.Get(); saucer && _startPos)
        saucer->SetPose(_startPos->Position(), _startPos->Rotation());
    if (Transform* left = _leftSpinner.Get())
        left->SetLocalRotation(_originalLeftSpinnerRotation);
    if (Transform* right = _rightSpinner.Get())
        right->SetLocalRotation(_originalRightSpinnerRotation);
    if (ParticleSystem* glow = _tractorGlow.Get())
        glow->Stop(true);
}

void UFO::FireWeapon(InputProcess& inputProcess) {
    WeaponBase::FireWeapon(inputProcess);
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
}

// Only the world x of the tap counts; with no camera the weapon object keeps its place.
void UFO::FireWeapon2D(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    GetTransform().SetPosition(Vec3(world.x, kHeight, 0));
}

void UFO::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(Vec3(hit.point.x, kHeight, hit.point.z));
}

void UFO::OnFixedUpdate() {
    const float dt = GetTime().DeltaTime();
    Spin(dt);
    Transform* saucer = _ufoMesh.Get();
    if (!saucer)
        return;
    // The step that takes the timer to zero or below still belongs to Arrive; the glow goes out on
    // the next one.
    if (_shootTimer > 0)
        Arrive(*saucer, dt);
    else
        Leave(*saucer, dt);
}

// Angles that are never reset: a saucer handed out again turns on from its spinners' first
// rotation, which Initialise restores, by the angles it had reached.
void UFO::Spin(float dt) {
    spin1 += kSpinRate * dt;
    spin2 -= kSpinRate * dt;
    if (Transform* left = _leftSpinner.Get())
        left->SetLocalRotation(math::AngleAxis(spin1, math::Up()));
    if (Transform* right = _rightSpinner.Get())
        right->SetLocalRotation(math::AngleAxis(spin2, math::Up()));
}

// The hover time runs only while the saucer sits at the firing point.
void UFO::Arrive(Transform& saucer, float dt) {
    const Transform& fire = *_firePos;
    const Vec3 target(saucer.Position().x, fire.Position().y, fire.Position().z);
    // Each step covers a share of the way left, so the approach slows as it nears. With a step of
    // 0.02 s the share is 0.04, and 10 units shrink below kArrived after 153 steps, about 3 s. The
    // clamp keeps a long step from overshooting.
    saucer.SetPose(math::Lerp(saucer.Position(), target, std::clamp(kArrivalRate * dt, 0.0f, 1.0f)),
                   math::Lerp(saucer.Rotation(), fire.Rotation(), kArrivalRate * dt));
    if (glm::distance(saucer.Position(), target) >= kArrived)
        return;
    _shootTimer -= dt;
    // Snapping closes the last gap, so the following steps find the saucer in place and the hover
    // runs on unbroken.
    saucer.SetPosition(target);
    SetGlow(true);
    // Called after the timer is lowered, so even a hover shorter than one step drops its blast:
    // 0.01 s less 0.02 s is -0.01, below half of 0.01.
    Fire();
}

void UFO::Leave(Transform& saucer, float dt) {
    SetGlow(false);
    const Transform& end = *_endPos;
    // _moveSpeed starts at 0 and grows by the step time until it reaches 1, so the saucer gathers
    // way gently: the first leaving step does not move it, and after one second a step of 0.02 s
    // covers about 0.02 of the way left.
    const float share = std::clamp(dt * _moveSpeed, 0.0f, 1.0f);
    saucer.SetPose(math::Lerp(saucer.Position(), end.Position(), share),
                   math::Lerp(saucer.Rotation(), end.Rotation(), dt * _moveSpeed));
    if (_moveSpeed < 1)
        _moveSpeed += dt;
    if (glm::distance(saucer.Position(), end.Position()) < kArrived)
        Recycle();
}

// Asked for at every step of the hover and the departure, so it acts only on a change and does not
// restart a glow that is already on.
void UFO::SetGlow(bool on) {
    ParticleSystem* glow = _tractorGlow.Get();
    if (!glow || glow->IsEmitting() == on)
        return;
    if (on)
        glow->Play();
    else
        glow->Stop();
}

void UFO::Fire() {
    // The time test stays true for the rest of the hover, so the flag is what keeps it to one
    // blast. A hover of 1 s drops it once less than 0.5 s is left.
    if (_fired || !(_shootTimer < _shootTimerMax * kDropShare))
        return;
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_shootSound);
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_ufoBlast.Get(), _ufoMesh->Position(), math::Identity());
    _fired = true;
}

// The saucer goes back to the pool at once (its level data may give it no delayed return),
// so once shot down it is inactive and cannot be shot down again.
void UFO::UFOBlasted(const Vec3& pos) {
    if (!GetGameObject().ActiveInHierarchy())
        return;
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_ufoDestroyedVisualEffect.Get(), pos, math::Identity());
    if (const GameObject* debris = _ufoDestroyedDebrisEffect.Get())
        GetScene().Instantiate(*debris, pos, math::Identity());
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_ufoDestroyedSoundEffect);
    Recycle();
}

} // namespace sm
