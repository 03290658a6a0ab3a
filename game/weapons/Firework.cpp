/*
 * Runs one rocket from launch to burst. FireWeapon places it under the pointer, OnUpdate lifts it
 * each frame until it passes the height Initialise drew, and Burst then flashes the light, takes
 * the stars from the pool, runs the shared explosion and recycles the rocket. Initialise has to
 * come before each launch, since it also clears the flag that stops OnUpdate.
 */
#include "game/weapons/Firework.h"

#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"

namespace sm {

void Firework::Describe(Fields<Firework>& f) {
    WeaponBase::Describe(f);
    Explosive::DescribeExplosive(f);
    f.Field("_soundEffect", &Firework::_soundEffect);
    f.Field("_launchSound", &Firework::_launchSound);
    f.Field("_explosion", &Firework::_explosion);
}

void Firework::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckExplosive(ctx);
    ctx.Require(bool(_soundEffect), "_soundEffect", "the sound of the burst (a clip)");
    ctx.Require(bool(_launchSound), "_launchSound", "the sound of the launch (a clip)");
    ctx.Require(bool(_explosion), "_explosion",
                "the burst's stars (an object with a pooled effect)");
}

void Firework::Initialise() {
    // Whole heights from 20 to 27. From the launch height of 10 at 12 units a second, an upright
    // rocket needs about 0.8 to 1.4 seconds.
    _explodePoint = float(GetRandom().Range(kLowestBurst, kHighestBurst));
    burst_ = false;
}

void Firework::FireWeapon(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    GetTransform().SetPosition(Vec3(world.x, kLaunchHeight, 0));
    AudioController::Play(_launchSound);
}

void Firework::OnUpdate() {
    if (burst_)
        return;
    Transform& t = GetTransform();
    if (_explodePoint < t.Position().y)
        Burst();
    else
        t.SetPosition(t.Position() + t.Up() * kRiseSpeed * GetTime().DeltaTime());
}

void Firework::Burst() {
    burst_ = true;
    const Vec3 at = GetTransform().Position();
    // kFirework carries no flash colour, so Explode leaves the light alone and the flash is made
    // here.
    SkyChanger::LightUpdate(kFlashIntensity, kFlashColour, kFlashMax);
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_explosion.Get(), at, math::Identity());
    Blast(at);
    AudioController::PlayAt(_soundEffect, at);
    Recycle();
}

void Firework::Blast(const Vec3& blastPosition) {
    Explode(*this, blastPosition, blast::kFirework);
}

bool Firework::CheckDisintegrate(Rigidbody& body) {
    // Shares destroyedPieces with the last Explode, so a piece already listed there gives false.
    return Disintegrate(*this, body, GetTransform().Position(), blast::kFirework);
}

} // namespace sm
