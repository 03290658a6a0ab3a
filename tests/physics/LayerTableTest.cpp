// Layer names, the symmetric matrix, and the world honouring it.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

TEST(LayerTable, NamesAndASymmetricMatrix) {
    test::LogCapture log;
    LayerTable layers;
    EXPECT_EQ(layers.FromName("Default"), 0);
    layers.SetName(12, "Ground");
    layers.SetName(9, "Pieces");
    EXPECT_EQ(layers.FromName("Ground"), 12);
    EXPECT_EQ(layers.FromName("Sky"), -1);
    EXPECT_EQ(layers.FromName(""), -1) << "unnamed layers are not found by the empty name";
    // "Sky" has no layer, so it adds no bit and the mask holds just 12 and 9.
    EXPECT_EQ(layers.MaskOf({"Ground", "Pieces", "Sky"}), LayerBit(12) | LayerBit(9));

    EXPECT_TRUE(layers.Collides(9, 12));
    layers.SetCollision(12, 9, false);
    EXPECT_FALSE(layers.Collides(9, 12));
    EXPECT_FALSE(layers.Collides(12, 9));
    EXPECT_EQ(layers.CollisionMask(9), kAllLayers & ~LayerBit(12));
    // The masks are joined with OR: 9 lacks bit 12, but 3 supplies it.
    EXPECT_EQ(layers.CollisionMaskOf(LayerBit(9) | LayerBit(3)), kAllLayers)
        << "layer 3 still collides with 12";

    layers.SetName(32, "Nowhere");
    layers.SetCollision(-1, 0, false);
    // The capture has run since the start, so exactly two errors also means that looking up "Sky"
    // and the empty name logged none.
    EXPECT_EQ(log.Count(log::Level::Error), 2);
    EXPECT_FALSE(layers.Collides(-1, 0));
}

TEST(LayerTable, TheWorldLetsLayersThatDoNotCollidePass) {
    LayerTable layers;
    layers.SetCollision(5, 12, false);
    PhysicsWorld world(layers);
    test::AddGround(world, 12);
    ColliderDesc ghostly = ColliderDesc::Box(Vec3(0), Vec3(1));
    ghostly.layer = 5;
    const test::Solid ghost = test::AddBody(world, ghostly, {0, 2, 0});
    // The control: its layer still collides with 12, so it must land where the ghost falls
    // through.
    const test::Solid solid = test::AddBox(world, {3, 2, 0});
    test::StepFor(world, 1);
    // One second of free fall is about 4.9 m, taking the ghost from 2 to about -2.9, well below
    // the slab.
    EXPECT_LT(world.GetPose(ghost.body).position.y, -1) << "fell through the ground";
    EXPECT_NEAR(world.GetPose(solid.body).position.y, 0.5f, 0.05f);

    // Level data may change the matrix after bodies exist.
    layers.SetCollision(5, 12, true);
    world.SetLayers(layers);
    world.SetPose(ghost.body, {{0, 2, 0}, math::Identity()});
    // Clears the speed gained in the first fall. From rest, the 1.5 m down to contact takes about
    // 0.55 s, which leaves time to settle.
    world.SetVelocity(ghost.body, Vec3(0));
    test::StepFor(world, 1);
    EXPECT_NEAR(world.GetPose(ghost.body).position.y, 0.5f, 0.05f);
}

} // namespace
} // namespace sm
