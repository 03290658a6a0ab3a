/*
 * Merges draws into one shared vertex buffer and one index buffer. A mesh's submeshes are first
 * reduced to the vertices they use; each draw item's vertices are then moved into world space on
 * the CPU and its triangles appended. The calls run Begin, then Append for a batch's items and
 * Close at its end, repeated per batch, then Upload, which sends everything gathered since Begin.
 */
#include "engine/render/Batching.h"

#include <limits>

namespace sm {

namespace {

constexpr uint32_t kUnplaced = std::numeric_limits<uint32_t>::max();

// The vertices of `part` as the mesh vertex stage would place them: model matrix, then
// the normal matrix.
void Place(const DrawItem& item, const BatchSource::Part& part, GpuVertex* out) {
    const Mesh& mesh = *item.mesh;
    const Mat4& world = item.world;
    Mat3 normalMatrix = NormalMatrix(world);
    const Vec3* positions = mesh.Positions().data();
    const Vec3* normals = mesh.Normals().empty() ? nullptr : mesh.Normals().data();
    const Vec2* uvs = mesh.Uvs().empty() ? nullptr : mesh.Uvs().data();
    const Color* colors = mesh.Colors().empty() ? nullptr : mesh.Colors().data();
    for (uint32_t v : part.vertices) {
        out->position = Vec3(world * Vec4(positions[v], 1.0f));
        out->normal = normalMatrix * (normals ? normals[v] : math::Up());
        out->uv = uvs ? uvs[v] : Vec2(0);
        out->color = colors ? colors[v].ToVec4() : Vec4(1);
        ++out;
    }
}

} // namespace

void BatchSource::Sync(const Mesh& mesh) {
    if (version_ == mesh.Version())
        return;
    version_ = mesh.Version();
    parts_.clear();
    // The version is already recorded, so a mesh that fails stays without parts, and is not
    // checked again, until its version changes.
    if (!mesh.Validate().empty())
        return;
    std::vector<uint32_t> local(mesh.VertexCount(), kUnplaced);
    parts_.resize(size_t(mesh.SubMeshCount()));
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        Part& part = parts_[size_t(s)];
        const std::vector<uint32_t>& indices = mesh.Indices(s);
        part.indices.reserve(indices.size());
        for (uint32_t v : indices) {
            // A vertex gets its local number at first use: indices 7, 9, 7, 4 give vertices 7, 9,
            // 4 and local indices 0, 1, 0, 2.
            if (local[v] == kUnplaced) {
                local[v] = uint32_t(part.vertices.size());
                part.vertices.push_back(v);
            }
            part.indices.push_back(local[v]);
        }
        // Each submesh numbers from 0 again; resetting just the entries it used avoids clearing
        // the whole table.
        for (uint32_t v : part.vertices)
            local[v] = kUnplaced;
    }
}

const BatchSource::Part* BatchSource::Get(int subMesh) const {
    if (subMesh < 0 || size_t(subMesh) >= parts_.size() || parts_[size_t(subMesh)].indices.empty())
        return nullptr;
    return &parts_[size_t(subMesh)];
}

void BatchBuffer::Begin(size_t itemCount) {
    vertices_.clear();
    indices_.clear();
    placed_.assign(itemCount, kUnplaced);
    open_ = 0;
}

void BatchBuffer::Append(size_t index, const DrawItem& item, const BatchSource::Part& part) {
    // An item appended again under the same index reuses its placed vertices and adds only
    // indices, so that index must keep the same item and part until the next Begin.
    uint32_t& first = placed_[index];
    if (first == kUnplaced) {
        first = uint32_t(vertices_.size());
        vertices_.resize(vertices_.size() + part.vertices.size());
        Place(item, part, vertices_.data() + first);
    }
    // Under a mirroring matrix the triangles would wind the other way round on screen.
    bool mirrored = glm::determinant(Mat3(item.world)) < 0;
    // Mirrored corners a, b, c are written as a, c, b.
    size_t second = mirrored ? 2 : 1, third = mirrored ? 1 : 2;
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        indices_.push_back(first + part.indices[t]);
        indices_.push_back(first + part.indices[t + second]);
        indices_.push_back(first + part.indices[t + third]);
    }
}

GpuMesh::Range BatchBuffer::Close() {
    // The offset is in bytes, the count in indices: with open_ at 6 and 15 indices, the range is
    // 24 and 9.
    GpuMesh::Range range{open_ * sizeof(uint32_t), GLsizei(indices_.size() - open_)};
    open_ = indices_.size();
    return range;
}

namespace {

// Writes `bytes` into the buffer bound at `target`, growing its storage (to twice what is
// needed) only when it is too small: fresh storage every frame costs the driver an
// allocation and page faults for megabytes a frame.
void Stream(GLenum target, const void* data, size_t bytes, size_t& capacity) {
    if (bytes > capacity) {
        capacity = bytes * 2;
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

} // namespace

void BatchBuffer::Upload() {
    if (indices_.empty())
        return;
    if (!vao_) {
        vao_ = gl::MakeVertexArray();
        vertexBuffer_ = gl::MakeBuffer();
        indexBuffer_ = gl::MakeBuffer();
        glBindVertexArray(vao_.Get());
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Get());
        SetGpuVertexAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.Get());
    } else {
        // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, which
        // Stream needs and which is therefore bound again.
        glBindVertexArray(vao_.Get());
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Get());
    }
    Stream(GL_ARRAY_BUFFER, vertices_.data(), vertices_.size() * sizeof(GpuVertex),
           vertexCapacity_);
    Stream(GL_ELEMENT_ARRAY_BUFFER, indices_.data(), indices_.size() * sizeof(uint32_t),
           indexCapacity_);
    glBindVertexArray(0);
}

} // namespace sm
