// Particles that meet the world through the physics system's ray cast (real Bullet), and the
// calls both sides get.

#include "SceneFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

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

// A saucer-like body: the collider sits on a child of a kinematic body that code moves each
// frame, and the record must name that collider, on the child, not the body's object.
TEST_F(ParticleCollisions, TheColliderOfAMovingBodyIsNamed) {
    Load(SceneOf(R"(
        {"name": "Saucer", "position": [-8, 0, 0], "components": [
            {"type": "Rigidbody", "isKinematic": true}], "children": [
            {"name": "Hull", "layer": 4, "components": [{"type": "BoxCollider", "size": [4, 1, 4]},
                {"type": "Recorder"}]}]},
        {"name": "Hose", "position": [0, 6, 0], "rotation": [90, 0, 0], "components": [
            {"type": "ParticleSystem", "rateOverTime": 60, "startSpeed": 20, "startLifetime": 1,
             "looping": true, "shape": {"type": "Cone", "radius": 0.05, "angle": 1},
             "collision": {"enabled": true, "collidesWith": [4]}}]})"));
    auto& hull = Get<Recorder>("Saucer/Hull");
    Transform& saucer = Object("Saucer").GetTransform();
    int frame = 0;
    for (; hull.calls.empty() && frame < 120; ++frame) {
        saucer.SetPosition(saucer.Position() + Vec3(0.1f, 0, 0));
        Frames(1);
    }
    ASSERT_EQ(hull.Take(), std::vector<std::string>{"particles:Hose"});
    EXPECT_GT(saucer.Position().x, -2.1f) << "not before the hull came under the hose";
    ASSERT_FALSE(hull.hits.empty());
    for (const ParticleCollisionRecord& hit : hull.hits) {
        EXPECT_EQ(hit.other.Get(), &Object("Saucer/Hull"));
        EXPECT_EQ(hit.collider.Get(), Object("Saucer/Hull").GetComponent<BoxCollider>());
        EXPECT_NEAR(hit.intersection.y, 0.5f, 1e-3f) << "on the hull's top where it is now";
    }
}

TEST_F(ParticleCollisions, AnEffectMadeToDestroyItselfGoesOnceItHasPlayedOut) {
    auto effect = [](const char* name, bool destroy) {
        return std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "ParticleSystem", "rateOverTime": 0,
                   "duration": 0.1, "bursts": [{"time": 0, "count": 5}], "startLifetime": 0.3,
                   "destroyWhenDone": )" +
               (destroy ? "true" : "false") + "}]}";
    };
    Load(SceneOf(effect("Once", true) + "," + effect("Kept", false)));
    Frames(10);
    ASSERT_NE(engine.CurrentScene()->Find("Once"), nullptr) << "still playing";
    EXPECT_GT(Get<ParticleSystem>("Once").ParticleCount(), 0u);
    Frames(20);
    EXPECT_EQ(engine.CurrentScene()->Find("Once"), nullptr);
    EXPECT_NE(engine.CurrentScene()->Find("Kept"), nullptr);
}

} // namespace
} // namespace sm::test
