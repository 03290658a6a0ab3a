// Contact and trigger events: what they carry, when they come, their order, and what a handler
// may do while they are delivered. Also continuous collision, which decides whether a contact
// happens at all for fast bodies.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sm {
namespace {

using test::AddBox;
using test::AddGround;
using test::AddSphere;
using test::kStep;
using test::StepFor;

// Each contact is listed once for either side, so the user data picks whose view is wanted. The
// matches are copied in their original order and stay readable after later steps change the
// world's list.
std::vector<PhysicsEvent> Of(std::span<const PhysicsEvent> events, EventKind kind, uint64_t self) {
    std::vector<PhysicsEvent> out;
    for (const PhysicsEvent& e : events) {
        if (e.kind == kind && e.selfUserData == self)
            out.push_back(e);
    }
    return out;
}

TEST(Contact, ADroppedBodyReportsItsImpulseAndApproachSpeed) {
    PhysicsWorld world;
    AddGround(world, 0, 1000);
    const float mass = 2, height = 5;
    const test::Solid box = AddBox(world, {0, 0.5f + height, 0}, Vec3(1), mass, 7);
    Vec3 before(0);
    std::vector<PhysicsEvent> begins;
    // Stops at the first step that reports a contact; the limit ends the loop if none ever comes.
    // The fall of 5 units takes about a second.
    for (int i = 0; i < 100 && begins.empty(); ++i) {
        // Read before every step, so when the loop ends it holds the velocity with which the box
        // went into the step of the contact.
        before = world.GetVelocity(box.body);
        world.Step(kStep);
        begins = Of(world.Events(), EventKind::ContactBegin, 7);
    }
    ASSERT_EQ(begins.size(), 1u);
    const PhysicsEvent& hit = begins[0];
    EXPECT_EQ(hit.self, box.collider);
    EXPECT_EQ(hit.selfBody, box.body);
    EXPECT_EQ(hit.otherUserData, 1000u);
    EXPECT_FALSE(hit.otherBody) << "the ground is static";

    const float speed = std::sqrt(2 * 9.81f * height);
    EXPECT_NEAR(hit.relativeVelocity.y, before.y, 1e-5f) << "taken before the solver acted";
    EXPECT_NEAR(-hit.relativeVelocity.y, speed, 0.05f * speed);
    // The box weighs 2 and arrives at about 9.9 units/s, so stopping it takes an impulse of about
    // 19.8.
    EXPECT_NEAR(hit.impulse.y, mass * speed, 0.1f * mass * speed) << "pointing up, at the box";
    EXPECT_NEAR(glm::length(Vec3(hit.impulse.x, 0, hit.impulse.z)), 0, 1e-3f);
    ASSERT_GE(hit.pointCount, 1);
    EXPECT_NEAR(hit.points[0].point.y, 0, 0.05f);
    EXPECT_NEAR(hit.points[0].normal.y, 1, 1e-3f);

    // The ground hears the same contact from its side.
    const std::vector<PhysicsEvent> ground = Of(world.Events(), EventKind::ContactBegin, 1000);
    ASSERT_EQ(ground.size(), 1u);
    // Compared exactly: the other side gets the same values with the sign turned, not a second
    // measurement.
    EXPECT_EQ(ground[0].impulse, -hit.impulse);
    EXPECT_EQ(ground[0].relativeVelocity, -hit.relativeVelocity);

    // Resting gives no new begin; lifting it off ends the contact.
    int more = 0;
    StepFor(world, 1, {},
            [&](const PhysicsEvent& e) { more += e.kind == EventKind::ContactBegin; });
    EXPECT_EQ(more, 0);
    // Placed at height 5 by hand, the box is clear of the ground, and a single step must notice.
    world.SetPose(box.body, {{0, 5, 0}, math::Identity()});
    world.Step(kStep);
    EXPECT_EQ(Of(world.Events(), EventKind::ContactEnd, 7).size(), 1u);
}

TEST(Contact, TriggersReportEnterStayAndExitForABodyPassingThrough) {
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    ColliderDesc volume = ColliderDesc::Box(Vec3(0), Vec3(2));
    volume.trigger = true;
    volume.userData = 50;
    world.CreateStatic(volume);
    // With radius 0.5 against a volume reaching from -1 to 1, the ball overlaps while its center
    // is between -1.5 and 1.5.
    const test::Solid ball = AddSphere(world, {-5, 0, 0}, 0.5f, 1, 3);
    world.SetVelocity(ball.body, {10, 0, 0});

    std::vector<EventKind> seen; // as the ball hears them
    int triggerSide = 0;
    StepFor(world, 1, {}, [&](const PhysicsEvent& e) {
        if (e.selfUserData == 3)
            seen.push_back(e.kind);
        else if (e.selfUserData == 50)
            ++triggerSide;
        EXPECT_NE(e.kind, EventKind::ContactBegin) << "a trigger never collides";
    });
    // Must stop the test on failure: the range below, from the second to the next to last, is
    // valid only with enough entries.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), EventKind::TriggerEnter);
    EXPECT_EQ(seen.back(), EventKind::TriggerExit);
    EXPECT_TRUE(std::all_of(seen.begin() + 1, seen.end() - 1,
                            [](EventKind k) { return k == EventKind::TriggerStay; }));
    // Overlapping for 3 units at 10 units/s: about 15 steps.
    EXPECT_NEAR(static_cast<int>(seen.size()), 15, 2);
    // Each event the ball hears has its counterpart on the volume's side.
    EXPECT_EQ(triggerSide, static_cast<int>(seen.size()));
    // Without gravity, an unchanged speed shows that the trigger did not push back.
    EXPECT_FLOAT_EQ(world.GetVelocity(ball.body).x, 10);
}

TEST(Contact, ATriggerOnABodyFollowsIt) {
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    ColliderDesc post = ColliderDesc::Box(Vec3(0), Vec3(1));
    post.userData = 60;
    world.CreateStatic(post, {{10, 0, 0}, math::Identity()});
    BodyDesc desc;
    // A kinematic carrier stays where it is put, so only SetPose brings the sensor to the post.
    desc.kinematic = true;
    const BodyId carrier = world.CreateBody(desc);
    ColliderDesc sensor = ColliderDesc::Sphere(Vec3(0), 1);
    sensor.trigger = true;
    sensor.userData = 61;
    world.AddCollider(carrier, sensor);
    world.Step(kStep);
    EXPECT_TRUE(world.Events().empty());
    // The sensor's radius 1 and the post's half height 0.5 reach 1.5 together, so at 1.2 apart
    // they overlap.
    world.SetPose(carrier, {{10, 1.2f, 0}, math::Identity()});
    world.Step(kStep);
    EXPECT_EQ(Of(world.Events(), EventKind::TriggerEnter, 61).size(), 1u);
    EXPECT_EQ(Of(world.Events(), EventKind::TriggerEnter, 60).size(), 1u);
}

TEST(Contact, EventsComeSortedByUserDataWhateverTheCreationOrder) {
    PhysicsWorld world;
    AddGround(world, 0, 0);
    // User data runs down from 100 to 89 as the boxes are created, the reverse of the order
    // expected. Spaced 1.5 apart, the unit boxes touch only the ground, and starting at equal
    // height they land in the same step.
    for (int i = 0; i < 12; ++i)
        AddBox(world, {float(i) * 1.5f, 0.6f, 0}, Vec3(1), 1, 100 - i);
    for (int i = 0; i < 50 && world.Events().empty(); ++i)
        world.Step(kStep);
    const std::span<const PhysicsEvent> events = world.Events();
    // Twelve contacts, each reported from both sides.
    ASSERT_EQ(events.size(), 24u);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(), [](const auto& a, const auto& b) {
        // The ground's user data is 0, so its twelve events come first, and among those the other
        // side's number decides.
        return a.selfUserData != b.selfUserData ? a.selfUserData < b.selfUserData
                                                : a.otherUserData < b.otherUserData;
    }));
}

