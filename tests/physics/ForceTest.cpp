// The explosion force: linear fall-off with the distance to the body's nearest point, nothing
// beyond the radius, applied at that point, lifted by the upward modifier.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

using test::AddBox;
using test::AddSphere;

class Explosion : public testing::Test {
protected:
    void SetUp() override { world.SetGravity(Vec3(0)); }
    PhysicsWorld world;
};

TEST_F(Explosion, FallsOffLinearlyWithTheDistanceToTheNearestPoint) {
    struct Case {
        float x;        // sphere centre; its surface is 0.5 nearer
        float expected; // speed from an impulse of 10 with radius 5 on a 1 kg body
    };
    for (const Case c : {Case{1.5f, 8}, Case{3.5f, 4}, Case{5.4f, 0.2f}, Case{5.6f, 0}}) {
        const test::Solid ball = AddSphere(world, {c.x, 0, 0}, 0.5f);
        world.AddExplosionForce(ball.body, 10, Vec3(0), 5, 0, ForceMode::Impulse);
        const Vec3 v = world.GetVelocity(ball.body);
        EXPECT_NEAR(v.x, c.expected, 1e-3f) << "sphere at x = " << c.x;
        EXPECT_NEAR(v.y, 0, 1e-4f);
        world.DestroyBody(ball.body);
    }
}

TEST_F(Explosion, ActsAtTheNearestPointSoItSpins) {
    const test::Solid box = AddBox(world, {0, 0, 0});
    world.AddExplosionForce(box.body, 10, {2, 0.4f, 0}, 5, 0, ForceMode::Impulse);
    // Pushed along -x at (0.5, 0.4, 0): a turn about +z.
    EXPECT_LT(world.GetVelocity(box.body).x, -1);
    EXPECT_GT(world.GetAngularVelocity(box.body).z, 0.5f);
}

TEST_F(Explosion, TheUpwardModifierLiftsAndForceModeSpreadsItOverTheStep) {
    const test::Solid ball = AddSphere(world, {3, 0, 0}, 0.5f, 2);
    world.AddExplosionForce(ball.body, 10, Vec3(0), 5, 1, ForceMode::Force);
    EXPECT_EQ(world.GetVelocity(ball.body), Vec3(0)) << "a force waits for the step";
    world.Step(test::kStep);
    const Vec3 v = world.GetVelocity(ball.body);
    EXPECT_GT(v.y, 0.1f * v.x);
    // Strength 10 at 2.5 of 5: 5 N for one step on 2 kg.
    EXPECT_NEAR(glm::length(v), 5 * test::kStep / 2, 1e-3f);
}

TEST_F(Explosion, ACentreInsideTheBodyPushesFromTheCentreOfMass) {
    const test::Solid box = AddBox(world, {0, 0, 0}, Vec3(2));
    world.AddExplosionForce(box.body, 10, {0.5f, 0, 0}, 5, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(world.GetVelocity(box.body).x, -10, 1e-3f) << "full strength, away from the centre";
}

} // namespace
} // namespace sm
