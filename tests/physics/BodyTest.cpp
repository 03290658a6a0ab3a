// Rigid bodies against the real library: integration, force modes, drag, constraints, centre
// of mass, sleeping, kinematic and disabled bodies, refused input and determinism.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sm {
namespace {

using test::AddBox;
using test::AddGround;
using test::AddSphere;
using test::kStep;
using test::StepFor;

// Fed into poses, forces and a torque by the tests of refused input below. NaN compares unequal
// even to itself, so results are checked with math::IsFinite and not by comparing with it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Body, FallsFreelyWithinOnePercentOfTheExactDrop) {
    PhysicsWorld world;
    const test::Solid ball = AddSphere(world, {0, 100, 0}, 0.5f);
    const float t = 3; // semi-implicit Euler is off by dt / t: 0.7 % here
    StepFor(world, t);
    const float drop = 100 - world.GetPose(ball.body).position.y;
    // The exact drop is 9.81 * 9 / 2 = 44.15 m and the tolerance 0.44 m. With 150 steps of 0.02 s
    // the integrator gives 9.81 * 0.0004 * 150 * 151 / 2 = 44.44 m, about 0.29 m too far, which
    // still fits.
    EXPECT_NEAR(drop, 9.81f * t * t / 2, 0.01f * 9.81f * t * t / 2);
    // Speed gains the same g * dt in each step, so unlike the drop it has no integration error and
    // only rounding needs room.
    EXPECT_NEAR(world.GetVelocity(ball.body).y, -9.81f * t, 1e-3f);
}

// One row of the table: how the push is given and what it must have added after one second. The
// expected values hold only for the 2 kg unit cube and the pushes of 10 in the test that reads
// them.
struct ModeCase {
    ForceMode mode;
    bool everyStep; // applied before each step for 1 s, or once at the start
    float linear;   // speed gained by a 2 kg body from 10 units of force
    float angular;  // spin gained from 10 units of torque, inertia 1/3 about y
};

class ForceModes : public testing::TestWithParam<ModeCase> {};

TEST_P(ForceModes, GiveTheSpeedOfTheTable) {
    const ModeCase c = GetParam();
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    const test::Solid box = AddBox(world, {0, 0, 0}, Vec3(1), 2); // inertia m/6 = 1/3
    // Shared by the one-off and the repeated cases, so both push with the same force and torque
    // and differ only in the mode and in how often it is called.
    auto push = [&] {
        world.AddForce(box.body, {10, 0, 0}, c.mode);
        world.AddTorque(box.body, {0, 10, 0}, c.mode);
    };
    // This push serves the first step in every case. For the repeated modes the callback below
    // adds one for each of the other 49 steps, 50 in all: for Force, 50 * 10 / 2 * 0.02 = 5.
    push();
    if (!c.everyStep) {
        // Impulses act at once, before any step.
        EXPECT_NEAR(world.GetVelocity(box.body).x, c.linear, 1e-4f);
        EXPECT_NEAR(world.GetAngularVelocity(box.body).y, c.angular, 1e-3f);
    }
    world.Step(kStep);
    // The remaining 0.98 s. A one-off mode passes an empty function, so its speed must simply last
    // to the end. The lambda is wrapped explicitly because a lambda and nullptr have no common
    // type for the conditional.
    StepFor(world, 1 - kStep, c.everyStep ? std::function<void()>(push) : nullptr);
    EXPECT_NEAR(world.GetVelocity(box.body).x, c.linear, 1e-3f);
    EXPECT_NEAR(world.GetAngularVelocity(box.body).y, c.angular, 1e-2f);
}

std::string ModeName(const testing::TestParamInfo<ModeCase>& info) {
    // Indexed by the enum's numeric value, so the order must match ForceMode and a new mode needs
    // an entry here. GoogleTest wants names that are unique and free of spaces and punctuation.
    constexpr const char* kNames[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
    return kNames[static_cast<int>(info.param.mode)];
}

// Force and Impulse divide by mass and inertia: 10 / 2 = 5 and 10 / (1/3) = 30. Acceleration and
// VelocityChange ignore both, so 10 stays 10. The first of each kind is spread over one second,
// the second is given at once.
INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         testing::Values(ModeCase{ForceMode::Force, true, 5, 30},
                                         ModeCase{ForceMode::Acceleration, true, 10, 10},
                                         ModeCase{ForceMode::Impulse, false, 5, 30},
                                         ModeCase{ForceMode::VelocityChange, false, 10, 10}),
                         ModeName);

