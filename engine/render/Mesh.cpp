/*
 * Holds mesh data on the CPU and raises the version at each geometry or index change, which is how
 * the GPU copy learns it is stale. Setters do not compare the lists with one another, so
 * attributes can be replaced in any order; Validate() checks the finished combination.
 */
#include "engine/render/Mesh.h"

#include <stdexcept>

namespace sm {

void Mesh::SetPositions(std::vector<Vec3> positions) {
    positions_ = std::move(positions);
    // Reset first, so an empty position list leaves default bounds rather than those of the old
    // vertices.
    bounds_ = {};
    if (!positions_.empty()) {
        // Both corners start at a real vertex, so a mesh far from the origin does not get a box
        // stretched to include zero.
        Vec3 lo = positions_[0], hi = positions_[0];
        for (const Vec3& p : positions_) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        bounds_ = Bounds::FromMinMax(lo, hi);
    }
    Changed();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Changed();
}

void Mesh::SetUvs(std::vector<Vec2> uvs) {
    uvs_ = std::move(uvs);
    Changed();
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Changed();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 1)
        throw std::invalid_argument("mesh '" + name_ + "': needs at least one sub-mesh, got " +
                                    std::to_string(count));
    // Shrinking drops the index lists at the end; the ones that stay keep their contents.
    subMeshes_.resize(size_t(count));
    Changed();
}

void Mesh::SetIndices(std::vector<uint32_t> indices, int subMesh) {
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw std::out_of_range("mesh '" + name_ + "': sub-mesh " + std::to_string(subMesh) +
                                " of " + std::to_string(SubMeshCount()));
    subMeshes_[size_t(subMesh)] = std::move(indices);
    Changed();
}

const std::vector<uint32_t>& Mesh::Indices(int subMesh) const {
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw std::out_of_range("mesh '" + name_ + "': sub-mesh " + std::to_string(subMesh) +
                                " of " + std::to_string(SubMeshCount()));
    return subMeshes_[size_t(subMesh)];
}

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    // Divides per sub-mesh, so leftovers do not add up across lists: two lists of 4 indices count
    // as 2 triangles.
    for (const auto& s : subMeshes_)
        n += s.size() / 3;
    return n;
}

void Mesh::SetIndexFormat(IndexFormat format) {
    indexFormat_ = format;
    Changed();
}

IndexFormat Mesh::ResolvedIndexFormat() const {
    if (indexFormat_ != IndexFormat::Auto)
        return indexFormat_;
    // 65,536 vertices use indices 0 to 65,535, which just fit 16 bits; one more vertex would need
    // index 65,536.
    return VertexCount() <= kMaxVertices16 ? IndexFormat::UInt16 : IndexFormat::UInt32;
}

// Sums the face normals around each vertex, then normalizes. Triangles sharing an index are
// smoothed together, while vertices duplicated at one position keep separate normals, which
// preserves hard edges.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> normals(positions_.size(), Vec3(0));
    for (const auto& indices : subMeshes_) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // May run before Validate(), so triangles with out-of-range indices are skipped here
            // instead of being read.
            if (a >= positions_.size() || b >= positions_.size() || c >= positions_.size())
                continue;
            // Clockwise front faces in a left-handed space: (b - a) x (c - a) faces the viewer.
            Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
            // Left unnormalized on purpose: the cross product's length is twice the triangle's
            // area, so a right triangle with legs of 2 adds length 4 and one with legs of 1 adds
            // length 1.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vec3& n : normals) {
        Vec3 u = math::Normalized(n);
        // A vertex that no triangle uses has a zero sum and no direction; it gets up, the same
        // normal a mesh without normals draws with.
        n = u == Vec3(0) ? math::Up() : u;
    }
    SetNormals(std::move(normals));
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    // Empties each list but keeps the lists themselves, so the sub-mesh count survives and the
    // same sub-mesh indices stay valid.
    for (auto& s : subMeshes_)
        s.clear();
    bounds_ = {};
    Changed();
}

std::string Mesh::Validate() const {
    std::string who = "mesh '" + name_ + "': ";
    size_t n = positions_.size();
    auto badLength = [&](size_t size, const char* what) {
        // Zero length passes because an absent attribute is allowed; the empty string means no
        // problem.
        return size != 0 && size != n ? who + std::to_string(size) + " " + what + " for " +
                                            std::to_string(n) + " positions"
                                      : std::string();
    };
    for (std::string e : {badLength(normals_.size(), "normals"), badLength(uvs_.size(), "uvs"),
                          badLength(colors_.size(), "colours")})
        if (!e.empty())
            return e;
    // Only an explicit UInt16 request can overflow, as Auto switches to 32 bits by itself.
    if (indexFormat_ == IndexFormat::UInt16 && n > kMaxVertices16)
        return who + std::to_string(n) + " vertices do not fit 16-bit indices";
    for (size_t s = 0; s < subMeshes_.size(); ++s) {
        const auto& indices = subMeshes_[s];
        if (indices.size() % 3 != 0)
            return who + "sub-mesh " + std::to_string(s) + " has " +
                   std::to_string(indices.size()) + " indices, not a multiple of 3";
        for (uint32_t i : indices)
            if (i >= n)
                return who + "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) +
                       " of " + std::to_string(n);
    }
    for (const Vec3& p : positions_)
        if (!math::IsFinite(p))
            return who + "has a non-finite position";
    return {};
}

} // namespace sm
