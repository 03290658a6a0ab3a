/*
 * Drops a canister that breaks into pooled bombs once it is low enough. Both firing modes work out
 * a start point and a burst height and hand them to Drop, which stores the height and sets the
 * body falling. OnUpdate then compares the canister's height with the stored one each frame and
 * calls Detonate, which throws the bombs and recycles the canister.
 */
#include "game/weapons/Clusterbomb.h"

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"

namespace sm {

void Clusterbomb::FireWeapon2D(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    Drop(Vec3(world.x, kDropHeight, 0), kBurstHeight);
}

void Clusterbomb::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (!inputProcess.Raycast3D(hit)) {
        CallBaseRecycle();
        return;
    }
    // A tapped point at y = 2 with the default 8 gives a burst at 10 and a start at 10 + 34 - 26 =
    // 18, so it falls 8 before bursting.
    const float burst = hit.point.y + _burstAboveTarget;
    Drop(Vec3(hit.point.x, burst + kDropHeight - kBurstHeight, hit.point.z), burst);
}

void Clusterbomb::Drop(const Vec3& start, float burstHeight) {
    GetTransform().SetPosition(start);
    burstHeight_ = burstHeight;
    if (Rigidbody* body = GetGameObject().GetComponent<Rigidbody>()) {
        body->SetVelocity(Vec3(0, -kDropSpeed, 0));
        body->SetAngularVelocity(GetRandom().InsideUnitSphere() * kSpin);
    }
}

void Clusterbomb::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckBody(ctx);
    ctx.Require(bool(_bombObject), "_bombObject", "what it bursts into (a pooled object)");
    ctx.Require(_bombsToSpawn >= 0, "_bombsToSpawn", "a number of bombs to burst into, 0 or more");
    ctx.Require(_burstAboveTarget > 0, "_burstAboveTarget", "a burst height above 0");
}

void Clusterbomb::OnUpdate() {
    if (GetTransform().Position().y < burstHeight_)
        Detonate();
}

void Clusterbomb::Detonate() {
    for (int i = 0; i < _bombsToSpawn; ++i)
        FireBomb();
    // Comes last, because FireBomb spawns each bomb at the canister's position.
    Recycle();
}

// Not launched at a target: it is thrown out of the canister, falls, and explodes on its
// first contact.
void Clusterbomb::FireBomb() {
    PoolManager* pool = PoolManager::Instance.Get();
    if (!pool)
        return;
    Random& random = GetRandom();
    Recyclable* bomb =
        pool->NewObject(_bombObject.Get(), GetTransform().Position(), random.Rotation());
    Rigidbody* body = bomb ? bomb->GetGameObject().GetComponent<Rigidbody>() : nullptr;
    if (!body)
        return;
    body->AddForce(random.InsideUnitSphere() * kThrowForce, ForceMode::Force);
    // BomberPlane gives the bombs it drops a drag of 0.5; setting 0 here lets these fly undamped
    // whatever the pooled body had before.
    body->SetDrag(0);
    body->SetAngularDrag(0);
    body->AddTorque(random.InsideUnitSphere() * kThrowTorque, ForceMode::Force);
}

} // namespace sm