TEST(Body, DragDampsPerSecondAsOneOverOnePlusDragTimesStep) {
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    const test::Solid box = AddBox(world, {0, 0, 0});
    world.SetDrag(box.body, 1);
    world.SetAngularDrag(box.body, 2);
    world.SetVelocity(box.body, {10, 0, 0});
    world.SetAngularVelocity(box.body, {0, 5, 0});
    StepFor(world, 1);
    // Each step divides the speed by 1 + drag * dt. Over 50 steps that is 10 / 1.02^50 = 3.72,
    // measurably different from the continuous 10 / e = 3.68, so the tolerance tells the two
    // formulas apart.
    EXPECT_NEAR(world.GetVelocity(box.body).x, 10 / std::pow(1 + 1 * kStep, 50.0f), 1e-3f);
    EXPECT_NEAR(world.GetAngularVelocity(box.body).y, 5 / std::pow(1 + 2 * kStep, 50.0f), 1e-3f);
}

TEST(Body, FrozenAxesNeitherMoveNorTurn) {
    PhysicsWorld world;
    const test::Solid box = AddBox(world, {0, 5, 0});
    // The first mask freezes movement and the second turning: only z is free to move, while x and
    // z are free to turn.
    world.SetFreeze(box.body, kAxisX | kAxisY, kAxisY);
    world.AddForce(box.body, {10, 10, 10}, ForceMode::VelocityChange);
    world.AddTorque(box.body, {3, 3, 3}, ForceMode::VelocityChange);
    StepFor(world, 0.5f);
    const Pose pose = world.GetPose(box.body);
    EXPECT_FLOAT_EQ(pose.position.x, 0);
    EXPECT_FLOAT_EQ(pose.position.y, 5); // gravity is frozen out too
    // The free axis keeps its full push: 10 m/s for 0.5 s is 5 m.
    EXPECT_NEAR(pose.position.z, 5, 1e-3f);
    EXPECT_FLOAT_EQ(world.GetAngularVelocity(box.body).y, 0);
    // Spin about x must survive, which shows that the mask stops only the named axis. The bound is
    // loose because only its presence matters.
    EXPECT_GT(std::abs(world.GetAngularVelocity(box.body).x), 1);
}

