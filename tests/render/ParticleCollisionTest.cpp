// Particles that meet the world through the physics system's ray cast (real Bullet), and the
// calls both sides get.

#include "SceneFixture.h"

namespace sm::test {
namespace {

using ParticleCollisions = SceneFixture;

/// A fountain of particles shot straight down from 3 units above a static slab whose top is
/// at y = 0.5; `collidesWith` is the particles' layer mask.
std::string Fountain(const std::string& collidesWith) {
    return SceneOf(R"(
        {"name": "Slab", "layer": 4, "components": [{"type": "BoxCollider", "size": [10, 1, 10]},
            {"type": "Recorder"}]},
        {"name": "Hose", "position": [0, 3.5, 0], "rotation": [90, 0, 0], "components": [
            {"type": "ParticleSystem", "rateOverTime": 0, "bursts": [{"time": 0, "count": 10}],
             "startSpeed": 30, "startLifetime": 2, "gravityModifier": 0,
             "shape": {"type": "Cone", "radius": 0.1, "angle": 5},
             "collision": {"enabled": true, "bounce": 0.5, "dampen": 0,
                           "collidesWith": )" +
                   collidesWith + R"(}},
            {"type": "Recorder"}]})");
}

TEST_F(ParticleCollisions, TheObjectHitAndTheEffectAreBothTold) {
    Load(Fountain("[4]"));
    auto& slab = Get<Recorder>("Slab");
    auto& hose = Get<Recorder>("Hose");
    auto& effect = Get<ParticleSystem>("Hose");
    // 3 units at 30 units a second: the particles arrive within the sixth frame.
    int frame = 0;
    while (slab.calls.empty() && frame < 12) {
        Frames(1);
        ++frame;
    }
    ASSERT_EQ(slab.Take(), std::vector<std::string>{"particles:Hose"})
        << "once per pair and frame, however many particles hit";
    EXPECT_EQ(hose.Take(), std::vector<std::string>{"particles:Slab"});
    EXPECT_GE(frame, 5);

    // The slab fetched the hits from the effect while it was told.
    ASSERT_FALSE(slab.hits.empty());
    for (const ParticleCollisionRecord& hit : slab.hits) {
        EXPECT_NEAR(hit.intersection.y, 0.5f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        EXPECT_LT(hit.velocity.y, -25.0f) << "the speed before the bounce";
        EXPECT_EQ(hit.other.Get(), &Object("Slab"));
    }
    std::vector<ParticleCollisionRecord> records;
    EXPECT_EQ(effect.GetCollisionEvents(Object("Slab"), records),
              int(effect.CollisionEvents().size()));
    EXPECT_EQ(effect.GetCollisionEvents(Object("Hose"), records), 0);

    // Bounced: every particle is above the slab, going up.
    Frames(1);

    EXPECT_EQ(effect.ParticleCount(), 10u);
    EXPECT_GT(effect.WorldBounds().Min().y, 0.5f);
}

TEST_F(ParticleCollisions, LayersLeftOutOfTheMaskAreGoneThrough) {
    Load(Fountain("[0]"));
    Frames(12);
    EXPECT_TRUE(Get<Recorder>("Slab").calls.empty());
    EXPECT_TRUE(Get<Recorder>("Hose").calls.empty());
    EXPECT_LT(Get<ParticleSystem>("Hose").WorldBounds().Max().y, 0.0f) << "fell through";
}

} // namespace
} // namespace sm::test
