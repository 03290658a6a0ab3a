#pragma once
// Small items drawn together. A draw call costs the driver far more than moving a few hundred
// vertices into world space on the CPU, and a demolished city is thousands of small pieces
// that share a handful of materials. So the renderer copies small items' vertices, already in
// world space, into one streamed buffer per frame and draws every run of items that share a
// program and material with one call, and the shadow casters with one more.
//
// An item's vertices are moved once per frame however many batches use them (the shadow
// pass and the main pass share them). A mirroring matrix has its triangles' winding turned
// back, so one batch draws mirrored and plain items alike.

#include "engine/render/GpuResources.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace sm {

/// The matrix that carries normals as `world` carries positions.
inline Mat3 NormalMatrix(const Mat4& world) {
    return glm::transpose(glm::inverse(Mat3(world)));
}

/// What a batch needs of one mesh, per sub-mesh: the vertices its triangles use, and those
/// triangles renumbered over them. Kept by the renderer per mesh version, like a GPU copy.
class BatchSource {
public:
    struct Part {
        std::vector<uint32_t> vertices; ///< into the mesh's vertex lists, each once
        std::vector<uint32_t> indices;  ///< into `vertices`
    };

    /// Rebuilds the parts if the mesh's version moved on. A mesh that fails Validate() has
    /// none (it is drawn, or refused, on its own).
    void Sync(const Mesh& mesh);
    /// Nullptr for a sub-mesh the mesh does not have, or one without triangles.
    const Part* Get(int subMesh) const;

private:
    std::vector<Part> parts_;
    uint64_t version_ = 0;
};

/// The frame's batched vertices and indices, and the GPU buffers they stream into.
class BatchBuffer {
public:
    /// Forgets the last frame's contents; `itemCount` items may be appended this frame.
    void Begin(size_t itemCount);
    /// Adds the triangles of item `index` (drawn as `part` of its mesh) to the open batch.
    void Append(size_t index, const DrawItem& item, const BatchSource::Part& part);
    /// Ends the open batch: its range of the index buffer (32-bit indices).
    GpuMesh::Range Close();
    /// Sends the frame's vertices and indices to the GPU; needed before drawing a batch.
    void Upload();
    GLuint Vao() const { return vao_.Get(); }

private:
    std::vector<GpuVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> placed_; ///< per item: its first vertex, or kUnplaced
    size_t open_ = 0;              ///< first index of the open batch
    gl::VertexArray vao_;
    gl::Buffer vertexBuffer_;
    gl::Buffer indexBuffer_;
    size_t vertexCapacity_ = 0; ///< bytes of storage the buffers have
    size_t indexCapacity_ = 0;
};

} // namespace sm
