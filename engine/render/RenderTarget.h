#pragma once
// An offscreen framebuffer: a colour texture (8-bit or half float) with an optional depth
// buffer, or a depth-only texture for the shadow map.

#include "engine/core/Math.h"
#include "engine/render/Gl.h"
#include "engine/render/GlContext.h"

namespace sm {

enum class ColorFormat { Rgba8, Rgba16F };

class RenderTarget {
public:
    RenderTarget() = default;
    /// Throws std::runtime_error if the driver reports the framebuffer incomplete.
    static RenderTarget Color(IVec2 size, ColorFormat format, bool withDepth);
    /// A depth texture set up for shadow comparisons (sampler2DShadow).
    static RenderTarget ShadowDepth(IVec2 size);

    FramebufferRef Ref() const { return {framebuffer_.Get(), size_}; }
    IVec2 Size() const { return size_; }
    ColorFormat Format() const { return format_; }
    GLuint ColorTexture() const { return color_.Get(); }
    GLuint DepthTexture() const { return depthTexture_.Get(); }
    explicit operator bool() const { return bool(framebuffer_); }

private:
    void CheckComplete() const;

    IVec2 size_{0};
    ColorFormat format_ = ColorFormat::Rgba8;
    gl::Framebuffer framebuffer_;
    gl::Texture color_;
    gl::Texture depthTexture_;
    gl::Renderbuffer depth_;
};

} // namespace sm
