// Spatial queries against a small fixed scene: every query kind with layer masks and with
// trigger hits on and off, into new vectors and caller buffers.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace sm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Along x on the ground (top y = 0, layer 12): a box (layer 9) at x = 0, a trigger sphere
// (layer 4) at x = 5, a box (layer 10) at x = 10, and at x = 20 one body whose two boxes sit on
// layers 9 (at z = -0.6) and 18 (at z = +0.6), a gap of 0.2 between them. User data: ground 1, then
// 2, 3, 4, 5 and 6.
class Queries : public testing::Test {
protected:
    void SetUp() override {
        ground = test::AddGround(world, 12, 1);
        world.SetGravity(Vec3(0));
        a = Add(ColliderDesc::Box(Vec3(0), Vec3(1)), {0, 1, 0}, 9, 2);
        ColliderDesc sensor = ColliderDesc::Sphere(Vec3(0), 1);
        sensor.trigger = true;
        trigger = Add(sensor, {5, 1, 0}, 4, 3);
        b = Add(ColliderDesc::Box(Vec3(0), Vec3(1)), {10, 1, 0}, 10, 4);
        BodyDesc desc;
        desc.pose.position = {20, 1, 0};
        compound = world.CreateBody(desc);
        for (const auto& [z, layer, user] : {std::tuple{-0.6f, 9, 5}, std::tuple{0.6f, 18, 6}}) {
            ColliderDesc c = ColliderDesc::Box({0, 0, z}, Vec3(1));
            c.layer = layer;
            c.userData = user;
            world.AddCollider(compound, c);
        }
    }

    ColliderId Add(ColliderDesc c, const Vec3& at, int layer, uint64_t user) {
        c.layer = layer;
        c.userData = user;
        return world.CreateStatic(c, {at, math::Identity()});
    }

    static std::vector<uint64_t> Users(const std::vector<RaycastHit>& hits) {
        std::vector<uint64_t> out;
        for (const RaycastHit& h : hits)
            out.push_back(h.userData);
        return out;
    }
    static std::vector<uint64_t> Users(const std::vector<OverlapHit>& hits) {
        std::vector<uint64_t> out;
        for (const OverlapHit& h : hits)
            out.push_back(h.userData);
        return out;
    }

    PhysicsWorld world;
    ColliderId ground, a, trigger, b;
    BodyId compound;
    const QueryFilter noTriggers{kAllLayers, false};
};

TEST_F(Queries, RaycastFindsTheFirstHitOnTheMaskedLayers) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider, a);
    EXPECT_FALSE(hit.body);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);

    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -2, 0}, 100, hit, {LayerBit(12)}));
    EXPECT_EQ(hit.userData, 1u) << "masked past the box to the ground";
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 8, hit)) << "too short";
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit, {LayerBit(3)}));

    // Triggers are hit unless asked not to be.
    ASSERT_TRUE(world.Raycast({5, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider, trigger);
    ASSERT_TRUE(world.Raycast({5, 10, 0}, {0, -1, 0}, 100, hit, noTriggers));
    EXPECT_EQ(hit.userData, 1u);

    // A compound's children keep their own layers and user data.
    ASSERT_TRUE(world.Raycast({20, 10, 1}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.userData, 6u);
    EXPECT_EQ(hit.body, compound);
    ASSERT_TRUE(world.Raycast({20, 10, 1}, {0, -1, 0}, 100, hit, {LayerBit(9) | LayerBit(12)}));
    EXPECT_EQ(hit.userData, 1u) << "the layer-18 child is masked out, the ground below is hit";
}

TEST_F(Queries, RaysOfAnyLengthWork) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({-1e6f, 1, 0}, {1, 0, 0}, kInf, hit));
    EXPECT_EQ(hit.collider, a);
    EXPECT_NEAR(hit.distance, 1e6f - 0.5f, 1);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-2f);
    EXPECT_FALSE(world.Raycast({0, 1e6f, 0}, {0, 1, 0}, kInf, hit)) << "pointing away";
    EXPECT_FALSE(
        world.Raycast({0, 10, 0}, {0, -1, 0}, std::numeric_limits<float>::quiet_NaN(), hit));
}

