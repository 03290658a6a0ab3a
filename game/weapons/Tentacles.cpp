/*
 * Moves the tentacles down, holds them and takes them back up, with `wait` as the switch between
 * the phases. Initialise resets the timers, and FireWeapon derives both end points from the
 * object's position. OnUpdate then runs ComeDown while `wait` is above 0 and GoBack afterwards,
 * which ends in Recycle.
 */
#include "game/weapons/Tentacles.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"

#include <glm/geometric.hpp>

namespace sm {

void Tentacles::Describe(Fields<Tentacles>& f) {
    WeaponBase::Describe(f);
    f.Field("_sound", &Tentacles::_sound);
}

void Tentacles::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(bool(_sound), "_sound", "the sound of the tentacles (a clip)");
}

void Tentacles::Initialise() {
    wait = kHangTime;
    transition = 0;
}

void Tentacles::FireWeapon(InputProcess& inputProcess) {
    WeaponBase::FireWeapon(inputProcess);
    // Read after the base call, so that it holds the position the object was given for this shot.
    startPos = GetTransform().Position();
    targetPos = Vec3(startPos.x, kLowHeight, startPos.z);
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
}

void Tentacles::FireWeapon2D(InputProcess& inputProcess) {
    if (Camera* camera = inputProcess.GetCamera()) {
        const Vec3 at = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
        GetTransform().SetPosition(Vec3(at.x, kTopHeight, 0));
    }
}

void Tentacles::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(Vec3(hit.point.x, kTopHeight, hit.point.z));
}

void Tentacles::OnUpdate() {
    Transform& t = GetTransform();
    t.SetRotation(t.Rotation() * math::AngleAxis(kTurnPerFrame, Vec3(0, 1, 0)));
    const float dt = GetTime().DeltaTime();
    if (wait > 0)
        ComeDown(dt);
    else
        GoBack(dt);
}

void Tentacles::ComeDown(float dt) {
    ShakeManager::_shakeIntensity += dt * kShakeDown;
    Transform& t = GetTransform();
    // Each step is a share of what remains, so the target is approached but not met, hence the
    // threshold. From 47 to 31 the gap of 16 shrinks to 0.5 in about 7 seconds (ln 32 / 0.5), and
    // only then does `wait` run down.
    if (glm::distance(t.Position(), targetPos) > kArrived)
        t.SetPosition(math::Lerp(t.Position(), targetPos, dt * kDescentRate));
    else
        wait -= dt;
}

void Tentacles::GoBack(float dt) {
    ShakeManager::_shakeIntensity += dt * kShakeUp;
    transition += dt * kTransitionRate;
    Transform& t = GetTransform();
    // `transition` reaches 1 after 2 seconds of rising; a frame of 0.02 s then covers 0.02 of the
    // remaining way, and more later.
    t.SetPosition(math::Slerp(t.Position(), startPos, dt * transition));
    if (glm::distance(t.Position(), startPos) < kArrived)
        Recycle();
}

} // namespace sm
