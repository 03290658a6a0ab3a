/*
 * Creates the framebuffers that are drawn into away from the window, in two kinds: colour with
 * optional depth and stencil, and depth alone for shadow comparisons. Each factory rejects a bad
 * size, allocates empty storage, attaches it to a new framebuffer and has CheckComplete ask the
 * driver whether the result can be drawn into. CheckComplete looks at whichever framebuffer is
 * bound, so it must run while the new one still is. The new framebuffer stays bound on return, so
 * callers have to bind their own target afterwards.
 */
#include "engine/render/RenderTarget.h"

#include <stdexcept>
#include <string>

namespace sm {

namespace {

void SetSampling(GLenum filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Runs before GL objects are made, so a bad size leaves nothing behind. A size of 0x720 throws
// with "got 0x720" in the message.
void CheckSize(IVec2 size) {
    if (size.x <= 0 || size.y <= 0)
        throw std::invalid_argument("render target size must be positive, got " +
                                    std::to_string(size.x) + "x" + std::to_string(size.y));
}

} // namespace

RenderTarget RenderTarget::Color(IVec2 size, ColorFormat format, bool withDepth) {
    CheckSize(size);
    RenderTarget t;
    t.size_ = size;
    t.format_ = format;
    t.color_ = gl::MakeTexture();
    gl::BindForUpload(t.color_.Get());
    if (format == ColorFormat::Rgba16F)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, size.x, size.y, 0, GL_RGBA, GL_HALF_FLOAT,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    // Just level 0 is allocated. GL's default minifying filter expects mipmaps, and with it the
    // texture would be incomplete and could not be sampled.
    SetSampling(GL_LINEAR);
    t.framebuffer_ = gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer_.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color_.Get(), 0);
    if (withDepth) {
        t.depth_ = gl::MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth_.Get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depth_.Get());
    }
    t.CheckComplete();
    return t;
}

RenderTarget RenderTarget::ShadowDepth(IVec2 size) {
    CheckSize(size);
    RenderTarget t;
    t.size_ = size;
    t.depthTexture_ = gl::MakeTexture();
    gl::BindForUpload(t.depthTexture_.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    SetSampling(GL_LINEAR); // linear + compare mode gives 2x2 hardware PCF
    // Sampling now gives a comparison result instead of a depth: 1 where the reference is less
    // than or equal to the stored depth, 0 where it lies behind it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    t.framebuffer_ = gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer_.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           t.depthTexture_.Get(), 0);
    // There is no colour attachment, so drawing and reading colour are both switched off. Desktop
    // GL 3.3 can otherwise report the framebuffer incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    t.CheckComplete();
    return t;
}

void RenderTarget::CheckComplete() const {
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("offscreen framebuffer " + std::to_string(size_.x) + "x" +
                                 std::to_string(size_.y) + " is incomplete (status " +
                                 std::to_string(status) + ")");
}

} // namespace sm
