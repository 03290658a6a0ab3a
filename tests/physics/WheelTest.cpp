// A body on four wheel colliders, driven by motor torque.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

using test::AddCar;
using test::Car;

TEST(Wheel, ACarRestsOnItsWheelsAndDrivesForwardUnderMotorTorque) {
    PhysicsWorld world;
    test::AddGround(world);
    const Car car = AddCar(world);
    test::StepFor(world, 2);
    const Pose resting = world.GetPose(car.body);
    // The box is 0.5 high, so lying on the ground its centre would be at 0.25.
    EXPECT_GT(resting.position.y, 0.5f) << "held up by the suspension, not lying on its box";
    EXPECT_NEAR(resting.position.z, 0, 0.05f);
    for (WheelId w : car.wheels)
        EXPECT_TRUE(world.IsGrounded(w));

    // Set once and not repeated, so the drive over the next three seconds relies on the torque
    // persisting between steps.
    for (WheelId w : car.wheels)
        world.SetMotorTorque(w, 10);
    test::StepFor(world, 3);
    const Pose driven = world.GetPose(car.body);
    EXPECT_GT(driven.position.z, 3);
    EXPECT_GT(world.GetVelocity(car.body).z, 1.5f);
    EXPECT_NEAR(driven.position.x, 0, 0.2f) << "straight ahead";
    EXPECT_FLOAT_EQ(world.GetMotorTorque(car.wheels[0]), 10) << "the torque stays on";

    // The wheel is drawn where it rolls: below its mount, turned about its axle.
    const Pose wheel = world.GetWheelPose(car.wheels[0]);
    // A wheel of radius 0.35 standing on ground at y = 0 has its centre at 0.35.
    EXPECT_NEAR(wheel.position.y, 0.35f, 0.1f);
    // Measured against the body's rotation, so a tilt of the whole car does not count as rolling.
    EXPECT_GT(math::Angle(wheel.rotation, driven.rotation), 1);
}

TEST(Wheel, SteeringTurnsTowardsPositiveX) {
    PhysicsWorld world;
    test::AddGround(world);
    const Car car = AddCar(world);
    for (WheelId w : car.wheels)
        world.SetMotorTorque(w, 10);
    // AddCar fills the wheels at z = 1.3 first, so 0 and 1 are the front pair, the ones created
    // with steers set.
    world.SetSteerAngle(car.wheels[0], 20);
    world.SetSteerAngle(car.wheels[1], 20);
    test::StepFor(world, 4);
    EXPECT_GT(world.GetPose(car.body).position.x, 0.5f);
    // The heading must turn too, not just the position: an x of 0.2 is about 11.5 degrees away
    // from +z.
    EXPECT_GT((world.GetPose(car.body).rotation * math::Forward()).x, 0.2f);
    EXPECT_FLOAT_EQ(world.GetSteerAngle(car.wheels[0]), 20);
}

} // namespace
} // namespace sm
