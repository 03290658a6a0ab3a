#pragma once
// Small helpers for painting the atlas texel by texel: hashing, value noise and shape tests.

#include "engine/core/Math.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sm::paint {

inline float Fract(float v) {
    return v - std::floor(v);
}

/// A colour written as web colours are, 0xrrggbb, opaque.
inline Color Rgb(uint32_t hex) {
    return Color(float((hex >> 16) & 255) / 255, float((hex >> 8) & 255) / 255,
                 float(hex & 255) / 255, 1);
}

inline Color Mix(const Color& a, const Color& b, float t) {
    return math::Lerp(a, b, t);
}

/// A repeatable value in [0, 1) for a lattice point.
inline float Hash(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 0x27d4eb2du + uint32_t(y) * 0x165667b1u + salt * 0x9e3779b9u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h >> 8) / float(0x1000000);
}

/// Smooth value noise in [0, 1], one lattice cell per unit of p.
inline float Noise(Vec2 p, uint32_t salt) {
    int x = int(std::floor(p.x)), y = int(std::floor(p.y));
    float fx = p.x - float(x), fy = p.y - float(y);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(x, y, salt), b = Hash(x + 1, y, salt);
    float c = Hash(x, y + 1, salt), d = Hash(x + 1, y + 1, salt);
    return math::Lerp(math::Lerp(a, b, fx), math::Lerp(c, d, fx), fy);
}

inline bool Box(Vec2 p, Vec2 lo, Vec2 hi) {
    return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y;
}

/// A box whose corners are rounded by `radius`.
inline bool RoundBox(Vec2 p, Vec2 lo, Vec2 hi, float radius) {
    Vec2 c = glm::clamp(p, lo + radius, hi - radius);
    return Box(p, lo, hi) && glm::length(p - c) <= radius;
}

inline float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

inline bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

inline float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = math::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * t));
}

/// Marks a colour as lit from inside (windows, shop fronts, crowns) by `glow`, 0 to 1. The mark
/// rides in the alpha, negative so that the painters' scaling and mixing keep it.
inline Color Glowing(Color c, float glow) {
    c.a = -glow;
    return c;
}

/// Writes one texel: the colour clamped to 0..1, and in the alpha 1 minus its glow, so that
/// everything not lit from inside stays at 255.
inline void Put(std::vector<uint8_t>& rgba, size_t texel, const Color& c) {
    rgba[texel * 4 + 0] = uint8_t(std::lround(math::Clamp01(c.r) * 255.0f));
    rgba[texel * 4 + 1] = uint8_t(std::lround(math::Clamp01(c.g) * 255.0f));
    rgba[texel * 4 + 2] = uint8_t(std::lround(math::Clamp01(c.b) * 255.0f));
    const float glow = c.a < 0 ? math::Clamp01(-c.a) : 0.0f;
    rgba[texel * 4 + 3] = uint8_t(std::lround((1 - glow) * 255.0f));
}

} // namespace sm::paint
