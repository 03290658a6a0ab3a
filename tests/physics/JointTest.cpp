// Joints hold bodies to each other or to the world until destroyed.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sm {
namespace {

using test::AddBox;
using test::StepFor;

TEST(Joint, AFixedJointHoldsToTheWorldAndToAnotherBody) {
    PhysicsWorld world;
    const test::Solid top = AddBox(world, {0, 5, 0});
    const test::Solid hanging = AddBox(world, {0, 3.8f, 0.3f});
    const JointId toWorld = world.CreateFixedJoint({top.body, {}});
    const JointId toTop = world.CreateFixedJoint({hanging.body, top.body});
    ASSERT_TRUE(toWorld);
    ASSERT_TRUE(toTop);
    StepFor(world, 2);
    EXPECT_NEAR(glm::distance(world.GetPose(top.body).position, Vec3(0, 5, 0)), 0, 0.02f);
    EXPECT_NEAR(glm::distance(world.GetPose(hanging.body).position, Vec3(0, 3.8f, 0.3f)), 0, 0.05f);

    // Broken: the lower body falls at once, the upper one stays held.
    world.DestroyJoint(toTop);
    EXPECT_FALSE(world.IsValid(toTop));
    StepFor(world, 0.5f);
    EXPECT_LT(world.GetPose(hanging.body).position.y, 3);
    EXPECT_NEAR(world.GetPose(top.body).position.y, 5, 0.02f);
    world.DestroyJoint(toWorld);
    StepFor(world, 0.5f);
    EXPECT_LT(world.GetPose(top.body).position.y, 4);
}

TEST(Joint, AJointGoesWithItsBody) {
    test::LogCapture log;
    PhysicsWorld world;
    const test::Solid a = AddBox(world, {0, 5, 0});
    const test::Solid b = AddBox(world, {2, 5, 0});
    const JointId joint = world.CreateFixedJoint({a.body, b.body});
    world.DestroyBody(b.body);
    EXPECT_FALSE(world.IsValid(joint));
    StepFor(world, 0.5f);
    EXPECT_LT(world.GetPose(a.body).position.y, 4.5f);
    EXPECT_FALSE(world.CreateFixedJoint({a.body, b.body})) << "to a body that is gone";
    EXPECT_FALSE(world.CreateFixedJoint({a.body, a.body})) << "to itself";
    EXPECT_EQ(log.Count(log::Level::Error), 2);
}

TEST(Joint, ACharacterJointLimitsTheSwing) {
    PhysicsWorld world;
    // A bar hanging from the world by its top end; kicked hard sideways.
    const test::Solid bar = AddBox(world, {0, 4, 0}, {0.2f, 2, 0.2f});
    CharacterJointDesc joint;
    joint.body = bar.body;
    joint.anchor = {0, 1, 0};
    joint.axis = {0, 1, 0};
    joint.swingAxis = {1, 0, 0};
    joint.twistLimit = 10;
    joint.swing1Limit = 30;
    joint.swing2Limit = 30;
    ASSERT_TRUE(world.CreateCharacterJoint(joint));
    world.AddForce(bar.body, {20, 0, 0}, ForceMode::VelocityChange);
    float widest = 0;
    StepFor(world, 2, [&] {
        const Vec3 along = world.GetPose(bar.body).rotation * math::Up();
        widest = std::max(widest, std::acos(std::min(1.0f, along.y)) * math::kRad2Deg);
        const Vec3 top = world.GetPose(bar.body).position + along;
        EXPECT_NEAR(glm::distance(top, Vec3(0, 5, 0)), 0, 0.1f) << "the anchor holds";
    });
    EXPECT_GT(widest, 20);
    EXPECT_LT(widest, 36);
}

} // namespace
} // namespace sm
