/*
 * Does the gravity beam's single hit: a sphere swept along the depth axis finds the bodies around
 * the beam, and each gets a velocity towards it. HeldBeam decides when FireBeam runs; OnCreate
 * publishes the instance through which GravityWeapon reaches the beam.
 */
#include "game/weapons/GravityBeam.h"

#include "engine/physics/Rigidbody.h"
#include "game/frame/Layers.h"
#include "game/frame/Tally.h"
#include "game/traffic/Car.h"

#include <vector>

namespace sm {

void GravityBeam::CheckLoaded(LoadContext& ctx) const {
    CheckBeam(ctx, "_gravityBeam");
    ctx.Require(_selectableLayers.value != 0, "_selectableLayers",
                "the layers whose bodies the beam pulls (at least one)");
}

void GravityBeam::OnCreate() {
    Instance = this;
}

void GravityBeam::FireBeam() {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return;
    const Vec3 p = GetTransform().Position();
    std::vector<RayHit> hits(kMaxHits);
    // The sphere's centre runs from 6 units before the beam's depth to 4 beyond it.
    const int n = physics->SphereCastAll(p + Vec3(0, 0, kTubeStart), kTubeRadius, Vec3(0, 0, 1),
                                         kTubeLength, hits, _selectableLayers, false);
    Tally::Count(GetScene(), "gravityBeamPulls");
    for (int i = 0; i < n; ++i) {
        Rigidbody* body = hits[size_t(i)].rigidbody;
        if (!body)
            continue;
        // Replaces the velocity instead of adding to it, so repeated hits don't speed a body up:
        // it moves at 5 whether 1 or 8 units away.
        body->SetVelocity(math::Normalized(p - body->GetTransform().Position()) * kPullSpeed);
        // A car still driving (gravity off) counts as hit from now on.
        if (body->GetGameObject().Layer() == layers::kCars && !body->useGravity)
            if (Car* car = body->GetGameObject().GetComponent<Car>())
                car->CarImpacted();
    }
}

} // namespace sm
