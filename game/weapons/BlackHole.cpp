/*
 * Runs a black hole's life as a countdown: FireWeapon sets _currentLength to _length,
 * OnFixedUpdate runs it down, and PullShare turns what is left into the share that scales force,
 * swallowing distance and sphere. The scaled values overwrite the inherited _force and
 * _destroyDistance that Sweep reads, so OnCreate saves the configured ones first and Initialise
 * puts them back for the next use.
 */
#include "game/weapons/BlackHole.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/ShakeManager.h"

#include <glm/geometric.hpp>

namespace sm {

void BlackHole::Describe(Fields<BlackHole>& f) {
    WeaponBase::Describe(f);
    AreaSweep::DescribeSweep(f, sweep::kBlackHole);
    f.Field("_length", &BlackHole::_length);
    f.Field("_sound", &BlackHole::_sound);
    f.Field("_sphere", &BlackHole::_sphere);
    f.Field("_disc", &BlackHole::_disc);
    f.Field("_discSpin", &BlackHole::_discSpin);
}

void BlackHole::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckSweep(ctx, sweep::kBlackHole);
    ctx.Require(_length > 0, "_length", "a lifetime above 0 seconds");
    ctx.Require(bool(_sound), "_sound", "the sound of the black hole opening (a clip)");
}

void BlackHole::OnCreate() {
    _maxForce = _force;
    _maxDestroyDistance = _destroyDistance;
    // Has to be read before Initialise sets the scale to 0, or OnUpdate would have nothing to
    // scale from.
    if (Transform* sphere = _sphere.Get())
        sphereScale_ = sphere->LocalScale();
    particles_.Collect(GetGameObject());
}

void BlackHole::Initialise() {
    _currentCount = 0;
    _force = _maxForce;
    _destroyDistance = _maxDestroyDistance;
    recycleAsked_ = false;
    if (Transform* sphere = _sphere.Get())
        sphere->SetLocalScale(Vec3(0));
    particles_.Restart();
}

void BlackHole::FireWeapon(InputProcess& inputProcess) {
    // Set before CameraTransform is asked below, which finds the camera through it.
    _inputProcess = &inputProcess;
    WeaponBase::FireWeapon(inputProcess);
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
    if (Transform* camera = CameraTransform())
        _originalPos = camera->Position();
    shakeRest_ = ShakeManager::_startPos;
    _currentLength = _length;
}

void BlackHole::FireWeapon2D(InputProcess& inputProcess) {
    _inputProcess = &inputProcess;
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    Vec3 p = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    GetTransform().SetPosition(Vec3(p.x, p.y, 0));
}

void BlackHole::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    // When the ray hits nothing the hole stays where it was.
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(hit.point + Vec3(0, kHeightAboveHit, 0));
}

void BlackHole::OnFixedUpdate() {
    const float L = _length, c = _currentLength;
    if (c > 0) {
        // The shake rises and falls with the pull. For a life of 5 seconds it is (5 - 4) / 20 =
        // 0.05 with 4 seconds left and peaks at 0.125 with 2.5 left.
        Grow(PullShare(), (c > L * 0.5f ? L - c : c) / kShakeDivisor);
    } else {
        PlaceCamera(_originalPos);
        ShakeManager::_startPos = shakeRest_;
        // This branch can run on several steps, so the flag lets the recycling be asked for once
        // per use; Initialise clears it.
        if (!recycleAsked_) {
            recycleAsked_ = true;
            particles_.Stop();
            Recycle();
        }
    }
    const float dt = GetTime().DeltaTime();
    _currentLength -= dt;
    _currentCount += dt;
    // With physics steps of 0.02 seconds this sweeps on every fifth step.
    if (Due(_currentCount, _countToApplyForce)) {
        FindBlocks();
        _currentCount = 0;
    }
}

// The force is also the reach within which storeys break, so that reach grows too: a configured 10
// at a share of 0.4 breaks storeys nearer than 4.
void BlackHole::Grow(float share, float shake) {
    _force = share * _maxForce;
    _destroyDistance = share * _maxDestroyDistance;
    PlaceCamera(_originalPos + GetRandom().InsideUnitSphere() * shake);
}

// Linear up and down again: with a life of 5, both 4 and 1 seconds left give 0.4.
float BlackHole::PullShare() const {
    const float L = _length, c = _currentLength;
    if (c > L * 0.5f)
        return 2 * (1 - c / L);
    return c > 0 ? 2 * (c / L) : 0;
}

void BlackHole::OnUpdate() {
    if (Transform* sphere = _sphere.Get())
        sphere->SetLocalScale(sphereScale_ * PullShare());
    if (Transform* disc = _disc.Get())
        disc->SetLocalRotation(disc->LocalRotation() *
                               math::Euler(0, _discSpin * GetTime().DeltaTime(), 0));
}

void BlackHole::FindBlocks() {
    Sweep(*this, GetTransform().Position(), sweep::kBlackHole);
}

void BlackHole::MoveBody(Rigidbody& body) {
    Vec3 towards = GetTransform().Position() - body.GetTransform().Position();
    float d = glm::length(towards);
    // Guards the division for a body at the very centre. Dividing by d leaves only the direction,
    // so the pull is equally strong at any distance.
    if (d > 1e-6f)
        body.AddForce(towards / d * _force, ForceMode::Acceleration);
}

Transform* BlackHole::CameraTransform() const {
    InputProcess* input = _inputProcess.Get();
    Camera* camera = input ? input->GetCamera() : nullptr;
    return camera ? &camera->GetTransform() : nullptr;
}

void BlackHole::PlaceCamera(const Vec3& at) {
    if (Transform* camera = CameraTransform())
        camera->SetPosition(at);
}

} // namespace sm
