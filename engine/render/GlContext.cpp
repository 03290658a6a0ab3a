/*
 * Creates the OpenGL context that rendering draws through, in one of two forms behind a common
 * interface. A headless one comes from surfaceless EGL and ends its frames in an offscreen target
 * it owns; a window's one comes from SDL and ends them in framebuffer 0. Both constructors make
 * the new context current before going on, because allocating the target and setting the swap
 * interval act on the current context. EGL or SDL calls that fail during creation surface as
 * exceptions with the library's own error text.
 */
#include "engine/render/GlContext.h"

#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <epoxy/egl.h>
#endif

#include <cstring>
#include <stdexcept>

namespace sm {

std::string GlContext::ShaderHeader() const {
    if (api_ == GlApi::Core33)
        return "#version 330 core\n";
    // GLSL ES has no default float precision in fragment shaders and none for sampler2DShadow in
    // any stage, so unqualified uses would not compile without these lines. The version directive
    // has to come before everything else in a shader, hence a prefix.
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
}

bool GlContext::HasExtension(const char* name) const {
#ifdef __EMSCRIPTEN__
    // WebGL names its extensions without the "GL_" and offers them only once enabled.
    const char* bare = std::strncmp(name, "GL_", 3) == 0 ? name + 3 : name;
    // Asking also switches the extension on, so this query changes the current context.
    // "GL_EXT_color_buffer_float" is passed on as "EXT_color_buffer_float"; a name without the
    // prefix goes through unchanged.
    return emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), bare);
#else
    return epoxy_has_gl_extension(name);
#endif
}

std::string GlContext::RendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    // glGetString returns null on failure, and a std::string must not be built from a null
    // pointer.
    return name ? reinterpret_cast<const char*>(name) : "";
}

namespace {

#ifndef __EMSCRIPTEN__
// Reading the EGL error also resets it, so call this once, directly after the call that failed.
std::string EglErrorText() {
    // Even eight hex digits fit: 10 + 2 + 8 characters and the terminator take 21 of the 32 bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "EGL error 0x%04x", static_cast<unsigned>(eglGetError()));
    return buf;
}

// Owns one EGL context. The display stays initialised: EGL shares one display between all
// its users in the process, and eglTerminate would pull it from under any other live context.
struct EglContextOwner {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    EglContextOwner() = default;
    EglContextOwner(const EglContextOwner&) = delete;
    EglContextOwner& operator=(const EglContextOwner&) = delete;
    ~EglContextOwner() {
        // Still empty if construction threw before a context was made; then there is nothing to
        // release.
        if (context == EGL_NO_CONTEXT)
            return;
        // EGL only marks a context for deletion while it is current, so it is released first to be
        // destroyed at once.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
};

EGLContext CreateEglContext(EGLDisplay display, GlApi api) {
    bool desktop = api == GlApi::Core33;
    // The bound API is per-thread state that eglCreateContext reads, so it must be set before the
    // context is made.
    if (!eglBindAPI(desktop ? EGL_OPENGL_API : EGL_OPENGL_ES_API))
        throw std::runtime_error("EGL cannot bind the requested API: " + EglErrorText());
    const EGLint coreAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                  EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                EGL_NONE};
    // No config is chosen because nothing is drawn to an EGL surface; the colour buffer is a
    // framebuffer object instead.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                          desktop ? coreAttribs : esAttribs);
    if (context == EGL_NO_CONTEXT)
        throw std::runtime_error(std::string("cannot create a headless ") +
                                 (desktop ? "OpenGL 3.3 core" : "OpenGL ES 3.0") +
                                 " context: " + EglErrorText());
    return context;
}

// EGL surfaceless: the context has no window system framebuffer, so the frame ends in an
// offscreen target that screenshots read back.
class EglSurfacelessContext final : public GlContext {
public:
    explicit EglSurfacelessContext(const HeadlessOptions& options) : GlContext(options.api) {
        // Resize silently ignores such sizes, so without this check the context would come up with
        // no backbuffer.
        if (options.size.x <= 0 || options.size.y <= 0)
            throw std::invalid_argument("headless context size must be positive");
        // Client extensions are queried without a display, since they decide whether the
        // surfaceless display can be asked for at all.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") ||
            !std::strstr(clientExtensions, "EGL_EXT_platform_base"))
            throw std::runtime_error("EGL has no EGL_MESA_platform_surfaceless (Mesa's EGL is "
                                     "needed for headless drawing)");
        // The EXT entry point: libepoxy only offers the EGL 1.5 core one once a display of
        // version 1.5 exists, which is what this call is about to make.
        egl_.display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (egl_.display == EGL_NO_DISPLAY || !eglInitialize(egl_.display, nullptr, nullptr))
            throw std::runtime_error("cannot open the surfaceless EGL display: " + EglErrorText());
        // Held by the owner member before the next steps: if MakeCurrent or Resize throws, this
        // class's destructor does not run, but the member's does and destroys the context.
        egl_.context = CreateEglContext(egl_.display, options.api);
        MakeCurrent();
        Resize(options.size);
    }

