#pragma once
// Draws the interface's draw list (engine/ui/DrawList.h) over a finished frame: one upload of
// the vertices and indices, then one draw per batch with its texture and clip rectangle.
// Sprites are premultiplied; vertex colours are straight and multiplied in as (rgb * a, a).
//
// Must be destroyed while its GlContext is alive and current.

#include "engine/render/GlContext.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ShaderProgram.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace sm {

/// The GPU copy of a sprite (RGBA8, premultiplied, linear filtering, clamped edges).
class GpuSprite {
public:
    void Sync(const Sprite& sprite);
    GLuint Id() const { return texture_.Get(); }

private:
    gl::Texture texture_;
    uint64_t version_ = 0;
};

class UiPainter {
public:
    /// `context` must be current. Throws std::runtime_error if the shader does not compile.
    explicit UiPainter(const GlContext& context);

    /// Draws `list` over what `target` holds, its screen stretched over the target when
    /// their sizes differ. Returns the draw calls made.
    int Draw(const UiDrawList& list, const FramebufferRef& target);

private:
    ShaderProgram program_;
    gl::VertexArray vao_;
    gl::Buffer vertices_;
    gl::Buffer indices_;
    GpuCache<Sprite, GpuSprite> sprites_;
};

} // namespace sm
