#pragma once
// The one shared pseudo-random generator. Its draws follow fixed rules that the game's
// behaviour is written against:
//   Range(int a, int b)     integer in [a, b); gives a when a == b (or b < a)
//   Range(float a, float b) float in [a, b], either bound possible
// The sequence depends only on the seed, on every platform (PCG32, no std distributions).

#include "engine/core/Math.h"

#include <cstdint>

namespace sm {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed_; }

    /// Integer in [a, b); a when b <= a.
    int Range(int a, int b);
    /// Float in [a, b] inclusive (a and b may be given in either order).
    float Range(float a, float b);
    /// Float in [0, 1].
    float Value();
    /// Uniform point inside the unit sphere (rejection sampling).
    Vec3 InsideUnitSphere();
    /// Uniform point on the unit sphere.
    Vec3 OnUnitSphere();
    /// Uniform point inside the unit circle.
    Vec2 InsideUnitCircle();
    /// Uniformly distributed rotation.
    Quat Rotation();

    uint32_t NextU32();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
    uint64_t seed_ = 0;
};

} // namespace sm
