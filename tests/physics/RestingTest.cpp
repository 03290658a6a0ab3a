// Bodies that rest inside a heap that stays awake: they sleep on their own as static stand-ins,
// keep their place against what creeps into them, and wake to a knock or to anything we do
// to them, with their mass intact.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sm {
namespace {

using test::AddBox;
using test::AddGround;
using test::AddSphere;
using test::kStep;
using test::StepFor;

// A box at rest beside one that we keep sliding at a creep, close enough that the library
// counts both in one island: on its own terms neither would ever sleep.
struct Heap {
    PhysicsWorld world;
    test::Solid resting;
    test::Solid creeper;
    Vec3 creep{0, 0, 0.3f};

    Heap() {
        AddGround(world);
        resting = AddBox(world, {0, 0.5f, 0}, Vec3(1), 2);
        creeper = AddBox(world, {1.05f, 0.5f, 0});
    }
    void Run(float seconds) {
        StepFor(world, seconds, [this] { world.SetVelocity(creeper.body, creep); });
    }
    Vec3 RestingAt() const { return world.GetPose(resting.body).position; }
};

TEST(Resting, ABodyStillInsideAnAwakeHeapSleepsOnItsOwn) {
    Heap heap;
    heap.Run(0.5f);
    EXPECT_FALSE(heap.world.IsSleeping(heap.resting.body)) << "not still for long enough yet";
    heap.Run(1.5f);
    EXPECT_TRUE(heap.world.IsSleeping(heap.resting.body));
    EXPECT_FALSE(heap.world.IsSleeping(heap.creeper.body));
    EXPECT_EQ(heap.world.AwakeBodyCount(), 1);
}

TEST(Resting, WhatCreepsIntoASleeperLeavesItWhereItIs) {
    Heap heap;
    heap.Run(2);
    ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
    const Vec3 before = heap.RestingAt();
    heap.creep = {-0.5f, 0, 0};
    heap.Run(2);
    EXPECT_TRUE(heap.world.IsSleeping(heap.resting.body));
    EXPECT_LT(glm::distance(heap.RestingAt(), before), 1e-4f);
    EXPECT_GT(heap.world.GetPose(heap.creeper.body).position.x, 0.98f)
        << "the sleeper held the creeper off like a wall";
}

TEST(Resting, AKnockWakesASleeperAndItSettlesAgain) {
    Heap heap;
    heap.Run(2);
    ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
    // Dropped from 3 m, the ball meets the box's corner at about 7 m/s.
    AddSphere(heap.world, {0.4f, 4, 0.4f}, 0.25f, 2);
    bool woke = false;
    for (int i = 0; i < 60 && !woke; ++i) {
        heap.Run(kStep);
        woke = !heap.world.IsSleeping(heap.resting.body);
    }
    EXPECT_TRUE(woke);
    heap.Run(4);
    EXPECT_TRUE(heap.world.IsSleeping(heap.resting.body));
}

TEST(Resting, AKinematicBodyMovedAgainstASleeperWakesIt) {
    Heap heap;
    BodyDesc desc;
    desc.kinematic = true;
    desc.pose.position = {-3, 0.5f, 0};
    const BodyId paddle = heap.world.CreateBody(desc);
    heap.world.AddCollider(paddle, ColliderDesc::Box(Vec3(0), {1, 1, 1}));
    heap.Run(2);
    ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
    // Slid in by hand, as a kinematic body is moved: it carries no velocity of its own.
    for (int i = 0; i < 60; ++i) {
        heap.world.SetPose(paddle, {{-3 + 0.04f * float(i), 0.5f, 0}, math::Identity()});
        heap.Run(kStep);
    }
    EXPECT_FALSE(heap.world.IsSleeping(heap.resting.body));
    EXPECT_GT(heap.RestingAt().x, 0.05f) << "pushed along";
}

// What we do to a sleeper acts on it as on any body of its mass.
TEST(Resting, ASleeperAnswersEveryChangeWithItsMass) {
    struct Case {
        std::string name;
        std::function<void(PhysicsWorld&, BodyId)> act;
        Vec3 velocityAfter; // right after the change, before any step
    };
    const Case cases[] = {
        {"impulse",
         [](PhysicsWorld& w, BodyId b) {
             w.AddForce(b, {4, 0, 0}, ForceMode::Impulse);
         },
         {2, 0, 0}},
        {"impulse after a new mass",
         [](PhysicsWorld& w, BodyId b) {
             w.SetMass(b, 4);
             w.AddForce(b, {4, 0, 0}, ForceMode::Impulse);
         },
         {1, 0, 0}},
        {"velocity change",
         [](PhysicsWorld& w, BodyId b) {
             w.AddForce(b, {0, 0, 3}, ForceMode::VelocityChange);
         },
         {0, 0, 3}},
        {"velocity",
         [](PhysicsWorld& w, BodyId b) {
             w.SetVelocity(b, {0, 5, 0});
         },
         {0, 5, 0}},
        {"wake-up", [](PhysicsWorld& w, BodyId b) { w.WakeUp(b); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heap heap;
        heap.Run(2);
        ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
        c.act(heap.world, heap.resting.body);
        EXPECT_FALSE(heap.world.IsSleeping(heap.resting.body));
        EXPECT_LT(glm::distance(heap.world.GetVelocity(heap.resting.body), c.velocityAfter), 1e-4f);
        // Awake again, it falls like any body once lifted clear of the ground.
        heap.world.SetPose(heap.resting.body, {{-5, 10, 0}, math::Identity()});
        heap.world.SetVelocity(heap.resting.body, Vec3(0));
        heap.Run(0.5f);
        EXPECT_NEAR(heap.RestingAt().y, 10 - 9.81f * 0.25f / 2, 0.1f);
    }
}

TEST(Resting, ASleeperTakenOutAndPutBackMovesAgain) {
    Heap heap;
    heap.Run(2);
    ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
    heap.world.DisableBody(heap.resting.body);
    heap.world.EnableBody(heap.resting.body, {{0, 10, 0}, math::Identity()});
    heap.Run(0.5f);
    EXPECT_LT(heap.RestingAt().y, 9.5f);

    heap.Run(3);
    ASSERT_TRUE(heap.world.IsSleeping(heap.resting.body));
    heap.world.DestroyBody(heap.resting.body);
    heap.Run(0.1f);
    EXPECT_FALSE(heap.world.IsValid(heap.resting.body));
}

} // namespace
} // namespace sm
