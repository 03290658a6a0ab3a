#pragma once
// What a camera sees, as plain values: pose, projection, clip planes and viewport. Pure math,
// no GL, so screen <-> world conversions and visibility can be computed (and tested) without a
// renderer.
//
// Camera space follows world space: left-handed, x right, y up, looking along +z. The
// projection matrix maps camera space straight to OpenGL clip space (NDC depth -1..1);
// screen points are pixels from the bottom left of the render target, and their z is the
// depth in world units along the view direction.

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sm {

enum class ProjectionType { Perspective, Orthographic };

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Points p with dot(normal, p) + distance >= 0 are on the inner side.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    float SignedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

/// The six inward-facing planes of a view volume: left, right, bottom, top, near, far.
struct Frustum {
    std::array<Plane, 6> planes;

    /// From a world -> GL clip matrix (Gribb and Hartmann).
    static Frustum FromClipMatrix(const Mat4& clipFromWorld);
    /// False only when the box lies wholly outside one plane; boxes near a frustum corner may
    /// be reported visible although they are not, never the other way round.
    bool Intersects(const Bounds& bounds) const;
    bool Contains(const Vec3& point) const;
};

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct CameraView {
    Vec3 position{0};
    Quat rotation = math::Identity();
    ProjectionType projection = ProjectionType::Perspective;
    float fieldOfView = 60;     ///< vertical, degrees (perspective)
    float orthographicSize = 5; ///< half the view height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000;
    PixelRect viewport{0, 0, 1280, 720};
    uint32_t cullingMask = ~0u; ///< layers (bit per layer) this camera draws
    /// Where the frame's centre lies off the view axis: at depth 1 for a perspective view (the
    /// tangent of the angle), in world units for an orthographic one. An upright camera whose
    /// frame is shifted down looks below the horizon with its verticals kept parallel, as a
    /// shift lens does; the shift stays put when the field of view zooms.
    Vec2 lensShift{0};

    /// Empty when the camera can produce a picture; otherwise why not (zero viewport,
    /// near >= far, field of view outside (0, 180), non-finite pose...).
    std::string Validate() const;
    bool IsOrthographic() const { return projection == ProjectionType::Orthographic; }
    float Aspect() const;

    Vec3 Forward() const { return rotation * math::Forward(); }
    Vec3 Up() const { return rotation * math::Up(); }
    Vec3 Right() const { return rotation * math::Right(); }

    /// World -> camera space (left-handed, +z forward).
    Mat4 ViewMatrix() const;
    /// Camera space -> OpenGL clip space.
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    /// Pixels from the bottom left of the target; z = depth along the view in world units.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// Inverse of WorldToScreenPoint: screen x, y in pixels and z = depth in world units.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    /// The ray from the near plane through a screen point (parallel rays when orthographic).
    Ray ScreenPointToRay(const Vec2& screen) const;
    /// Viewport coordinates: 0..1 across the viewport, z = depth.
    Vec3 WorldToViewportPoint(const Vec3& world) const;

    /// How high the horizon (the level of the eye) crosses the frame, 0 at its bottom and 1 at
    /// its top (beyond either when out of view); none for an orthographic view, which sees no
    /// horizon, or one looking straight up or down.
    std::optional<float> HorizonHeight() const;

    Frustum GetFrustum() const { return Frustum::FromClipMatrix(ViewProjection()); }
    bool IsVisible(const Bounds& worldBounds) const { return GetFrustum().Intersects(worldBounds); }

private:
    /// Half extents of the view at depth 1 (perspective) or at any depth (orthographic).
    Vec2 HalfExtentsPerDepth() const;
};

} // namespace sm
