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
    GetTransform().SetPosition(Vec3(world.x, kDropHeight, 0));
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
}

void Clusterbomb::OnUpdate() {
    if (GetTransform().Position().y < kBurstHeight)
        Detonate();
}

void Clusterbomb::Detonate() {
    for (int i = 0; i < _bombsToSpawn; ++i)
        FireBomb();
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
    body->SetDrag(0);
    body->SetAngularDrag(0);
    body->AddTorque(random.InsideUnitSphere() * kThrowTorque, ForceMode::Force);
}

} // namespace sm
