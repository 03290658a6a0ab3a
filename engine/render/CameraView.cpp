/*
 * Does the math between world space, camera space, clip space and the screen for one view.
 * HalfExtentsPerDepth() gives the frame size that the projection matrix, the horizon and the point
 * conversions share, which keeps them agreed on zoom and lens shift. The conversions do not check
 * their input, so a view should pass Validate() before its results are used.
 */
#include "engine/render/CameraView.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <cmath>

namespace sm {

Frustum Frustum::FromClipMatrix(const Mat4& m) {
    // Rows of the clip matrix; glm stores columns, so row i is (m[0][i], m[1][i], ...).
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Inside the volume -w <= x, y, z <= w holds in clip space. With x = r0.p and w = r3.p, the
    // left bound x + w >= 0 is the plane r3 + r0; the other five follow in the order Frustum lists
    // them.
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        Vec3 n(raw[i]);
        float len = glm::length(n);
        // Dividing normal and offset by the same length makes SignedDistance() a true distance. A
        // row without a direction becomes a plane at distance 1 from everything, which rejects
        // nothing.
        f.planes[i] = len > 0 ? Plane{n / len, raw[i].w / len} : Plane{Vec3(0), 1};
    }
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const Plane& p : planes) {
        // The box's half size along the normal: extents (1, 2, 3) and normal (0, -1, 0) reach 2,
        // so the box is outside once its centre lies more than 2 behind the plane.
        float reach = glm::dot(b.extents, glm::abs(p.normal));
        if (p.SignedDistance(b.center) < -reach)
            return false;
    }
    return true;
}

bool Frustum::Contains(const Vec3& point) const {
    for (const Plane& p : planes)
        if (p.SignedDistance(point) < 0)
            return false;
    return true;
}

std::string CameraView::Validate() const {
    // Negated so that NaN, which fails every comparison, is refused too; the range tests below do
    // the same.
    if (!(viewport.width > 0 && viewport.height > 0))
        return "camera viewport has no area";
    if (!math::IsFinite(position) || !math::IsFinite(rotation))
        return "camera pose is not finite";
    if (!math::IsFinite(lensShift.x) || !math::IsFinite(lensShift.y))
        return "camera lens shift is not finite";
    if (!(farClip > nearClip) || !std::isfinite(farClip))
        return "camera far clip must lie beyond the near clip";
    if (IsOrthographic()) {
        if (!(orthographicSize > 0) || !std::isfinite(orthographicSize))
            return "orthographic size must be positive";
    } else {
        if (!(nearClip > 0))
            return "perspective near clip must be positive";
        if (!(fieldOfView > 0 && fieldOfView < 180))
            return "field of view must lie between 0 and 180 degrees";
    }
    return {};
}

float CameraView::Aspect() const {
    return viewport.height > 0 ? viewport.width / viewport.height : 1.0f;
}

Vec2 CameraView::HalfExtentsPerDepth() const {
    float halfHeight =
        IsOrthographic() ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    return {halfHeight * Aspect(), halfHeight};
}

Mat4 CameraView::ViewMatrix() const {
    // The conjugate is the inverse only for a unit quaternion, hence the normalize.
    Mat4 invRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    return invRotation * glm::translate(Mat4(1), -position);
}

Mat4 CameraView::ProjectionMatrix() const {
    Vec2 h = HalfExtentsPerDepth();
    Mat4 centred = IsOrthographic() ? glm::orthoLH_NO(-h.x, h.x, -h.y, h.y, nearClip, farClip)
                                    : glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, Aspect(),
                                                            nearClip, farClip);
    // The shift moves every point across the frame by the same part of its clip w (its depth,
    // or 1 when orthographic); without one the matrix is the centred one, bit for bit.
    Mat4 shift(1);
    // With a half width of 0.5 at depth 1, a shift of 0.25 moves the picture by -0.25 / 0.5 = -0.5
    // in NDC, a quarter of the frame to the left.
    shift[3][0] = -lensShift.x / h.x;
    shift[3][1] = -lensShift.y / h.y;
    return shift * centred;
}

std::optional<float> CameraView::HorizonHeight() const {
    if (IsOrthographic())
        return std::nullopt;
    // Level ahead of the eye, in camera space; a view straight up or down has no "ahead".
    Vec3 forward = Forward();
    Vec3 ahead(forward.x, 0, forward.z);
    if (glm::length(ahead) < 1e-4f)
        return std::nullopt;
    Vec3 c = glm::conjugate(glm::normalize(rotation)) * math::Normalized(ahead);
    // c.y / c.z is the height at depth 1, the unit of the shift and the half extents. Looking 45
    // degrees down with a 90 degree field of view gives 1 / 1 * 0.5 + 0.5 = 1, the top edge.
    return (c.y / c.z - lensShift.y) / HalfExtentsPerDepth().y * 0.5f + 0.5f;
}

Vec3 CameraView::WorldToViewportPoint(const Vec3& world) const {
    Vec3 c = glm::conjugate(glm::normalize(rotation)) * (world - position);
    Vec2 h = HalfExtentsPerDepth();
    Vec2 ndc =
        IsOrthographic() ? (Vec2(c) - lensShift) / h : (Vec2(c) - lensShift * c.z) / (h * c.z);
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, c.z};
}

Vec3 CameraView::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {viewport.x + v.x * viewport.width, viewport.y + v.y * viewport.height, v.z};
}

Vec3 CameraView::ScreenToWorldPoint(const Vec3& screen) const {
    Vec2 ndc((screen.x - viewport.x) / viewport.width * 2.0f - 1.0f,
             (screen.y - viewport.y) / viewport.height * 2.0f - 1.0f);
    float depth = screen.z;
    Vec2 h = HalfExtentsPerDepth();
    Vec2 onFrame = ndc * h + lensShift;
    Vec2 xy = IsOrthographic() ? onFrame : onFrame * depth;
    return position + glm::normalize(rotation) * Vec3(xy, depth);
}

Ray CameraView::ScreenPointToRay(const Vec2& screen) const {
    // A perspective ray runs from the eye through this point, so nearClip must be above zero or
    // the direction has no length.
    Vec3 origin = ScreenToWorldPoint(Vec3(screen, nearClip));
    Vec3 direction = IsOrthographic() ? Forward() : math::Normalized(origin - position);
    return {origin, direction};
}

} // namespace sm
