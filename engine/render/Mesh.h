#pragma once
// A triangle mesh on the CPU: positions, normals, texture coordinates, vertex colours and
// one index list per sub-mesh. Meshes are shared by std::shared_ptr; the renderer uploads a
// mesh the first time it draws it and again whenever Version() has moved on, so a mesh can
// be changed at run time.
//
// Front faces wind clockwise as seen by the viewer (the left-handed convention), and
// RecalculateNormals() makes their normals point towards that viewer.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

enum class IndexFormat {
    Auto,   ///< 16-bit while every index fits (at most 65,536 vertices), else 32-bit
    UInt16, ///< an error (Validate) when the mesh has more than 65,536 vertices
    UInt32,
};

class Mesh {
public:
    static constexpr size_t kMaxVertices16 = 65536;

    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Also recomputes the bounds.
    void SetPositions(std::vector<Vec3> positions);
    /// Empty, or one per position (checked by Validate). Missing normals draw as +y.
    void SetNormals(std::vector<Vec3> normals);
    /// Empty, or one per position. Missing texture coordinates draw as (0, 0).
    void SetUvs(std::vector<Vec2> uvs);
    /// Empty, or one per position. Missing colours draw white.
    void SetColors(std::vector<Color> colors);

    const std::vector<Vec3>& Positions() const { return positions_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Vec2>& Uvs() const { return uvs_; }
    const std::vector<Color>& Colors() const { return colors_; }
    size_t VertexCount() const { return positions_.size(); }

    /// Resizes the list of sub-meshes (at least one); new ones are empty.
    void SetSubMeshCount(int count);
    int SubMeshCount() const { return int(subMeshes_.size()); }
    /// Triangle list for one sub-mesh; throws std::out_of_range for a bad sub-mesh index.
    void SetIndices(std::vector<uint32_t> indices, int subMesh = 0);
    const std::vector<uint32_t>& Indices(int subMesh = 0) const;
    size_t TriangleCount(int subMesh) const { return Indices(subMesh).size() / 3; }
    size_t TriangleCount() const;

    void SetIndexFormat(IndexFormat format);
    IndexFormat RequestedIndexFormat() const { return indexFormat_; }
    /// UInt16 or UInt32: what the GPU copy uses.
    IndexFormat ResolvedIndexFormat() const;

    /// Box around all positions, in the mesh's own space.
    const Bounds& GetBounds() const { return bounds_; }
    /// Smooth normals from the triangles (area weighted), front faces as described above.
    void RecalculateNormals();
    /// Removes all vertices and indices (keeps name, format and the dynamic hint).
    void Clear();

    /// Hint that the mesh changes nearly every frame (particles, trails): the GPU copy is
    /// streamed rather than kept.
    void SetDynamic(bool dynamic) { dynamic_ = dynamic; }
    bool IsDynamic() const { return dynamic_; }

    /// Goes up at every change; the GPU copy is refreshed when it differs.
    uint64_t Version() const { return version_; }

    /// Empty when the mesh can be drawn; otherwise the first problem found (attribute list
    /// lengths, indices out of range, triangle lists not a multiple of 3, 16-bit overflow,
    /// non-finite positions).
    std::string Validate() const;

private:
    void Changed() { ++version_; }

    std::string name_;
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> subMeshes_{1};
    IndexFormat indexFormat_ = IndexFormat::Auto;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t version_ = 1;
};

} // namespace sm
