#pragma once
// The particle beam: a column of fire from the sky that the player holds on the city. Each
// hit finds where the beam lands (the nearest of five downward samples across the depth
// axis), shatters the storeys within a unit of it, throws loose bodies away from the beam,
// now and then crumbles a piece near where it lands and hurts the cars it reaches.
//
// Level data (one object in the scene, high above the city; the look below it):
//   {"type": "ParticleBeam", "_particleBeam": "Column/Core", "_audio": "ParticleBeamHum",
//    "_disintegrateRadius": 1, "_DebrisPsPrefab": "@PieceDust",
//    "_column": "Column", "_landing": "Landing"}
// `_column` is stretched from the beam object down to where the beam lands (its local z is
// the beam's length, one unit unscaled); `_landing` is moved to where the beam lands.

#include "game/weapons/Explosion.h"
#include "game/weapons/HeldBeam.h"

#include <array>
#include <optional>

namespace sm {

class ParticleBeam : public HeldBeam, public Explosive {
public:
    static constexpr const char* kTypeName = "ParticleBeam";
    /// Depth offsets of the samples after the centre one, in the order they are taken.
    static constexpr float kSampleOffsets[] = {-1.5f, 1.5f, -2.5f, 2.5f};
    /// Radius around where the beam lands within which colliders are hit.
    static constexpr float kHitRadius = 1;
    /// Impulse that throws a loose body away from the beam.
    static constexpr float kThrow = 6;
    /// A draw in [0, 100) at or above this crumbles the body instead of hurting a car.
    static constexpr int kCrumbleDraw = 91;
    static constexpr float kCarDamage = 1;
    static constexpr Traits kTraits{1.5f, false, 0.025f, Color(0.5f, 0.25f, 0, 1), 0.1f};

    /// The scene's particle beam.
    static inline Ref<ParticleBeam> Instance;

    Ref<Transform> _column;
    Ref<Transform> _landing;

    ParticleBeam() : HeldBeam(kTraits) {}

    static void Describe(Fields<ParticleBeam>& f);
    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;
    void OnLateUpdate() override;

    /// Switches the beam on above (posX, posZ), at its own height.
    void Activate(float posX, float posZ);
    void ActivateAt(const Vec3& at) override { Activate(at.x, at.z); }
    void FireBeam() override;
    /// Crumbles `body` when it is a piece within _disintegrateRadius of `targetPos`.
    void CheckDisintegrate(Rigidbody& body, const Vec3& targetPos);

    /// Distances from the beam of the five samples' hits, the centre first and then in the
    /// order of kSampleOffsets; none where a ray hit nothing.
    using SampleDistances = std::array<std::optional<float>, 1 + std::size(kSampleOffsets)>;
    /// The sample the beam lands on: the centre, replaced by each later sample nearer to the
    /// beam than the centre (the last one also when equally near). A sample that hit nothing
    /// counts for nothing; without a centre hit the beam lands nowhere.
    static std::optional<size_t> LandingSample(const SampleDistances& d);
    /// Where the beam lands now (see LandingSample).
    std::optional<Vec3> AimPoint() const;

private:
    void HitCollider(Collider& collider, const Vec3& aim);
    void PlaceLook();
};

} // namespace sm
