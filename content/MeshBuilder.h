#pragma once
// Flat-shaded low-poly meshes on the city atlas: every face gets vertices and a normal of its
// own, and front faces wind clockwise as seen from outside (the engine's convention), so the
// builder only needs to be told which way a face looks.

#include "content/CityAtlas.h"
#include "engine/render/Mesh.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sm {

struct MeshVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

/// Faces of an axis-aligned box, by the direction they look.
enum BoxFace : uint8_t {
    kFaceFront = 1, ///< -z, towards a side-on camera
    kFaceBack = 2,  ///< +z
    kFaceRight = 4, ///< +x
    kFaceLeft = 8,  ///< -x
    kFaceTop = 16,
    kFaceBottom = 32,
    kSideFaces = 15,
    kAllFaces = 63,
};

class MeshBuilder {
public:
    /// Changes the colour of every vertex that Quad and Box add, by where it stands (shading
    /// such as darkening near the ground).
    using Shade = std::function<Color(const Vec3& position, const Color& color)>;

    explicit MeshBuilder(int subMeshes = 1) : indices_(size_t(subMeshes)) {}

    void SetShade(Shade shade) { shade_ = std::move(shade); }

    /// A flat convex polygon, corners in order around it in either direction; it is turned to
    /// face `outward`. Fanned from its first corner, so no three corners may lie on a line.
    void Polygon(std::span<const MeshVertex> corners, const Vec3& outward, int subMesh = 0);
    /// The same polygon fanned from `centre` (a point inside it), which allows corners that lie
    /// along a straight edge.
    void PolygonAround(std::span<const MeshVertex> corners, const MeshVertex& centre,
                       const Vec3& outward, int subMesh = 0);
    /// A parallelogram seen from the side where `right` is to the right and `up` is up; the
    /// region spans it, u along `right`, v along `up`.
    void Quad(const Vec3& origin, const Vec3& right, const Vec3& up, const AtlasRegion& region,
              const Color& color, int subMesh = 0);
    /// The same parallelogram showing only the part of the region from `lo` to `hi` (region
    /// coordinates, 0..1): for surfaces laid out in tiles of the region.
    void QuadPart(const Vec3& origin, const Vec3& right, const Vec3& up, const AtlasRegion& region,
                  Vec2 lo, Vec2 hi, const Color& color, int subMesh = 0);
    /// A triangle with one colour, all three corners at the region's centre.
    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward,
                  const AtlasRegion& region, const Color& color, int subMesh = 0);
    /// A box, turned by `rotation` about its centre; each face shows the whole region.
    void Box(const Vec3& center, const Vec3& size, const AtlasRegion& region, const Color& color,
             uint8_t faces = kAllFaces, const Quat& rotation = Quat(1, 0, 0, 0), int subMesh = 0);

    size_t VertexCount() const { return positions_.size(); }

    /// The mesh, with every sub-mesh given so far.
    std::shared_ptr<Mesh> Build(std::string name);

private:
    uint32_t Add(const MeshVertex& v, const Vec3& normal);

    Shade shade_;
    std::vector<Vec3> positions_, normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> indices_;
};

/// The normal of a planar polygon (Newell's method), not normalised; zero when degenerate.
Vec3 PolygonNormal(std::span<const Vec3> corners);

} // namespace sm