TEST(Contact, CompoundChildrenSpeakForThemselves) {
    PhysicsWorld world;
    AddGround(world, 0, 0);
    BodyDesc desc;
    desc.pose.position = {0, 0.6f, 0};
    const BodyId body = world.CreateBody(desc);
    // Two unit boxes at x -1 and 1 on one body, both 0.1 above the ground, so they land together.
    for (uint64_t user : {21u, 22u}) {
        ColliderDesc c = ColliderDesc::Box({user == 21 ? -1.0f : 1.0f, 0, 0}, Vec3(1));
        c.userData = user;
        world.AddCollider(body, c);
    }
    std::vector<uint64_t> selves;
    StepFor(world, 0.3f, {}, [&](const PhysicsEvent& e) {
        if (e.kind == EventKind::ContactBegin && e.otherUserData == 0) {
            selves.push_back(e.selfUserData);
            EXPECT_EQ(e.selfBody, body);
        }
    });
    // Each child begins its contact exactly once, under its own user data, in sorted order.
    EXPECT_EQ(selves, (std::vector<uint64_t>{21, 22}));
}

TEST(Contact, AHandlerMayDestroyWhatItIsToldAbout) {
    PhysicsWorld world;
    AddGround(world, 0, 0);
    const test::Solid a = AddBox(world, {0, 0.6f, 0}, Vec3(1), 1, 1);
    const test::Solid b = AddBox(world, {3, 0.6f, 0}, Vec3(1), 1, 2);
    const test::Solid c = AddBox(world, {6, 0.6f, 0}, Vec3(1), 1, 3);
    auto handler = [&](const PhysicsEvent& e) {
        if (e.kind != EventKind::ContactBegin)
            return;
        if (e.selfUserData == 1) {
            world.DestroyBody(e.selfBody); // from inside its own contact
            // Events later in the same pass may still name this body, so its id has to stay valid
            // until all are delivered.
            EXPECT_TRUE(world.IsValid(e.selfBody)) << "removal waits for the end of the pass";
        }
        if (e.selfUserData == 2)
            world.DisableBody(e.selfBody);
        // Takes away only the shape; the body stays and has nothing left to rest on.
        if (e.selfUserData == 3)
            world.DestroyCollider(e.self);
    };
    // The three land in the same step.
    for (int i = 0; i < 50 && world.Events().empty(); ++i)
        world.Step(kStep, handler);
    // Three landings seen from both sides. What the handler removed does not shorten the list.
    EXPECT_EQ(world.Events().size(), 6u);
    // The removal put off during the pass is done by the time Step returns.
    EXPECT_FALSE(world.IsValid(a.body));
    EXPECT_FALSE(world.IsEnabled(b.body));
    EXPECT_FALSE(world.IsValid(c.collider));
    EXPECT_TRUE(world.IsValid(c.body));
    StepFor(world, 0.5f, {}, handler);
    EXPECT_LT(world.GetPose(c.body).position.y, 0) << "no collider left: it falls";
    RaycastHit hit;
    EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.userData, 0u) << "only the ground is left where the first box stood";
}

