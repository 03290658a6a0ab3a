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

TEST(Random, BothFloatBoundsCanComeOut) {
    // The unit draw has 2^24 steps from 0 to 1 inclusive; find both ends by seed.
    bool zero = false, one = false;
    Random r(1);
    for (int i = 0; i < 60'000'000 && !(zero && one); ++i) {
        float v = r.Value();
        zero = zero || v == 0.0f;
        one = one || v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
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
