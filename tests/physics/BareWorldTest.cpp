// The bare copy of a world that the physics floor is measured on: it steps on its own, cars on
// their wheels included, and leaves the world it was copied from exactly as it was.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace sm {
namespace {

using test::AddBox;
using test::AddGround;
using test::kStep;
using test::StepFor;

std::vector<test::Solid> Heap(PhysicsWorld& world) {
    AddGround(world);
    std::vector<test::Solid> boxes;
    for (int i = 0; i < 30; ++i)
        boxes.push_back(AddBox(world, {float(i % 5) * 1.2f, 1 + float(i / 5) * 1.1f, 0}));
    return boxes;
}

TEST(BareWorld, ProbingLeavesTheWorldToStepAsIfNothingHappened) {
    PhysicsWorld probed, twin;
    const auto a = Heap(probed);
    const auto b = Heap(twin);
    // A car driving past the heap: the copy casts its wheels' rays into itself, not into ours.
    const test::Car carA = test::AddCar(probed, {-8, 1, -6});
    const test::Car carB = test::AddCar(twin, {-8, 1, -6});
    for (size_t i = 0; i < carA.wheels.size(); ++i) {
        probed.SetMotorTorque(carA.wheels[i], 10);
        twin.SetMotorTorque(carB.wheels[i], 10);
    }
    StepFor(probed, 0.5f);
    StepFor(twin, 0.5f);
    const std::vector<double> times = probed.BareStepTimesMs(kStep, 2, 10);
    ASSERT_EQ(times.size(), 10u) << "one time for each measured step";
    for (double ms : times)
        EXPECT_GT(ms, 0);
    StepFor(probed, 1);
    StepFor(twin, 1);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(probed.GetPose(a[i].body).position, twin.GetPose(b[i].body).position) << i;
        EXPECT_EQ(probed.GetVelocity(a[i].body), twin.GetVelocity(b[i].body)) << i;
    }
    EXPECT_EQ(probed.GetPose(carA.body).position, twin.GetPose(carB.body).position);
    EXPECT_EQ(probed.GetVelocity(carA.body), twin.GetVelocity(carB.body));
    for (WheelId w : carA.wheels)
        EXPECT_TRUE(probed.IsGrounded(w));
    EXPECT_EQ(probed.AwakeBodyCount(), twin.AwakeBodyCount());
}

} // namespace
} // namespace sm
