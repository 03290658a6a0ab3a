/*
 * Finds where a beam pointing straight down lands, then uses that point twice: FireBeam hits what
 * lies around it, and PlaceLook stretches the column to it. AimPoint casts a row of rays spread
 * along z and leaves the choice between them to LandingSample. Both users ask for the point
 * afresh, so damage and look follow whatever is under the beam at that moment. When the middle ray
 * finds nothing there is no landing, and both do nothing.
 */
#include "game/weapons/ParticleBeam.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/Layers.h"
#include "game/frame/Tally.h"
#include "game/traffic/Car.h"

#include <limits>

#include <glm/geometric.hpp>

namespace sm {

namespace {
constexpr float kUnlimited = std::numeric_limits<float>::infinity();
const Vec3 kDown(0, -1, 0);
} // namespace

void ParticleBeam::Describe(Fields<ParticleBeam>& f) {
    DescribeBeam(f, "_particleBeam");
    f.Field("_disintegrateRadius", &Explosive::_disintegrateRadius);
    f.Field("_DebrisPsPrefab", &Explosive::_DebrisPsPrefab);
    f.Field("_column", &ParticleBeam::_column);
    f.Field("_landing", &ParticleBeam::_landing);
}

void ParticleBeam::CheckLoaded(LoadContext& ctx) const {
    CheckBeam(ctx, "_particleBeam");
    ctx.Require(_disintegrateRadius >= 0, "_disintegrateRadius", "a radius of 0 or more");
    ctx.Require(bool(_DebrisPsPrefab), "_DebrisPsPrefab",
                "the dust a crumbled piece leaves (an object with a pooled effect)");
}

void ParticleBeam::OnCreate() {
    Instance = this;
}

void ParticleBeam::Activate(float posX, float posZ) {
    HeldBeam::Activate(Vec3(posX, GetTransform().Position().y, posZ));
    // Places the look at once, so the column does not wait at its old spot for the next late
    // update.
    PlaceLook();
}

std::optional<size_t> ParticleBeam::LandingSample(const SampleDistances& d) {
    if (!d[0])
        return std::nullopt;
    size_t landing = 0;
    // Each sample is compared with the middle one, not with the best so far, so the last nearer
    // one wins, and the final sample wins a tie as well. Distances of 10, 8, 9 and 10 pick 8, then
    // 9, then the last 10.
    for (size_t i = 1; i < d.size(); ++i)
        if (d[i] && (*d[i] < *d[0] || (i + 1 == d.size() && *d[i] <= *d[0])))
            landing = i;
    return landing;
}

std::optional<Vec3> ParticleBeam::AimPoint() const {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return std::nullopt;
    const Vec3 p = GetTransform().Position();
    std::array<Vec3, std::tuple_size_v<SampleDistances>> points{};
    SampleDistances distances;
    for (size_t i = 0; i < points.size(); ++i) {
        // Entry 0 is the middle ray with no offset, so the side offsets are read one place behind.
        const Vec3 from = p + Vec3(0, 0, i ? kSampleOffsets[i - 1] : 0.0f);
        RayHit hit;
        if (!physics->Raycast(from, kDown, kUnlimited, hit))
            continue;
        points[i] = hit.point;
        // On flat ground 10 below, a ray 2 to the side measures about 10.2, so the middle ray
        // keeps the landing unless something stands higher beside it.
        distances[i] = glm::distance(p, hit.point); // from the beam, not from the ray's start
    }
    const std::optional<size_t> landing = LandingSample(distances);
    return landing ? std::optional<Vec3>(points[*landing]) : std::nullopt;
}

void ParticleBeam::FireBeam() {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    const std::optional<Vec3> aim = AimPoint();
    if (!physics || !aim)
        return;
    Tally::Count(GetScene(), "particleBeamHits");
    // Destruction waits for the end of the step, so every collider found outlives the loop.
    for (Collider* collider : physics->OverlapSphere(*aim, kHitRadius))
        HitCollider(*collider, *aim);
}

void ParticleBeam::HitCollider(Collider& collider, const Vec3& aim) {
    GameObject& hit = collider.GetGameObject();
    if (BuildingBlock* storey = hit.GetComponent<BuildingBlock>()) {
        storey->Shatter(0); // its pieces are thrown on the frames that follow
        return;
    }
    Rigidbody* body = hit.GetComponent<Rigidbody>();
    if (!body)
        return;
    // The push points away from the beam object, not from the landing point, so a body straight
    // below is driven downwards.
    Vec3 away = math::Normalized(body->GetTransform().Position() - GetTransform().Position());
    body->AddForce(away * kThrow, ForceMode::Impulse);
    // The draw runs from 0 to 99, so a higher kCrumbleDraw means fewer crumbling bodies: 80 would
    // let 20 in 100 crumble. Cars take damage just on the draws that fall short.
    if (GetRandom().Range(0, 100) >= kCrumbleDraw)
        CheckDisintegrate(*body, aim);
    else if (hit.Layer() == layers::kCars)
        if (Car* car = hit.GetComponent<Car>())
            car->Impact(kCarDamage);
}

void ParticleBeam::CheckDisintegrate(Rigidbody& body, const Vec3& targetPos) {
    Disintegrate(*this, body, targetPos, blast::kBeam);
}

void ParticleBeam::OnLateUpdate() {
    if (IsActive())
        PlaceLook();
}

// The column reaches down to where the beam lands, and the sparks and dust play there.
void ParticleBeam::PlaceLook() {
    // With nothing below, the column and landing effects stay where they were last put.
    const std::optional<Vec3> aim = AimPoint();
    if (!aim)
        return;
    const Vec3 p = GetTransform().Position();
    if (Transform* column = _column.Get()) {
        // The column is centred halfway and its length goes into the local z scale: from height 40
        // down to 10 it sits at 25 with a scale of 30. Its x and y thickness is kept.
        column->SetPosition((p + *aim) * 0.5f);
        Vec3 scale = column->LocalScale();
        column->SetLocalScale(Vec3(scale.x, scale.y, glm::distance(p, *aim)));
    }
    if (Transform* landing = _landing.Get())
        landing->SetPosition(*aim);
}

} // namespace sm
