#pragma once
// The engine's shared value types, on glm.
//
// Where things are in engine/core, which everything else stands on and which stands on nothing
// of ours: Math.h (value types and the conventions of space), Time.h (game time and the fixed
// step), Random.h (the one shared generator and the rules of its draws), Log.h (diagnostics,
// and warnings counted rather than repeated) and Profile.h (CPU time per part of the frame).
//
// World space is left-handed: x right, y up, and a camera with identity rotation looks along
// +z. A rotation of +90 degrees about y turns +z into +x (ordinary quaternion rotation gives
// exactly that, so glm's quaternion algebra is used as it stands; only the renderer's
// projection has to know about handedness). Euler angles are degrees, applied about z, then x,
// then y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace sm {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

/// Red, green, blue, alpha; normally 0..1, light-flash colours may exceed 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color(const Vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    Vec4 ToVec4() const { return {r, g, b, a}; }

    friend Color operator*(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
    friend Color operator*(const Color& a, const Color& b) {
        return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
    }
    friend Color operator+(const Color& a, const Color& b) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    }
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned box by centre and half size.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};

    static Bounds FromMinMax(const Vec3& min, const Vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    bool Contains(const Vec3& p) const;
    bool Intersects(const Bounds& b) const;
    /// The bounds of this box after transforming it by m (the box around the moved box).
    Bounds Transformed(const Mat4& m) const;
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 Forward() {
    return {0, 0, 1};
}
inline constexpr Vec3 Up() {
    return {0, 1, 0};
}
inline constexpr Vec3 Right() {
    return {1, 0, 0};
}

inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

/// Rotation from Euler angles in degrees: about z, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into q.
Vec3 ToEuler(const Quat& q);
/// Rotation of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation that looks along `forward` with `up` as near to up as it can.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up());
/// Rotation that turns direction `from` into direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Angle between two rotations, degrees.
float Angle(const Quat& a, const Quat& b);

/// Linear interpolation of rotations (normalised), t clamped to 0..1.
Quat Lerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation of rotations, t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation of positions about the origin: direction turns on the great arc,
/// length goes linearly. t clamped to 0..1.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Color Lerp(const Color& a, const Color& b, float t);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);

/// Moves `current` towards `target` by at most `maxDelta` (never past it).
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Turns `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

float Distance(const Vec3& a, const Vec3& b);
/// Vector of length at most `maxLength` in the direction of v.
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
/// v scaled to length 1, or zero when v is (nearly) zero.
Vec3 Normalized(const Vec3& v);

bool IsFinite(float v);
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);

/// Translation * rotation * scale.
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
Vec3 TransformPoint(const Mat4& m, const Vec3& p);
Vec3 TransformVector(const Mat4& m, const Vec3& v);

} // namespace math
} // namespace sm