    ~EglSurfacelessContext() override {
        // The backbuffer's GL objects go while their context is still current.
        eglMakeCurrent(egl_.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_.context);
        backbuffer_ = RenderTarget();
    }

    void MakeCurrent() override {
        if (!eglMakeCurrent(egl_.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_.context))
            throw std::runtime_error("cannot make the headless context current: " + EglErrorText());
    }

    FramebufferRef Backbuffer() const override { return backbuffer_.Ref(); }

    // There is nothing to swap, so the frame ends by waiting until GL has completed every command
    // given so far.
    void Present() override { glFinish(); }

    void Resize(IVec2 size) override {
        // An unchanged size keeps the target and its picture. A changed one allocates a new
        // target, so the old picture is lost and a FramebufferRef taken earlier no longer
        // describes the backbuffer.
        if (size.x <= 0 || size.y <= 0 || size == backbuffer_.Size())
            return;
        backbuffer_ = RenderTarget::Color(size, ColorFormat::Rgba8, true);
    }

    bool SetVsync(bool) override { return true; }

private:
    EglContextOwner egl_;
    RenderTarget backbuffer_;
};
#endif

// A browser's canvas offers WebGL 2, which is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
constexpr GlApi kWindowApi = GlApi::Gles30;
#else
constexpr GlApi kWindowApi = GlApi::Core33;
#endif

class SdlGlContext final : public GlContext {
public:
    explicit SdlGlContext(Window& window) : GlContext(kWindowApi), window_(window) {
        context_.reset(SDL_GL_CreateContext(window.Native()));
        if (!context_)
            throw std::runtime_error(
                std::string("cannot create an ") +
                (kWindowApi == GlApi::Core33 ? "OpenGL 3.3 core" : "OpenGL ES 3.0") +
                " context: " + SDL_GetError());
        // SDL applies the swap interval to the current context, so this comes before SetVsync. The
        // result of SetVsync is not checked here: a driver that refuses does not stop creation.
        MakeCurrent();
        SetVsync(window.WantsVsync());
    }

    void MakeCurrent() override {
        if (SDL_GL_MakeCurrent(window_.Native(), context_.get()) != 0)
            throw std::runtime_error(std::string("cannot make the window's context current: ") +
                                     SDL_GetError());
    }

    // The size is asked of the window on each call, which is how a resized window takes effect
    // although Resize does nothing.
    FramebufferRef Backbuffer() const override { return {0, window_.DrawableSize()}; }

    void Present() override { SDL_GL_SwapWindow(window_.Native()); }

    void Resize(IVec2) override {}

    bool SetVsync(bool on) override { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

private:
    Window& window_;
    // SDL's context type is a plain pointer, so unique_ptr can own it with SDL's delete function,
    // which it does not call for null.
    std::unique_ptr<void, decltype(&SDL_GL_DeleteContext)> context_{nullptr, &SDL_GL_DeleteContext};
};

} // namespace

std::unique_ptr<GlContext> GlContext::CreateHeadless(const HeadlessOptions& options) {
#ifdef __EMSCRIPTEN__
    (void)options;
    throw std::runtime_error("a browser draws only into its canvas (no EGL surfaceless)");
#else
    return std::make_unique<EglSurfacelessContext>(options);
#endif
}

std::unique_ptr<GlContext> GlContext::CreateForWindow(Window& window) {
    return std::make_unique<SdlGlContext>(window);
}

} // namespace sm
