// Each shape kind stands where its description says, in bounds and at rest on the ground.

#include "tests/physics/WorldFixture.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

// One row of the table the suite runs over. The expected center already includes the body's height
// of 5, so a box offset by (1, 0, 0) expects (1, 5, 0), and extents are half sizes.
struct ShapeCase {
    const char* name;
    ColliderDesc desc;
    Vec3 center; // of the world bounds, for a body at (0, 5, 0)
    Vec3 extents;
    float restY; // the body's height once it lies on the ground

    // Googletest finds this through the argument's type and prints the name on a failure instead
    // of the struct's raw bytes.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

// Works on its own copy. The quarter turn about the up axis swaps the x and z extents: size (2, 1,
// 4) gives (2, 0.5, 1).
ColliderDesc Turned(ColliderDesc d) {
    d.local.rotation = math::AngleAxis(90, math::Up());
    return d;
}

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, StandWhereTheirDescriptionSays) {
    const ShapeCase& c = GetParam();
    PhysicsWorld world;
    test::AddGround(world);
    const test::Solid solid = test::AddBody(world, c.desc, {0, 5, 0});
    ASSERT_TRUE(solid.collider);
    const Bounds bounds = world.GetBounds(solid.collider);
    EXPECT_NEAR(glm::distance(bounds.center, c.center), 0, 1e-3f)
        << bounds.center.x << ", " << bounds.center.y << ", " << bounds.center.z;
    EXPECT_NEAR(glm::distance(bounds.extents, c.extents), 0, 1e-3f)
        << bounds.extents.x << ", " << bounds.extents.y << ", " << bounds.extents.z;
    test::StepFor(world, 5);
    // The body rests at half the shape's height minus the collider's own offset. The sphere of
    // radius 0.5 sits 1 above its body, so the body ends at -0.5, below the ground's top.
    EXPECT_NEAR(world.GetPose(solid.body).position.y, c.restY, 0.03f);
    EXPECT_TRUE(world.IsSleeping(solid.body));
}

std::vector<ShapeCase> Cases() {
    return {
        {"box", ColliderDesc::Box({1, 0, 0}, {2, 1, 4}), {1, 5, 0}, {1, 0.5f, 2}, 0.5f},
        {"turnedBox", Turned(ColliderDesc::Box(Vec3(0), {2, 1, 4})), {0, 5, 0}, {2, 0.5f, 1}, 0.5f},
        {"sphere", ColliderDesc::Sphere({0, 1, 0}, 0.5f), {0, 6, 0}, Vec3(0.5f), -0.5f},
        {"capsuleX",
         ColliderDesc::Capsule(Vec3(0), 0.25f, 2, 0),
         {0, 5, 0},
         {1, 0.25f, 0.25f},
         0.25f},
        {"capsuleZ",
         ColliderDesc::Capsule(Vec3(0), 0.25f, 1.5f, 2),
         {0, 5, 0},
         {0.25f, 0.25f, 0.75f},
         0.25f},
        {"hull",
         ColliderDesc::Hull({{2, 0, 0},
                             {3, 0, 0},
                             {2, 1, 0},
                             {3, 1, 0},
                             {2, 0, 1},
                             {3, 0, 1},
                             {2, 1, 1},
                             {3, 1, 1}}),
         {2.5f, 5.5f, 0.5f},
         Vec3(0.5f),
         0},
    };
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kinds, Shapes, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sm
