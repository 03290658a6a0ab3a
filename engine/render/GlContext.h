#pragma once
// A current OpenGL context and the framebuffer that ends up on screen (or in a screenshot).
//
// Two kinds: headless through EGL surfaceless (Mesa; needs no display and no GPU, draws into
// an offscreen framebuffer of the requested size) and a window's context through SDL2. The
// renderer only sees the API flavour (desktop GL 3.3 core or GLES 3.0, which selects the
// shader version header) and the backbuffer it should finish the frame in.

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sm {

class Window;

enum class GlApi { Core33, Gles30 };

/// A framebuffer by GL name (0 = the window's own) and its size in pixels.
struct FramebufferRef {
    uint32_t framebuffer = 0;
    IVec2 size{0};
};

struct HeadlessOptions {
    IVec2 size{1280, 720};
    GlApi api = GlApi::Core33;
};

class GlContext {
public:
    /// Throws std::runtime_error (with EGL's reason) when no context can be made; throws
    /// std::invalid_argument for a size that is not positive.
    static std::unique_ptr<GlContext> CreateHeadless(const HeadlessOptions& options = {});
    /// An OpenGL 3.3 core context for `window`, which must outlive it. Throws
    /// std::runtime_error with SDL's reason on failure.
    static std::unique_ptr<GlContext> CreateForWindow(Window& window);

    virtual ~GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    GlApi Api() const { return api_; }
    /// "#version ..." line plus (for GLES) default precisions; prefix of every shader.
    std::string ShaderHeader() const;
    bool HasExtension(const char* name) const;
    /// GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string RendererName() const;

    virtual void MakeCurrent() = 0;
    /// Where the final image of a frame goes.
    virtual FramebufferRef Backbuffer() const = 0;
    /// Shows the frame (swaps a window; finishes the GL work headless).
    virtual void Present() = 0;
    /// Headless: reallocates the offscreen backbuffer. Window: ignored (the window's size rules).
    virtual void Resize(IVec2 size) = 0;
    /// Waits for the display's refresh when swapping; returns false if the driver refuses.
    virtual bool SetVsync(bool on) = 0;

protected:
    explicit GlContext(GlApi api) : api_(api) {}

private:
    GlApi api_;
};

} // namespace sm
