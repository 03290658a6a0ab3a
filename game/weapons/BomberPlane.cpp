/*
 * Flies a plane by moving its transform once per physics step and lets pooled bombs go from it.
 * Firing places the plane and refills the stick through StartPass; after that OnFixedUpdate drives
 * the pass. CheckDistance is polled until it sets _dropBombs, and from the next step on DropBomb
 * runs in its place, counting down to each bomb. Initialise clears that flag, so it has to run
 * before a plane is used for another pass.
 */
#include "game/weapons/BomberPlane.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"

#include <cmath>

namespace sm {

void BomberPlane::Describe(Fields<BomberPlane>& f) {
    WeaponBase::Describe(f);
    f.Field("_speed", &BomberPlane::_speed);
    f.Field("_spawnPos", &BomberPlane::_spawnPos);
    f.Field("_propellors", &BomberPlane::_propellors);
    f.Field("_bomb", &BomberPlane::_bomb);
    f.Field("_sound", &BomberPlane::_sound);
    f.Field("_bombAmount", &BomberPlane::_bombAmount);
    f.Field("_bombCounter", &BomberPlane::_bombCounter);
}

void BomberPlane::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(_speed > 0, "_speed", "a flying speed above 0");
    ctx.Require(bool(_bomb), "_bomb", "the bomb it drops (a pooled object)");
    ctx.Require(bool(_sound), "_sound", "the engine's sound (a clip)");
    ctx.Require(_bombAmount >= 0, "_bombAmount", "a number of bombs, 0 or more");
    ctx.Require(_bombCounter >= 0, "_bombCounter", "a delay of 0 seconds or more");
}

void BomberPlane::OnCreate() {
    _propellorLength = int(_propellors.size());
}

void BomberPlane::FireWeapon2D(InputProcess& inputProcess) {
    // Without a camera the target of the previous use stays. Only its x matters to the pass, since
    // CheckDistance compares nothing else.
    if (Camera* camera = inputProcess.GetCamera()) {
        Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
        _targetPos = Vec3(world.x, world.y, 0);
    }
    GetTransform().SetPosition(_spawnPos);
    StartPass();
}

void BomberPlane::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(hit.point);
    StartPass();
}

void BomberPlane::StartPass() {
    AudioController::Play(_sound);
    _currentBombAmount = _bombAmount;
    _currentBombCounter = _bombCounter;
}

void BomberPlane::OnFixedUpdate() {
    const float dt = GetTime().DeltaTime();
    Transform& t = GetTransform();
    // The yaw of -90 set below points forward towards falling x, which is why the drop zone and
    // the exit are both tested with less-than.
    t.SetPosition(t.Position() + t.Forward() * dt * _speed);
    // The bank follows the game clock, so planes in the air together rock in step.
    const float bank = kBankDegrees * std::sin(kBankRate * float(GetTime().FixedTime()));
    t.SetRotation(math::Euler(0, -90, bank));
    for (const Ref<Transform>& ref : _propellors)
        if (Transform* propeller = ref.Get())
            propeller->SetLocalRotation(propeller->LocalRotation() *
                                        math::AngleAxis(kPropellerStep, Vec3(0, 0, 1)));
    if (_dropBombs)
        DropBomb();
    else
        CheckDistance();
    if (t.Position().x < kLeaveX)
        Recycle();
}

// With the target at x = 0 the zone opens below x = 15. At the default speed of 10 and delay of
// 0.5 s the first bomb falls near x = 10, and the other four follow about 3 apart, down to about
// -2.
void BomberPlane::CheckDistance() {
    if (GetTransform().Position().x - kDropZoneLead < _targetPos.x)
        _dropBombs = true;
}

void BomberPlane::DropBomb() {
    _currentBombCounter -= GetTime().DeltaTime();
    if (_currentBombCounter > kCounterSlack || _currentBombAmount <= 0)
        return;
    // Leaving here spends neither a bomb nor the interval, so the drop is tried again on the next
    // step.
    PoolManager* pool = PoolManager::Instance.Get();
    Recyclable* prototype = _bomb.Get();
    if (!pool || !prototype)
        return;
    const Transform& pattern = prototype->GetTransform();
    Recyclable* bomb = pool->NewObject(prototype, GetTransform().Position(), pattern.Rotation());
    --_currentBombAmount;
    _currentBombCounter = kBombInterval;
    if (Rigidbody* body = bomb ? bomb->GetGameObject().GetComponent<Rigidbody>() : nullptr) {
        body->AddForce(pattern.Forward() * kBombPush, ForceMode::Force);
        body->SetDrag(kBombDrag);
    }
}

} // namespace sm
