#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace sm {
namespace {

TEST(Random, DrawRules) {
    Random r(42);
    EXPECT_EQ(r.Range(5, 5), 5) << "a when a == b";
    EXPECT_EQ(r.Range(5, 2), 5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4) << "b is never drawn";
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(r.Range(-3, -2), -3);
    for (int i = 0; i < 2000; ++i) {
        float f = r.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
        ASSERT_NEAR(glm::length(r.Rotation()), 1.0f, 1e-5f);
    }
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, BothFloatBoundsCanComeOutAndNothingBeyond) {
    // The unit draw has 2^24 steps from 0 to 1 inclusive; find both ends by seed. A second
    // generator in step with the first draws from a range whose width rounds (-5 + 5.3 is a
    // step above 0.3): at the ends it gives the bounds themselves.
    bool zero = false, one = false;
    Random unit(1), range(1);
    for (int i = 0; i < 60'000'000 && !(zero && one); ++i) {
        const float v = unit.Value();
        const float r = range.Range(-5.0f, 0.3f);
        if (v == 0.0f) {
            zero = true;
            EXPECT_EQ(r, -5.0f);
        } else if (v == 1.0f) {
            one = true;
            EXPECT_EQ(r, 0.3f);
        }
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

// Uniform in the ball: an eighth of the points lie within half the radius. Uniform rotations
// (the Haar measure) turn a direction to a point uniform on the sphere, whose height is uniform
// in [-1, 1], and turn by less than 90 degrees with probability (pi/2 - 1) / pi; rotations
// drawn as three random Euler angles fail both.
TEST(Random, SpherePointsAndRotationsAreUniform) {
    constexpr int kDraws = 40'000;
    Random r(5);
    int inner = 0, high = 0, small = 0;
    Vec3 mean(0);
    for (int i = 0; i < kDraws; ++i) {
        const Vec3 p = r.InsideUnitSphere();
        inner += glm::length(p) < 0.5f;
        mean += p / float(kDraws);
        const Quat q = r.Rotation();
        high += (q * math::Forward()).y > 0.5f;
        small += math::Angle(q, math::Identity()) < 90.0f;
    }
    EXPECT_NEAR(inner / double(kDraws), 0.125, 0.01);
    EXPECT_NEAR(glm::length(mean), 0, 0.02);
    EXPECT_NEAR(high / double(kDraws), 0.25, 0.01);
    EXPECT_NEAR(small / double(kDraws), (math::kPi / 2 - 1) / math::kPi, 0.01);
}

TEST(Random, SameSeedSameSequence) {
    Random a(9), b(9), c(10);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs = differs || x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.Seed(9);
    Random d(9);
    EXPECT_EQ(a.NextU32(), d.NextU32()) << "reseeding restarts the sequence";
}

} // namespace
} // namespace sm
