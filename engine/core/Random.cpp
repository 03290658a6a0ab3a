#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace sm {

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::Range(int a, int b) {
    if (b <= a)
        return a;
    auto span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Unbiased: reject the top sliver that does not divide evenly.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    // a + (b - a) rounds past b for some pairs (-5 and 0.3 give 0.3000002 at a unit draw of
    // 1): the bounds are held by clamping, which changes no draw that was inside them.
    return std::clamp(a + (b - a) * Value(), std::min(a, b), std::max(a, b));
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 p = InsideUnitSphere();
        float len = glm::length(p);
        if (len > 1e-4f)
            return p / len;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Quat Random::Rotation() {
    // Shoemake's uniform quaternion.
    float u1 = Value(), u2 = Value() * 2 * math::kPi, u3 = Value() * 2 * math::kPi;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return glm::normalize(
        Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

} // namespace sm
