#pragma once
// Line and trail strips: ribbons through a list of points that turn to face the camera.
// Like particles they rebuild a world-space mesh for a camera and draw in one call.

#include "engine/render/CameraView.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <span>
#include <vector>

namespace sm {

struct StripPoint {
    Vec3 position{0};
    float width = 0.1f;
    Color color;
    float u = 0; ///< texture coordinate along the strip
};

/// Writes a camera-facing ribbon through `points` into `mesh` (two vertices per point; fewer
/// than two points give an empty mesh).
void BuildStrip(std::span<const StripPoint> points, const CameraView& camera, Mesh& mesh);

/// Style shared by lines and trails: width and colour run from the start to the end.
struct StripStyle {
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
};

/// A default strip material: unlit vertex colour, alpha-blended, both sides drawn.
std::shared_ptr<Material> MakeStripMaterial(BlendMode blend = BlendMode::Alpha);

class LineStrip {
public:
    explicit LineStrip(std::shared_ptr<Material> material = nullptr);

    std::vector<Vec3> points;
    bool useWorldSpace = true; ///< false: points are in the space of the matrix given below
    StripStyle style;

    /// Width and colour follow the length along the line (start at points[0]).
    void BuildMesh(const CameraView& camera, const Mat4& world = Mat4(1));
    /// The box the ribbon can cover in world space, whichever way it turns (empty box at
    /// the origin of `world` without points).
    Bounds GetBounds(const Mat4& world = Mat4(1)) const;
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    DrawItem Item(int layer = 0) const { return {mesh_, 0, material_, Mat4(1), layer, false}; }

private:
    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
};

class TrailStrip {
public:
    explicit TrailStrip(std::shared_ptr<Material> material = nullptr);

    float time = 0.5f;              ///< seconds a point lives
    float minVertexDistance = 0.1f; ///< how far the head moves before a point is left behind
    bool emitting = true;
    StripStyle style; ///< start = at the head (newest), end = at the tail (oldest)

    /// Ages the trail by dt and follows the head to `position`.
    void Update(float dt, const Vec3& position);
    void Clear();
    /// Points left behind plus the head.
    size_t PointCount() const { return points_.size(); }

    void BuildMesh(const CameraView& camera);
    /// The box the ribbon can cover, whichever way it turns (empty box at the origin
    /// without points).
    Bounds GetBounds() const;
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    DrawItem Item(int layer = 0) const { return {mesh_, 0, material_, Mat4(1), layer, false}; }

private:
    struct TimedPoint {
        Vec3 position;
        float born;
    };
    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<TimedPoint> points_; ///< oldest first; the last one follows the head
    float now_ = 0;
};

} // namespace sm
