/*
 * Box arithmetic, rotations and interpolation on top of glm. Angles are degrees in the function
 * arguments and results, and radians only inside. Normalized turns a vector too short to have a
 * direction into exact zero, and the functions that build rotations from vectors test for that
 * zero and return the identity instead of NaN. The interpolations defined here clamp t to 0..1, so
 * they do not extrapolate.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace sm {

void Bounds::Encapsulate(const Vec3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

bool Bounds::Contains(const Vec3& p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Boxes overlap when, on every axis, the centres are no further apart than the half sizes added
// together. Touching counts: centres 3 apart with half sizes 1 and 2 intersect.
bool Bounds::Intersects(const Bounds& b) const {
    Vec3 d = glm::abs(center - b.center);
    Vec3 e = extents + b.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
    Vec3 c = math::TransformPoint(m, center);
    Mat3 a(m);
    Vec3 e{0};
    // Each new half size adds up the absolute share of all three old axes, giving the axis-aligned
    // box around the turned one. A unit half-size cube turned 45 degrees about y gets about 1.414
    // in x and z.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[i] += std::abs(a[j][i]) * extents[j];
    return {c, e};
}

namespace math {

Quat Euler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    // Applied right to left: z first, then x, then y. ToEuler decomposes this same order, so the
    // two must change together.
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
    if (w < 0)
        w += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must come out as 0.
    return w >= 360.0f ? 0.0f : w;
}

Vec3 ToEuler(const Quat& qIn) {
    // Decompose R = Ry * Rx * Rz. With m = R as a matrix (column major):
    //   m[2][1] = -sin(x), m[2][0] = cos(x) sin(y), m[2][2] = cos(x) cos(y),
    //   m[0][1] = cos(x) sin(z), m[1][1] = cos(x) cos(z).
    Mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Rounding can push the entry just past 1, where asin would give NaN.
    float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        z = 0;
        // With z at 0 the first column is (cos y, 0, -sin y), hence the minus sign.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 a = Normalized(axis);
    if (a == Vec3(0))
        return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, a);
}

Quat LookRotation(const Vec3& forward, const Vec3& upHint) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0))
        return Identity();
    Vec3 up = Normalized(upHint);
    // An up parallel to forward leaves no sideways direction, so world y stands in. When forward
    // is itself vertical, z is used: +z looking down, -z looking up.
    if (up == Vec3(0) || std::abs(glm::dot(f, up)) > 0.9999f)
        up = std::abs(f.y) < 0.9999f ? Vec3(0, 1, 0) : Vec3(0, 0, -f.y > 0 ? 1.0f : -1.0f);
    // Left-handed basis: right = up x forward.
    Vec3 r = glm::normalize(glm::cross(up, f));
    Vec3 u = glm::cross(f, r);
    Mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3(0) || b == Vec3(0))
        return Identity();
    float d = glm::dot(a, b);
    // For opposite vectors both 1 + d and the cross product vanish, so the formula below has
    // nothing to normalise. A half turn about any perpendicular axis does the job; y replaces x
    // when a lies along x.
    if (d < -0.99999f) {
        Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
        if (glm::length(axis) < 1e-3f)
            axis = glm::cross(Vec3(0, 1, 0), a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // Normalising (1 + cos, cross) yields the half angle without trigonometry: at 90 degrees it is
    // (1, c) with c of length 1, so w becomes 0.707, the cosine of 45.
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap keeps
    // acos in range.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // Flipping b to a's side takes the shorter way round.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t,
                               a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f)
        return Lerp(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float d = Clamp(glm::dot(da, db), -1.0f, 1.0f);
    float theta = std::acos(d);
    Vec3 dir;
    // Near 0 and near 180 degrees sin(theta) is too small to divide by, so both ends have their
    // own branch.
    if (theta < 1e-4f) {
        dir = glm::normalize(da + (db - da) * t);
    } else if (kPi - theta < 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vec3 axis = glm::cross(da, std::abs(da.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        dir = glm::angleAxis(theta * t, glm::normalize(axis)) * da;
    } else {
        float s = std::sin(theta);
        dir = da * (std::sin((1 - t) * theta) / s) + db * (std::sin(t * theta) / s);
    }
    // Length is blended apart from direction: halfway from length 2 to length 4 is 3.
    return dir * (la + (lb - la) * t);
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDelta is negative, where equal points would otherwise divide
    // by zero.
    if (len <= maxDelta || len == 0.0f)
        return target;
    return current + d / len * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // With 90 degrees to go and a limit of 30, t is 1/3.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

bool IsFinite(float v) {
    return std::isfinite(v);
}
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Mat4 TRS(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns equals rotation times scale, so scale acts along the object's own axes
    // before it is turned.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

Vec3 TransformPoint(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1));
}
Vec3 TransformVector(const Mat4& m, const Vec3& v) {
    return Vec3(m * Vec4(v, 0));
}

} // namespace math
} // namespace sm
