/*
 * Runs a timed quake as a coroutine that pushes nearby bodies and displaces the camera. Both
 * firing modes go through Fire, which stores the input process, places and starts the dust, then
 * starts the routine and the sound. The routine gathers the colliders in range once, and on each
 * frame calls Jolt and moves the camera while both strengths ease towards their end values. When
 * time is up it puts back the camera and the shared shake rest position, stops the dust and
 * recycles the weapon.
 */
#include "game/weapons/EarthQuake.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/city/DebrisManager.h"
#include "game/frame/AudioController.h"
#include "game/frame/Layers.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"

#include <algorithm>

namespace sm {

void EarthQuake::Describe(Fields<EarthQuake>& f) {
    WeaponBase::Describe(f);
    f.Field("_startEarthQuakePower", &EarthQuake::_startEarthQuakePower);
    f.Field("_endEarthQuakePower", &EarthQuake::_endEarthQuakePower);
    f.Field("_earthQuakeTime", &EarthQuake::_earthQuakeTime);
    f.Field("_effectDistance", &EarthQuake::_effectDistance);
    f.Field("_effectMask", &EarthQuake::_effectMask);
    f.Field("_cameraStartShakePower", &EarthQuake::_cameraStartShakePower);
    f.Field("_cameraEndShakePower", &EarthQuake::_cameraEndShakePower);
    f.Field("_sound", &EarthQuake::_sound);
    f.Field("_dust", &EarthQuake::_dust);
}

void EarthQuake::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(_earthQuakeTime > 0, "_earthQuakeTime", "a quake of more than 0 seconds");
    ctx.Require(_effectDistance > 0, "_effectDistance", "a shaken area's radius above 0");
    ctx.Require(_effectMask.value != 0, "_effectMask", "the layers shaken (at least one)");
    ctx.Require(_startEarthQuakePower >= 0 && _endEarthQuakePower >= 0, "_endEarthQuakePower",
                "jolt strengths of 0 or more");
    ctx.Require(_cameraStartShakePower >= 0 && _cameraEndShakePower >= 0, "_cameraEndShakePower",
                "camera shakes of 0 or more");
    ctx.Require(bool(_sound), "_sound", "the rumble of the quake (a clip)");
}

void EarthQuake::Fire(InputProcess& inputProcess) {
    // Set before the routine starts, because CameraTransform finds the camera through it.
    _inputProcess = &inputProcess;
    SetDustOnTheGround();
    dust_.Restart();
    StartRoutine(StartEarthQuake());
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
}

// The ray runs from 100 above the quake's centre to 100 below it; if it meets no ground, the dust
// stays where it was.
void EarthQuake::SetDustOnTheGround() {
    constexpr float kFrom = 100;
    Transform* dust = _dust.Get();
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    RayHit hit;
    const Vec3 centre = GetTransform().Position();
    if (dust && physics &&
        physics->Raycast(centre + Vec3(0, kFrom, 0), Vec3(0, -1, 0), 2 * kFrom, hit,
                         LayerMask::Of(layers::kGround), false))
        dust->SetPosition(Vec3(centre.x, hit.point.y, centre.z));
}

Transform* EarthQuake::CameraTransform() const {
    InputProcess* input = _inputProcess.Get();
    Camera* camera = input ? input->GetCamera() : nullptr;
    return camera ? &camera->GetTransform() : nullptr;
}

Routine EarthQuake::StartEarthQuake() {
    _overlappedColliders.clear();
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetScene()))
        for (Collider* c :
             physics->OverlapSphere(GetTransform().Position(), _effectDistance, _effectMask))
            _overlappedColliders.emplace_back(c);
    Tally::Count(GetScene(), "quakes");
    const double end = GetTime().GameTime() + _earthQuakeTime;
    float p = _startEarthQuakePower, a = _cameraStartShakePower;
    const Transform* camera = CameraTransform();
    const Vec3 start = camera ? camera->Position() : Vec3(0);
    // A pan during the quake moves the shake's rest with the camera; both go back.
    const Vec3 shakeRest = ShakeManager::_startPos;
    while (GetTime().GameTime() < end) {
        Jolt(p);
        // The offset is taken from the position at the start, not from the last frame's, so the
        // shakes don't add up and the camera is put no farther from there than the current
        // strength.
        if (Transform* moved = CameraTransform())
            moved->SetPosition(start + GetRandom().InsideUnitSphere() * a);
        // Each frame closes the fraction t of the remaining gap: with the defaults and a frame of
        // 0.02 s, p goes from 0.5 to 0.53, and after 5 s it is within about 0.01 of 2. The clamp
        // makes a frame longer than a second land on the end value instead of passing it.
        const float t = std::clamp(GetTime().DeltaTime(), 0.0f, 1.0f);
        a += (_cameraEndShakePower - a) * t;
        p += (_endEarthQuakePower - p) * t;
        co_await NextFrame{};
    }
    if (Transform* moved = CameraTransform())
        moved->SetPosition(start);
    ShakeManager::_startPos = shakeRest;
    dust_.Stop();
    Recycle();
}

void EarthQuake::Jolt(float power) {
    Random& random = GetRandom();
    for (const Ref<Collider>& ref : _overlappedColliders) {
        Collider* c = ref.Get();
        if (!c || c->GetGameObject().Destroying())
            continue;
        Rigidbody* body = DebrisManager::BodyOf(GetGameObject(), c->GetGameObject());
        if (!body)
            continue;
        const Vec3 r = random.InsideUnitSphere();
        // Only x and z of the random vector are used, so a jolt lifts nothing and its force is at
        // most power. An object with two colliders in the list is pushed twice.
        body->AddForce(Vec3(power * r.x, 0, power * r.z), ForceMode::Force);
    }
}

} // namespace sm
