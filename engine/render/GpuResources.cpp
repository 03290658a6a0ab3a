/*
 * Keeps GPU copies of meshes and textures in step with their CPU originals. Each Sync compares
 * version numbers and returns at once when nothing changed; otherwise it uploads the whole content
 * again into the same GL objects, which are made on first need. A mesh's vertex streams are merged
 * into one interleaved buffer, and its submeshes' indices are packed one after another into a
 * second, with a range recorded for each.
 */
#include "engine/render/GpuResources.h"

#include "engine/core/Log.h"

#include <cstring>

namespace sm {

namespace {

// Empty optional streams get defaults (normal up, uv zero, white). A stream that is present is
// read at every vertex index, so it must be as long as the positions.
std::vector<GpuVertex> Interleave(const Mesh& mesh) {
    std::vector<GpuVertex> out(mesh.VertexCount());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].position = mesh.Positions()[i];
        out[i].normal = mesh.Normals().empty() ? math::Up() : mesh.Normals()[i];
        out[i].uv = mesh.Uvs().empty() ? Vec2(0) : mesh.Uvs()[i];
        out[i].color = mesh.Colors().empty() ? Vec4(1) : mesh.Colors()[i].ToVec4();
    }
    return out;
}

template <class Index>
std::vector<uint8_t> PackIndices(const Mesh& mesh, std::vector<GpuMesh::Range>& ranges) {
    std::vector<uint8_t> bytes;
    ranges.clear();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& src = mesh.Indices(s);
        // The range starts at a byte offset, not an index count: with 16-bit indices, submeshes of
        // 3 and 6 indices get ranges {0, 3} and {6, 6}.
        ranges.push_back({bytes.size(), GLsizei(src.size())});
        size_t at = bytes.size();
        bytes.resize(at + src.size() * sizeof(Index));
        for (size_t i = 0; i < src.size(); ++i) {
            auto v = Index(src[i]);
            std::memcpy(&bytes[at + i * sizeof(Index)], &v, sizeof v);
        }
    }
    return bytes;
}

} // namespace

// Reads the vertex array and GL_ARRAY_BUFFER bound at the time of the call, so both must be bound
// first. Locations 0 to 3 are position, normal, uv and colour, which shaders have to match.
void SetGpuVertexAttributes() {
    auto stride = GLsizei(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

void GpuMesh::Sync(const Mesh& mesh) {
    if (version_ == mesh.Version())
        return;
    // Noted before validation, so a broken mesh is logged once per version and not at every call.
    version_ = mesh.Version();
    if (std::string problem = mesh.Validate(); !problem.empty()) {
        log::Error(problem + "; not drawn");
        drawable_ = false;
        return;
    }
    if (!vao_) {
        vao_ = gl::MakeVertexArray();
        vertices_ = gl::MakeBuffer();
        indices_ = gl::MakeBuffer();
        glBindVertexArray(vao_.Get());
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.Get());
        SetGpuVertexAttributes();
        // The vertex array remembers its index buffer, so this binding is made once.
        // GL_ARRAY_BUFFER is not part of that state, which is why the other branch binds the
        // vertex buffer again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.Get());
    } else {
        glBindVertexArray(vao_.Get());
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.Get());
    }
    bool wide = mesh.ResolvedIndexFormat() == IndexFormat::UInt32;
    indexType_ = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // Packing also refills ranges_, whose byte offsets depend on the index width chosen here.
    std::vector<uint8_t> indexBytes =
        wide ? PackIndices<uint32_t>(mesh, ranges_) : PackIndices<uint16_t>(mesh, ranges_);
    std::vector<GpuVertex> vertices = Interleave(mesh);
    // Streamed meshes get fresh storage each time, so the driver never waits on a draw that
    // still reads the old contents.
    GLenum usage = mesh.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                 usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes.size()), indexBytes.data(), usage);
    // Unbinding keeps a later index buffer binding elsewhere from being recorded in this vertex
    // array.
    glBindVertexArray(0);
    drawable_ = true;
}

GpuMesh::Range GpuMesh::SubMesh(int index) const {
    // An index outside the recorded submeshes yields a default Range instead of reading past the
    // vector.
    if (index < 0 || size_t(index) >= ranges_.size())
        return {};
    return ranges_[size_t(index)];
}

void GpuTexture::Sync(const Texture& texture) {
    if (version_ == texture.Version())
        return;
    version_ = texture.Version();
    if (!texture_)
        texture_ = gl::MakeTexture();
    gl::BindForUpload(texture_.Get());
    // Rows are read without padding between them. The setting stays in the context for later
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.Pixels().data());
    bool linear = texture.Filter() == TextureFilter::Linear;
    // Built from level 0, so it has to follow the upload. The mipmapped filter below needs the
    // full chain, or the texture would be incomplete; GL_NEAREST reads level 0 alone and does
    // without.
    if (linear)
        glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    GLint wrap = texture.Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace sm
