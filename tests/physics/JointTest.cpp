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

// A bar hanging from the world by its top end, along the twist axis, is kicked sideways
// (a swing) or spun about itself (a twist): it stops near the limit for that motion. The spin
// is one a step can catch: a limit acts from the step after it is passed.
TEST(Joint, ACharacterJointLimitsTheSwingAndTheTwist) {
    struct Case {
        const char* name;
        Vec3 velocity, spin; // the kick
        float limit;         // of the motion kicked; the other limits stay out of the way
        bool twist;          // which angle is watched
    };
    for (const Case c : {Case{"swing", {20, 0, 0}, Vec3(0), 30, false},
                         Case{"twist", Vec3(0), {0, 6, 0}, 25, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const test::Solid bar = AddBox(world, {0, 4, 0}, {0.2f, 2, 0.2f});
        CharacterJointDesc joint;
        joint.body = bar.body;
        joint.anchor = {0, 1, 0};
        joint.axis = {0, 1, 0};
        joint.swingAxis = {1, 0, 0};
        joint.twistLimit = c.twist ? c.limit : 10;
        joint.swing1Limit = joint.swing2Limit = c.twist ? 30 : c.limit;
        ASSERT_TRUE(world.CreateCharacterJoint(joint));
        world.SetVelocity(bar.body, c.velocity);
        world.SetAngularVelocity(bar.body, c.spin);
        float widest = 0;
        StepFor(world, 2, [&] {
            const Quat turn = world.GetPose(bar.body).rotation;
            const Vec3 along = turn * math::Up();
            // The twist is the turn about the bar's own axis once the swing is taken out.
            const float angle = c.twist ? 2 * std::atan2(std::abs(turn.y), std::abs(turn.w))
                                        : std::acos(std::min(1.0f, along.y));
            widest = std::max(widest, angle * math::kRad2Deg);
            const Vec3 top = world.GetPose(bar.body).position + along;
            EXPECT_NEAR(glm::distance(top, Vec3(0, 5, 0)), 0, 0.1f) << "the anchor holds";
        });
        EXPECT_GT(widest, 0.66f * c.limit);
        EXPECT_LT(widest, 1.2f * c.limit);
    }
}

} // namespace
} // namespace sm
