#pragma once
// GPU copies of CPU meshes and textures, kept by the renderer. A cache entry remembers its
// source through a weak_ptr, so a mesh that dies frees its buffers at the next collection,
// and a new mesh that happens to reuse the old one's address is never mistaken for it.

#include "engine/render/Gl.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sm {

/// One vertex as the mesh shaders read it (attribute locations 0..3).
struct GpuVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec4 color;
};

/// Points the bound vertex array's attributes at GpuVertex fields of the bound array buffer.
void SetGpuVertexAttributes();

class GpuMesh {
public:
    struct Range {
        size_t byteOffset = 0;
        GLsizei count = 0;
    };

    /// Re-uploads `mesh` if its version moved on. A mesh that fails Validate() is logged once
    /// per version and left undrawable.
    void Sync(const Mesh& mesh);
    bool Drawable() const { return drawable_; }
    GLuint Vao() const { return vao_.Get(); }
    GLenum IndexType() const { return indexType_; }
    /// Empty range for a sub-mesh the mesh does not have.
    Range SubMesh(int index) const;

private:
    gl::VertexArray vao_;
    gl::Buffer vertices_;
    gl::Buffer indices_;
    GLenum indexType_ = GL_UNSIGNED_SHORT;
    std::vector<Range> ranges_;
    uint64_t version_ = 0;
    bool drawable_ = false;
};

class GpuTexture {
public:
    void Sync(const Texture& texture);
    GLuint Id() const { return texture_.Get(); }

private:
    gl::Texture texture_;
    uint64_t version_ = 0;
};

template <class Cpu, class Gpu> class GpuCache {
public:
    /// The GPU copy of `cpu`, brought up to date.
    Gpu& Get(const std::shared_ptr<const Cpu>& cpu) {
        Entry& e = entries_[cpu.get()];
        if (e.owner.owner_before(cpu) || cpu.owner_before(e.owner))
            e = Entry{cpu, Gpu{}};
        e.gpu.Sync(*cpu);
        return e.gpu;
    }
    /// Frees the copies of sources that no longer exist.
    void Collect() {
        std::erase_if(entries_, [](const auto& kv) { return kv.second.owner.expired(); });
    }
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Cpu> owner;
        Gpu gpu;
    };
    std::unordered_map<const Cpu*, Entry> entries_;
};

} // namespace sm
