/*
 * Pins down the conventions of the math helpers and the way Time divides frames into fixed steps.
 * Rotations are compared by the angle between them, since different Euler angles, or a quaternion
 * and its negative, can mean the same turn. The Time tests follow the order a frame needs:
 * BeginFrame adds the frame's duration, then NextFixedStep is called until it returns false.
 */
#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The conventions the game's numbers are written in.
TEST(Math, LeftHandedConventions) {
    // Yaw takes +z to +x, which together with +y up makes the system left-handed.
    ExpectNear(math::Euler(0, 90, 0) * math::Forward(), Vec3(1, 0, 0));
    // A pitch of +90 degrees looks down.
    ExpectNear(math::Euler(90, 0, 0) * math::Forward(), Vec3(0, -1, 0));
    ExpectNear(math::Euler(0, 0, 90) * math::Right(), Vec3(0, 1, 0));
    // z first, then x, then y.
    Quat q = math::Euler(30, 40, 50);
    // The rightmost factor acts on a vector first.
    Quat byHand = math::AngleAxis(40, {0, 1, 0}) * math::AngleAxis(30, {1, 0, 0}) *
                  math::AngleAxis(50, {0, 0, 1});
    EXPECT_NEAR(math::Angle(q, byHand), 0, 1e-3f);
    ExpectNear(math::LookRotation({1, 0, 0}) * math::Forward(), Vec3(1, 0, 0));
    ExpectNear(math::LookRotation({0, 0, 1}) * math::Up(), Vec3(0, 1, 0));
}

TEST(Math, EulerRoundTrips) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 100, 5}, {89, 0, 0}, {0, 270, 180}};
    for (const Vec3& e : cases) {
        Quat q = math::Euler(e);
        EXPECT_NEAR(math::Angle(math::Euler(math::ToEuler(q)), q), 0, 0.05f)
            << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, InterpolationAndMoveTowards) {
    // Direction and length are blended separately: halfway between lengths 2 and 4 is 3, at 45
    // degrees.
    ExpectNear(math::Slerp(Vec3(2, 0, 0), Vec3(0, 4, 0), 0.5f),
               Vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0) * 3.0f, 1e-4f);
    // Opposite vectors have no single plane to turn in, so only the length of the result is fixed.
    EXPECT_NEAR(glm::length(math::Slerp(Vec3(1, 0, 0), Vec3(-1, 0, 0), 0.5f)), 1, 1e-5f);
    EXPECT_FLOAT_EQ(math::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(math::MoveTowards(9, 10, 3), 10) << "never past the target";
    ExpectNear(math::MoveTowards(Vec3(0), Vec3(0, 0, 10), 4), Vec3(0, 0, 4));
    Quat a = math::Identity(), b = math::Euler(0, 90, 0);
    EXPECT_NEAR(math::Angle(math::Slerp(a, b, 0.5f), math::Euler(0, 45, 0)), 0, 1e-3f);
    EXPECT_NEAR(math::Angle(math::Lerp(a, b, 2.0f), b), 0, 1e-3f) << "t is clamped";
    EXPECT_NEAR(math::Angle(math::RotateTowards(a, b, 30), math::Euler(0, 30, 0)), 0, 1e-2f);
}

TEST(Math, BoundsOfARotatedBox) {
    Bounds b{{0, 0, 0}, {2, 1, 0.5f}};
    Bounds r = b.Transformed(math::TRS({5, 0, 0}, math::Euler(0, 90, 0), Vec3(1)));
    ExpectNear(r.center, Vec3(5, 0, 0));
    // A quarter turn about y swaps the x and z extents, so x now spans 4.5 to 5.5 and z spans -2
    // to 2.
    ExpectNear(r.extents, Vec3(0.5f, 1, 2));
    EXPECT_TRUE(r.Contains({5, 0, 1.9f}));
    EXPECT_FALSE(r.Contains({6, 0, 0}));
}

TEST(Time, InsideAFixedStepTheFrameDurationReadsAsTheStep) {
    Time t;
    t.BeginFrame(1.0f / 60);
    EXPECT_FLOAT_EQ(t.DeltaTime(), 1.0f / 60);
    ASSERT_FALSE(t.NextFixedStep()) << "1/60 s is not yet a 0.02 s step";
    t.BeginFrame(1.0f / 60);
    // Two frames make 0.0333 s, enough for one step with 0.0133 s left over.
    ASSERT_TRUE(t.NextFixedStep());
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.02f);
    // The call that finds no further step also switches DeltaTime back to the frame's duration.
    EXPECT_FALSE(t.NextFixedStep());
    EXPECT_FLOAT_EQ(t.DeltaTime(), 1.0f / 60);
}

TEST(Time, ALongStallRunsABoundedNumberOfSteps) {
    Time t;
    t.BeginFrame(5.0f);
    int steps = 0;
    while (t.NextFixedStep())
        ++steps;
    // Five seconds would hold 250 steps, so the cap decides.
    EXPECT_EQ(steps, Time::kMaxFixedStepsPerFrame);
    t.BeginFrame(0.02f);
    steps = 0;
    while (t.NextFixedStep())
        ++steps;
    EXPECT_LE(steps, 1) << "the backlog was dropped";
}

// Slowed or paused, game time runs at the scale while the frames' own time runs on; the fixed
// step keeps its length, so fewer steps run.
TEST(Time, TheTimeScaleSlowsGameTimeAndTheStepsButNotRealTime) {
    struct Case {
        float scale;
        double gameTime;
        int64_t steps;
    };
    // One real second at a quarter speed is 0.25 s, or 12.5 steps, of which 12 have run. The scale
    // 9 is held to 4, giving 4 s and 200 steps, and -3 is held to 0.
    const Case cases[] = {
        {1, 1.0, 50}, {0.25f, 0.25, 12}, {0, 0.0, 0}, {-3, 0.0, 0}, {9, 4.0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Time t;
        t.SetTimeScale(c.scale);
        for (int frame = 0; frame < 60; ++frame) {
            t.BeginFrame(1.0f / 60);
            EXPECT_FLOAT_EQ(t.RealDelta(), 1.0f / 60);
            while (t.NextFixedStep())
                EXPECT_FLOAT_EQ(t.DeltaTime(), 0.02f);
            t.EndFixedSteps();
        }
        EXPECT_NEAR(t.GameTime(), c.gameTime, 1e-5);
        EXPECT_NEAR(t.RealTime(), 1.0, 1e-5);
        EXPECT_EQ(t.FixedStepCount(), c.steps) << "a scale is held to [0, 4]";
    }
}

} // namespace
} // namespace sm