TEST_F(Queries, RaycastAllReturnsEveryHitNearestFirst) {
    const Vec3 from(-5, 1, 0), along(1, 0, 0);
    EXPECT_EQ(Users(world.RaycastAll(from, along, 100)), (std::vector<uint64_t>{2, 3, 4}))
        << "the ray passes between the compound's boxes";
    EXPECT_EQ(Users(world.RaycastAll(from, along, 100, noTriggers)), (std::vector<uint64_t>{2, 4}));
    EXPECT_EQ(Users(world.RaycastAll(from, along, 100, {LayerBit(10) | LayerBit(4)})),
              (std::vector<uint64_t>{3, 4}));

    std::array<RaycastHit, 2> buffer;
    ASSERT_EQ(world.RaycastAll(from, along, 100, buffer), 2);
    EXPECT_EQ(buffer[0].userData, 2u);
    EXPECT_EQ(buffer[1].userData, 3u);
    EXPECT_NEAR(buffer[1].distance, 9, 1e-3f);
}

TEST_F(Queries, OverlapsFindWhatTheVolumeTouches) {
    EXPECT_EQ(Users(world.OverlapSphere({2.5f, 1, 0}, 2.2f)), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(Users(world.OverlapSphere({2.5f, 1, 0}, 2.2f, noTriggers)),
              (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(Users(world.OverlapSphere({2.5f, 1, 0}, 2.2f, {LayerBit(4)})),
              (std::vector<uint64_t>{3}));
    EXPECT_TRUE(world.OverlapSphere({2.5f, 3, 0}, 0.5f).empty());

    std::array<OverlapHit, 1> one;
    EXPECT_EQ(world.OverlapSphere({20, 1, 0}, 3, one, {LayerBit(18)}), 1);
    EXPECT_EQ(one[0].userData, 6u);
    EXPECT_EQ(one[0].body, compound);

    // A reused buffer holds this query's hits only, however many the last one left in it.
    std::vector<OverlapHit> reused;
    world.OverlapSphereInto({2.5f, 1, 0}, 2.2f, reused);
    EXPECT_EQ(Users(reused), (std::vector<uint64_t>{1, 2, 3}));
    world.OverlapSphereInto({2.5f, 1, 0}, 2.2f, reused, {LayerBit(4)});
    EXPECT_EQ(Users(reused), (std::vector<uint64_t>{3}));
    world.OverlapSphereInto({2.5f, 3, 0}, 0.5f, reused);
    EXPECT_TRUE(reused.empty());

    // A thin box reaches the box at x = 10 only when turned towards it.
    const Vec3 center(7.5f, 1, 2.5f), half(3, 0.2f, 0.2f);
    EXPECT_TRUE(world.OverlapBox(center, half, math::Identity(), {LayerBit(10)}).empty());
    const Quat turned = math::AngleAxis(45, math::Up());
    EXPECT_EQ(Users(world.OverlapBox(center, half, turned, {LayerBit(10)})),
              (std::vector<uint64_t>{4}));
    std::array<OverlapHit, 4> buffer;
    EXPECT_EQ(world.OverlapBox({0, 0.5f, 0}, Vec3(0.6f), math::Identity(), buffer), 2)
        << "the box and the ground it stands on";
    // Reaching from the box into the trigger sphere.
    EXPECT_EQ(Users(world.OverlapBox({2.5f, 1, 0}, {2.2f, 0.3f, 0.3f}, math::Identity())),
              (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(
        world.OverlapBox({2.5f, 1, 0}, {2.2f, 0.3f, 0.3f}, math::Identity(), buffer, noTriggers),
        1);
    EXPECT_EQ(buffer[0].userData, 2u);
}

TEST_F(Queries, SphereCastAllSweepsAndCountsWhatItStartsIn) {
    std::array<RaycastHit, 8> hits;
    const int n = world.SphereCastAll({-3, 1, 0}, 0.4f, {1, 0, 0}, 30, hits, noTriggers);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(hits[0].userData, 2u);
    EXPECT_NEAR(hits[0].distance, 2.1f, 1e-2f);
    EXPECT_NEAR(hits[0].point.x, -0.5f, 1e-2f);
    EXPECT_EQ(hits[1].userData, 4u);
    EXPECT_NEAR(hits[1].distance, 9.5f - 0.4f + 3, 1e-2f);
    // The sphere brushes both of the compound's boxes, at the same distance.
    EXPECT_EQ(hits[2].userData + hits[3].userData, 5u + 6u);
    EXPECT_NEAR(hits[2].distance, hits[3].distance, 1e-3f);

    // Starting inside the box: distance 0, point at the origin, normal against the sweep.
    ASSERT_GE(world.SphereCastAll({0, 1, 0}, 0.4f, {1, 0, 0}, 5, hits), 2);
    EXPECT_EQ(hits[0].userData, 2u);
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[0].normal, Vec3(-1, 0, 0));
    EXPECT_EQ(hits[1].userData, 3u) << "then the trigger, hit by default";

    // Masked, from inside the box: only the layers asked for, the one it starts in included.
    ASSERT_EQ(world.SphereCastAll({0, 1, 0}, 0.4f, {1, 0, 0}, 30, hits, {LayerBit(9)}), 2);
    EXPECT_EQ(hits[0].userData, 2u);
    EXPECT_EQ(hits[1].userData, 5u) << "the compound's layer-9 box, not its layer-18 one";

    std::array<RaycastHit, 1> first;
    EXPECT_EQ(world.SphereCastAll({-3, 1, 0}, 0.4f, {1, 0, 0}, 30, first), 1);
    EXPECT_EQ(first[0].userData, 2u);
}

TEST_F(Queries, BoxCastFindsTheFirstSurfaceTheBoxMeets) {
    RaycastHit hit;
    ASSERT_TRUE(world.BoxCast({10, 10, 0}, Vec3(0.25f), math::Identity(), {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.userData, 4u);
    EXPECT_NEAR(hit.distance, 10 - 1.5f - 0.25f, 1e-2f);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-2f);
    ASSERT_TRUE(world.BoxCast({10, 10, 0}, Vec3(0.25f), math::Identity(), {0, -1, 0}, 20, hit,
                              {LayerBit(12)}));
    EXPECT_EQ(hit.userData, 1u);
    ASSERT_TRUE(world.BoxCast({5, 10, 0}, Vec3(0.25f), math::Identity(), {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider, trigger);
    ASSERT_TRUE(
        world.BoxCast({5, 10, 0}, Vec3(0.25f), math::Identity(), {0, -1, 0}, 20, hit, noTriggers));
    EXPECT_EQ(hit.userData, 1u);
}

TEST_F(Queries, MovedStaticCollidersAreFoundWhereTheyNowStand) {
    world.SetColliderPose(b, {{30, 1, 0}, math::Identity()});
    const Bounds bounds = world.GetBounds(b);
    EXPECT_NEAR(glm::distance(bounds.center, Vec3(30, 1, 0)), 0, 1e-3f);
    EXPECT_NEAR(bounds.extents.x, 0.5f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({30, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider, b);
    ASSERT_TRUE(world.Raycast({10, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.userData, 1u);

    world.SetColliderEnabled(a, false);
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.userData, 1u);
    world.SetTrigger(a, true);
    world.SetColliderEnabled(a, true);
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit, noTriggers));
    EXPECT_EQ(hit.userData, 1u) << "now a trigger";
}

} // namespace
} // namespace sm