TEST(Contact, ContinuousCollisionStopsSmallFastBodiesAtThinWalls) {
    struct Case {
        float speed;
        bool ccd;
        bool passes;
    };
    // At 80 units/s the ball goes from 0.5 to 2.1, 3.7 and 5.3. The wall spans 4.85 to 5.15, so no
    // step finds them touching unless the path between is checked. At 5000 a single step covers
    // 100 units.
    for (const Case c : {Case{80, false, true}, Case{80, true, false}, Case{300, true, false},
                         Case{5000, true, false}}) {
        PhysicsWorld world;
        world.SetGravity(Vec3(0));
        world.CreateStatic(ColliderDesc::Box({5, 0, 0}, {0.3f, 4, 4}));
        BodyDesc desc;
        desc.pose.position.x = 0.5f; // steps of 1.6 at 80 units/s jump clean over the wall
        desc.continuousCollision = c.ccd;
        desc.velocity = {c.speed, 0, 0};
        const BodyId ball = world.CreateBody(desc);
        world.AddCollider(ball, ColliderDesc::Sphere(Vec3(0), 0.05f));
        StepFor(world, 0.5f);
        // A stopped ball rests near 4.8, in front of the wall, so the wall's center divides the
        // two outcomes clearly.
        const bool passed = world.GetPose(ball).position.x > 5;
        EXPECT_EQ(passed, c.passes) << "at " << c.speed << " units/s, ccd " << c.ccd;
    }
}

} // namespace
} // namespace sm
