#pragma once
// The offscreen scene and what becomes of it: the scene is drawn into a target of its own
// (at the render scale, 8 bit or half float) when the settings ask for any of that, then
// composited into the real target with tone mapping, colour grading and, in the rich
// profile, bloom: the bright parts blurred by a chain of halvings and back up.

#include "engine/render/GlStateCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderVariants.h"

#include <memory>
#include <vector>

namespace sm {

/// One triangle over the whole viewport, made in the vertex stage from gl_VertexID: the sky,
/// the background and every post-processing pass.
class FullscreenTriangle {
public:
    FullscreenTriangle();
    void Draw(FrameStats& stats) const;

private:
    gl::VertexArray emptyVao_;
};

class PostProcessor {
public:
    /// Builds the passes' programs; throws std::runtime_error if one does not compile.
    /// `floatTargets`: half-float targets can be drawn into (bloom is kept in them then).
    PostProcessor(ShaderVariants& shaders, bool floatTargets);

    /// The scene's own target, (re)made at `size` and `format`.
    const RenderTarget& EnsureScene(IVec2 size, ColorFormat format);
    /// Draws the scene target into `target` at `origin` and `size`.
    void Composite(GlStateCache& state, const FullscreenTriangle& fullscreen, FrameStats& stats,
                   const FramebufferRef& target, IVec2 origin, IVec2 size,
                   const RenderSettings& settings);

private:
    // Blurred bright parts of the scene in bloom[0]: a chain of halvings, then back up.
    GLuint Bloom(GlStateCache& state, const FullscreenTriangle& fullscreen, FrameStats& stats,
                 const RenderSettings& settings);

    bool floatTargets_;
    std::unique_ptr<ShaderProgram> prefilter_, down_, up_, composite_;
    RenderTarget scene_;
    std::vector<RenderTarget> bloom_;
};

} // namespace sm