TEST(Body, CentreOfMassFollowsTheCollidersAndCanBeSet) {
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    BodyDesc desc;
    // Placed off the origin so that the local and the world centre of mass differ and cannot be
    // mixed up unnoticed.
    desc.pose.position = {5, 0, 0};
    const BodyId body = world.CreateBody(desc);
    world.AddCollider(body, ColliderDesc::Box({-1, 0, 0}, {1, 1, 1}));
    world.AddCollider(body, ColliderDesc::Box({1, 0, 0}, {2, 1, 1})); // twice the volume
    // Volumes 1 and 2 weigh the two centres: (-1 * 1 + 1 * 2) / 3 = 1/3.
    EXPECT_NEAR(world.GetCenterOfMass(body).x, 1.0f / 3, 1e-5f);
    EXPECT_NEAR(world.GetWorldCenterOfMass(body).x, 5 + 1.0f / 3, 1e-5f);

    world.SetCenterOfMass(body, {0, -0.5f, 0});
    EXPECT_NEAR(glm::distance(world.GetCenterOfMass(body), Vec3(0, -0.5f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(world.GetPose(body).position, Vec3(5, 0, 0)), 0, 1e-5f)
        << "moving the centre of mass must not move the object";

    // A push through the centre of mass only moves; one off it also turns.
    world.AddForceAtPosition(body, {0, 0, 1}, world.GetWorldCenterOfMass(body), ForceMode::Impulse);
    EXPECT_NEAR(glm::length(world.GetAngularVelocity(body)), 0, 1e-5f);
    // The point is the body's origin, now 0.5 above the centre of mass, so a push along z has a
    // lever arm and turns the body about x. No step is needed, as impulses change the velocities
    // at once.
    world.AddForceAtPosition(body, {0, 0, 1}, {5, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(glm::length(world.GetAngularVelocity(body)), 0.01f);

    // A hull's centre of mass is its centroid, wherever its points sit.
    BodyDesc other;
    const BodyId hull = world.CreateBody(other);
    // The corners of a 2 x 1 x 1 box with one corner at the body's origin, so a centre of mass
    // left at the origin would be caught.
    world.AddCollider(hull, ColliderDesc::Hull({{0, 0, 0},
                                                {2, 0, 0},
                                                {0, 1, 0},
                                                {2, 1, 0},
                                                {0, 0, 1},
                                                {2, 0, 1},
                                                {0, 1, 1},
                                                {2, 1, 1}}));
    EXPECT_NEAR(glm::distance(world.GetCenterOfMass(hull), Vec3(1, 0.5f, 0.5f)), 0, 1e-4f);
}

TEST(Body, SleepsAtRestAndWakesOnAForce) {
    PhysicsWorld world;
    AddGround(world);
    const test::Solid box = AddBox(world, {0, 0.6f, 0});
    // The box starts 0.1 above its resting height, so it has to land and settle before it can fall
    // asleep.
    StepFor(world, 4);
    ASSERT_TRUE(world.IsSleeping(box.body));
    EXPECT_EQ(world.AwakeBodyCount(), 0);

    world.AddForce(box.body, {0, 0, 50});
    // Checked before the step: adding the force wakes the body by itself, and a force on a
    // sleeping body is not lost.
    EXPECT_FALSE(world.IsSleeping(box.body));
    world.Step(kStep);
    EXPECT_EQ(world.AwakeBodyCount(), 1);
    EXPECT_GT(world.GetVelocity(box.body).z, 0.5f);

    world.Sleep(box.body);
    EXPECT_TRUE(world.IsSleeping(box.body));
    // The box was still sliding, so putting it to sleep must also clear its velocity, without
    // waiting for a step.
    EXPECT_EQ(glm::length(world.GetVelocity(box.body)), 0);
    world.WakeUp(box.body);
    EXPECT_FALSE(world.IsSleeping(box.body));
}

TEST(Body, KinematicBodiesMoveOnlyWhenPlaced) {
    PhysicsWorld world;
    BodyDesc desc;
    desc.kinematic = true;
    desc.pose.position = {0, 3, 0};
    const BodyId platform = world.CreateBody(desc);
    world.AddCollider(platform, ColliderDesc::Box(Vec3(0), {4, 0.2f, 4}));
    world.AddForce(platform, {0, 100, 0}, ForceMode::VelocityChange);
    StepFor(world, 0.5f);
    EXPECT_FLOAT_EQ(world.GetPose(platform).position.y, 3);
    // Standing still does not put a kinematic body to sleep.
    EXPECT_FALSE(world.IsSleeping(platform));

    // No step follows before the rays, so queries must see the new pose at once. The platform is 4
    // wide and now spans x from 8 to 12, out of reach of the ray at x = 0.
    world.SetPose(platform, {{10, 3, 0}, math::Identity()});
    RaycastHit hit;
    EXPECT_TRUE(world.Raycast({10, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit)) << "its collider moved with it";

    world.SetKinematic(platform, false);
    StepFor(world, 0.5f);
    // From y = 3 half a second of gravity takes it to about 1.7. Had the earlier upward push been
    // stored while it was kinematic, it would rise instead.
    EXPECT_LT(world.GetPose(platform).position.y, 2);
}

TEST(Body, DisabledBodiesLeaveTheWorldAndComeBackWhereTold) {
    PhysicsWorld world;
    const test::Solid box = AddBox(world, {0, 5, 0});
    world.SetVelocity(box.body, {0, 0, 1});
    world.DisableBody(box.body);
    StepFor(world, 0.5f);
    EXPECT_FALSE(world.IsEnabled(box.body));
    // A disabled body can still be asked for its pose, which stays where it was when it left.
    EXPECT_FLOAT_EQ(world.GetPose(box.body).position.y, 5);
    RaycastHit hit;
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));

    // The body returns at the pose given here, not at its old one, and rays find it before the
    // next step.
    world.EnableBody(box.body, {{3, 8, 0}, math::Identity()});
    EXPECT_TRUE(world.Raycast({3, 10, 0}, {0, -1, 0}, 20, hit));
    StepFor(world, 0.5f);
    EXPECT_LT(world.GetPose(box.body).position.y, 8);
}

TEST(Body, DestroyedHandlesGoStale) {
    PhysicsWorld world;
    const test::Solid box = AddBox(world, {0, 5, 0});
    world.DestroyBody(box.body);
    EXPECT_FALSE(world.IsValid(box.body));
    EXPECT_FALSE(world.IsValid(box.collider)) << "a body takes its colliders with it";
    // Calls through a stale handle must be harmless: writes do nothing and the mass reads as 0.
    world.AddForce(box.body, {1, 0, 0});
    world.SetPose(box.body, {});
    EXPECT_EQ(world.GetMass(box.body), 0);
    const test::Solid next = AddBox(world, {0, 5, 0});
    // Equal indices are what make the next check meaningful: the handle has to be told apart by
    // more than its slot.
    EXPECT_EQ(next.body.index, box.body.index) << "the slot is reused";
    EXPECT_FALSE(world.IsValid(box.body)) << "but the old handle does not name the newcomer";
    StepFor(world, 0.1f);
}

// The world's list of what the step moved is what the objects follow: the awake moving
// bodies with their poses, and none that has left the world since.
TEST(Body, MovedBodiesAreTheAwakeMovingOnesWhereTheyStand) {
    PhysicsWorld world;
    const test::Solid falling = AddBox(world, {0, 5, 0});
    const test::Solid asleep = AddBox(world, {5, 5, 0});
    const test::Solid kinematic = AddBox(world, {10, 5, 0});
    const test::Solid disabled = AddBox(world, {15, 5, 0});
    // Asleep in mid-air: gravity alone does not wake it, so the step must leave it off the list.
    world.Sleep(asleep.body);
    world.SetKinematic(kinematic.body, true);
    world.Step(kStep);
    ASSERT_EQ(world.MovedBodies().size(), 2u) << "the falling box and the one to be disabled";
    const MovedBody first = world.MovedBodies()[0];
    EXPECT_EQ(first.body, falling.body);
    EXPECT_EQ(first.pose.position, world.GetPose(falling.body).position);
    EXPECT_EQ(first.pose.rotation, world.GetPose(falling.body).rotation);
    EXPECT_LT(first.pose.position.y, 5);

    world.DisableBody(disabled.body);
    world.DestroyBody(falling.body);
    // Both listed bodies are gone by now, so any entry that remains must hold an empty handle.
    // Code that walks this list between steps has to skip such entries.
    for (const MovedBody& m : world.MovedBodies())
        EXPECT_FALSE(m.body) << "left the world since the step";
}

// A destroyed body leaves the library's world only when the next step starts, all such
// bodies at once; until then nothing may meet it, and its slot may already be taken.
TEST(Body, DestroyedBodiesAreGoneAtOnceForQueriesPairsAndCounts) {
    PhysicsWorld world;
    AddGround(world);
    std::vector<test::Solid> boxes;
    // Boxes carry user data 10 to 19. Destroying the even indices below removes 10, 12, 14, 16 and
    // 18, which leaves the odd values.
    for (int i = 0; i < 10; ++i)
        boxes.push_back(AddBox(world, {float(i) * 1.1f, 0.5f, 0}, Vec3(1), 1, 10 + i));
    // A radius of 2 reaches the neighbouring boxes, so the trigger has live overlaps at the moment
    // its body is destroyed.
    ColliderDesc sensor = ColliderDesc::Sphere(Vec3(0), 2);
    sensor.trigger = true;
    sensor.userData = 99;
    world.AddCollider(boxes[0].body, sensor);
    StepFor(world, 0.2f);
    const int awake = world.AwakeBodyCount();
    for (int i = 0; i < 10; i += 2)
        world.DestroyBody(boxes[i].body);
    // Counted before any step: the five must drop out at once, though the library still holds
    // them.
    EXPECT_EQ(world.AwakeBodyCount(), awake - 5);

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.userData, 1000u) << "the ground, not the destroyed box";
    for (const OverlapHit& o : world.OverlapSphere({0, 0.5f, 0}, 0.4f))
        EXPECT_NE(o.userData, 99u) << "nor its trigger";
    // The bare copy is taken while destroyed bodies still wait to be removed, and must cope with
    // them.
    EXPECT_EQ(world.BareStepTimesMs(kStep, 1, 2).size(), 2u);

    // The newcomer takes a destroyed box's slot and place before the library has let go.
    const test::Solid newcomer = AddBox(world, {0, 0.5f, 0}, Vec3(1), 1, 50);
    // Box 8 was the last one destroyed, and the slot freed last is reused first.
    EXPECT_EQ(newcomer.body.index, boxes[8].body.index);
    ASSERT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.userData, 50u);
    std::vector<uint64_t> touched;
    StepFor(world, 0.5f, {}, [&](const PhysicsEvent& e) { touched.push_back(e.selfUserData); });
    for (uint64_t who : touched)
        EXPECT_TRUE(who == 50 || who == 1000 || who % 2 == 1) << who << " was destroyed";
    // It stands exactly where box 0 stood. If the step still simulated the old box, the overlap
    // would push the newcomer away.
    EXPECT_NEAR(world.GetPose(newcomer.body).position.y, 0.5f, 0.05f) << "it rests on the ground";
    EXPECT_EQ(size_t(world.AwakeBodyCount()), world.MovedBodies().size());
}

TEST(Body, BadDescriptionsAreRefusedWithAnError) {
    test::LogCapture log;
    PhysicsWorld world;
    BodyDesc massless;
    massless.mass = 0;
    EXPECT_FALSE(world.CreateBody(massless));
    BodyDesc lost;
    lost.pose.position.x = kNaN;
    EXPECT_FALSE(world.CreateBody(lost));
    const test::Solid box = AddBox(world, {0, 0, 0});
    EXPECT_FALSE(world.AddCollider(box.body, ColliderDesc::Box(Vec3(0), {1, 0, 1})));
    EXPECT_FALSE(world.AddCollider(box.body, ColliderDesc::Sphere(Vec3(0), -1)));
    // All four points lie in the plane y = 0, so the hull has no volume.
    EXPECT_FALSE(world.AddCollider(
        box.body, ColliderDesc::Hull({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}))); // flat
    ColliderDesc badLayer = ColliderDesc::Sphere(Vec3(0), 1);
    badLayer.layer = 32;
    EXPECT_FALSE(world.CreateStatic(badLayer));
    // One error for each of the six refusals above. The valid box between them must add none.
    EXPECT_EQ(log.Count(log::Level::Error), 6);
}

TEST(Body, NonFiniteInputIsRefusedAndLoggedOncePerBody) {
    test::LogCapture log;
    PhysicsWorld world;
    AddGround(world);
    std::vector<BodyId> stack;
    for (int i = 0; i < 5; ++i)
        stack.push_back(AddBox(world, {0, 0.5f + i, 0}).body);
    StepFor(world, 0.2f);
    world.AddForce(stack[2], {kNaN, 0, 0});
    world.SetVelocity(stack[2], {0, std::numeric_limits<float>::infinity(), 0});
    world.AddTorque(stack[2], {0, kNaN, 0}, ForceMode::Impulse);
    world.SetPose(stack[2], {{kNaN, 0, 0}, math::Identity()});
    // Here the blast's strength is NaN. It goes to another body, so it earns a warning of its own
    // beside the single one for the four bad calls on stack[2].
    world.AddExplosionForce(stack[3], kNaN, Vec3(0), 5);
    StepFor(world, 0.5f);
    // The whole stack is checked, because one bad value let in would spread to the neighbours
    // through their contacts.
    for (BodyId b : stack) {
        EXPECT_TRUE(math::IsFinite(world.GetPose(b).position));
        EXPECT_TRUE(math::IsFinite(world.GetVelocity(b)));
    }
    EXPECT_EQ(log.Count(log::Level::Warning), 2) << "one line for each body that was refused";
}

TEST(Body, HugeImpulsesAreClampedAndTheBodyStaysInTheWorld) {
    test::LogCapture log;
    PhysicsWorld world;
    const test::Solid box = AddBox(world, {0, 0, 0});
    world.AddForce(box.body, {1e12f, 0, 0}, ForceMode::Impulse);
    world.AddTorque(box.body, {0, 1e12f, 0}, ForceMode::Impulse);
    world.Step(kStep);
    const float speed = world.GetVelocity(box.body).x;
    // The lower bound shows that the push was cut down to the limit and not thrown away as bad
    // input is.
    EXPECT_GT(speed, 1000);
    EXPECT_LE(speed, 1e4f);
    EXPECT_LE(glm::length(world.GetAngularVelocity(box.body)), 500.5f);
    const float x = world.GetPose(box.body).position.x;
    world.Step(kStep);
    EXPECT_GT(world.GetPose(box.body).position.x, x) << "still simulated";
    // Both the force and the torque were clamped, yet one body gives one line.
    EXPECT_EQ(log.Count(log::Level::Warning), 1);
}

TEST(Body, ClampsOnManyBodiesAreSaidOnceInARunAndCountedAtItsEnd) {
    test::LogCapture log;
    {
        // The closing line with the total is written when this object goes out of scope, hence the
        // inner block. Declared before the world, it also outlives it.
        log::RepeatCount run;
        PhysicsWorld world;
        for (int i = 0; i < 20; ++i) {
            const test::Solid box = AddBox(world, {3.0f * float(i), 0, 0});
            world.AddForce(box.body, {1e12f, 0, 0}, ForceMode::Impulse);
        }
        world.Step(kStep);
        EXPECT_EQ(log.Count(log::Level::Warning), 1) << "the first clamp only, while the run lasts";
    }
    // An assertion and not an expectation, since the checks below index the second line.
    ASSERT_EQ(log.Count(log::Level::Warning), 2);
    EXPECT_NE(log.lines[1].message.find("clamped a push"), std::string::npos);
    EXPECT_NE(log.lines[1].message.find("20 times in this run"), std::string::npos)
        << log.lines[1].message;
}

// The same calls on two fresh worlds give the same run, to the last bit.
TEST(Body, TwoFreshWorldsGiveIdenticalTrajectories) {
    auto run = [] {
        PhysicsWorld world;
        AddGround(world);
        std::vector<BodyId> bodies;
        for (int i = 0; i < 30; ++i) {
            // A wall five wide and six high with small gaps, its boxes shifted in depth so that
            // contacts are uneven. Box 7, for example, stands at (2.1, 1.55, 0.3).
            const Vec3 at(float(i % 5) * 1.05f, 0.5f + float(i / 5) * 1.05f, float(i % 3) * 0.3f);
            bodies.push_back(AddBox(world, at, Vec3(1), 1, i).body);
        }
        std::vector<Pose> trace;
        for (int step = 0; step < 100; ++step) {
            if (step == 20) {
                for (BodyId b : bodies)
                    world.AddExplosionForce(b, 400, {2, 0, 0}, 8, 1, ForceMode::Impulse);
            }
            if (step == 50) {
                // Removes 10 of the 30 boxes in the middle of the run, so the order in which the
                // library drops bodies is part of what must repeat.
                for (size_t i = 0; i < bodies.size(); i += 3)
                    world.DestroyBody(bodies[i]); // the library lets go of them together
            }
            world.Step(kStep);
            // Destroyed bodies are still sampled through their stale handles, so each step adds 30
            // poses and sample i always means step i / 30, body i % 30.
            for (BodyId b : bodies)
                trace.push_back(world.GetPose(b));
        }
        return trace;
    };
    const std::vector<Pose> a = run();
    const std::vector<Pose> b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact comparison on purpose, with no tolerance. It stops at the first difference, since
        // later samples would only repeat the news.
        ASSERT_EQ(a[i].position, b[i].position) << "at sample " << i;
        ASSERT_EQ(a[i].rotation, b[i].rotation) << "at sample " << i;
    }
}

} // namespace
} // namespace sm
