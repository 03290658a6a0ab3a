#include "content/MeshBuilder.h"

#include <algorithm>

namespace sm {

Vec3 PolygonNormal(std::span<const Vec3> corners) {
    Vec3 n(0);
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % corners.size()];
        n += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return n;
}

namespace {

/// The polygon's unit normal pointing the way of `outward`, and whether its corners run the
/// wrong way round for that side. Newell's normal points where cross(b - a, c - a) does,
/// which is towards the viewer of an engine front face.
std::pair<Vec3, bool> Facing(std::span<const MeshVertex> corners, const Vec3& outward) {
    std::vector<Vec3> points;
    points.reserve(corners.size());
    for (const MeshVertex& v : corners)
        points.push_back(v.position);
    Vec3 n = PolygonNormal(points);
    // A sliver too thin to have a direction of its own (cut cells have some) takes the one
    // it was meant to face.
    if (glm::length(n) < 1e-8f)
        return {math::Normalized(outward), false};
    bool flip = glm::dot(n, outward) < 0;
    return {math::Normalized(flip ? -n : n), flip};
}

} // namespace

uint32_t MeshBuilder::Add(const MeshVertex& v, const Vec3& normal) {
    positions_.push_back(v.position);
    normals_.push_back(normal);
    uvs_.push_back(v.uv);
    colors_.push_back(v.color);
    return uint32_t(positions_.size() - 1);
}

void MeshBuilder::Polygon(std::span<const MeshVertex> corners, const Vec3& outward, int subMesh) {
    auto [normal, flip] = Facing(corners, outward);
    auto base = uint32_t(positions_.size());
    for (const MeshVertex& v : corners)
        Add(v, normal);
    auto n = uint32_t(corners.size());
    std::vector<uint32_t>& out = indices_[size_t(subMesh)];
    for (uint32_t i = 1; i + 1 < n; ++i) {
        uint32_t b = base + i, c = base + i + 1;
        if (flip)
            std::swap(b, c);
        // The first corner last: it is every triangle's provoking vertex, so a flat attribute
        // (where a window's wall starts) is one value over the whole polygon.
        out.insert(out.end(), {b, c, base});
    }
}

void MeshBuilder::PolygonAround(std::span<const MeshVertex> corners, const MeshVertex& centre,
                                const Vec3& outward, int subMesh) {
    auto [normal, flip] = Facing(corners, outward);
    uint32_t middle = Add(centre, normal);
    auto base = uint32_t(positions_.size());
    for (const MeshVertex& v : corners)
        Add(v, normal);
    auto n = uint32_t(corners.size());
    std::vector<uint32_t>& out = indices_[size_t(subMesh)];
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t b = base + i, c = base + (i + 1) % n;
        if (flip)
            std::swap(b, c);
        out.insert(out.end(), {middle, b, c});
    }
}

void MeshBuilder::Quad(const Vec3& origin, const Vec3& right, const Vec3& up,
                       const AtlasRegion& region, const Color& color, int subMesh) {
    QuadPart(origin, right, up, region, {0, 0}, {1, 1}, color, subMesh);
}

void MeshBuilder::QuadPart(const Vec3& origin, const Vec3& right, const Vec3& up,
                           const AtlasRegion& region, Vec2 lo, Vec2 hi, const Color& color,
                           int subMesh) {
    auto shaded = [&](const Vec3& p) { return shade_ ? shade_(p, color) : color; };
    const Vec3 corners[4] = {origin, origin + up, origin + right + up, origin + right};
    const Vec2 local[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    MeshVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i], region.Uv(local[i]), shaded(corners[i])};
    Polygon(v, glm::cross(up, right), subMesh);
}

void MeshBuilder::Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward,
                           const AtlasRegion& region, const Color& color, int subMesh) {
    auto vertex = [&](const Vec3& p) {
        return MeshVertex{p, region.Center(), shade_ ? shade_(p, color) : color};
    };
    const MeshVertex v[3] = {vertex(a), vertex(b), vertex(c)};
    Polygon(v, outward, subMesh);
}

void MeshBuilder::Box(const Vec3& center, const Vec3& size, const AtlasRegion& region,
                      const Color& color, uint8_t faces, const Quat& rotation, int subMesh) {
    Vec3 x = rotation * Vec3(size.x, 0, 0), y = rotation * Vec3(0, size.y, 0),
         z = rotation * Vec3(0, 0, size.z);
    Vec3 lo = center - (x + y + z) * 0.5f; // the corner at -x, -y, -z
    struct Face {
        BoxFace face;
        Vec3 origin, right, up;
    };
    // Each face as seen from outside: u to the viewer's right, v up (+z up on the top face).
    const Face list[] = {
        {kFaceFront, lo, x, y},     {kFaceBack, lo + x + z, -x, y}, {kFaceRight, lo + x, z, y},
        {kFaceLeft, lo + z, -z, y}, {kFaceTop, lo + y, x, z},       {kFaceBottom, lo + z, x, -z},
    };
    for (const Face& f : list)
        if (faces & f.face)
            Quad(f.origin, f.right, f.up, region, color, subMesh);
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetPositions(std::move(positions_));
    mesh->SetNormals(std::move(normals_));
    mesh->SetUvs(std::move(uvs_));
    mesh->SetColors(std::move(colors_));
    mesh->SetSubMeshCount(int(indices_.size()));
    for (size_t i = 0; i < indices_.size(); ++i)
        mesh->SetIndices(std::move(indices_[i]), int(i));
    positions_ = {};
    normals_ = {};
    uvs_ = {};
    colors_ = {};
    indices_.assign(indices_.size(), {});
    return mesh;
}

} // namespace sm
