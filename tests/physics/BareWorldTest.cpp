// The bare copy of a world that the physics floor is measured on: it steps on its own and
// leaves the world it was copied from exactly as it was.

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
    EXPECT_EQ(probed.AwakeBodyCount(), twin.AwakeBodyCount());
}

} // namespace
} // namespace sm
