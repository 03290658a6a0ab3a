#pragma once
// Where a run draws, kept as an engine service so that it outlives scene reloads: the render
// settings and the global shader values (always there, also in runs that draw nothing), the
// shaders materials may name, and, once a GL context is attached, the renderer and the
// painter of the interface.

#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiPainter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sm {

class RenderService {
public:
    RenderService();
    ~RenderService();
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    /// Render scale, HDR and shadows, for the whole application (graphics quality writes
    /// here). The scene's post-processing volume supplies the profile when it draws.
    RenderSettings& Settings() { return settings_; }
    /// Global shader values ("_LightIntensity"), read by every material that does not set
    /// the property itself. The drawing adds the view's own to them each time it draws:
    /// "_CameraPos" (the eye, w = 1) and "_Horizon" (CameraView::HorizonHeight, 0 where the
    /// view sees none).
    PropertySet& Globals() { return globals_; }

    /// A shader materials can name besides the built-in ones (Lit, Unlit, Particle, Sky,
    /// Background). Compiled at once when drawing, else when a context is attached; throws
    /// std::runtime_error with the driver's log when it does not compile.
    void RegisterShader(const std::string& name, ShaderSource source);
    bool KnowsShader(const std::string& name) const;
    /// Every shader name, in order, for messages.
    std::string ShaderList() const;

    /// Draws into `context` from now on (made current here). Throws std::runtime_error when
    /// a shader does not compile on its driver.
    void Attach(std::unique_ptr<GlContext> context);
    bool Drawing() const { return renderer_ != nullptr; }
    GlContext* Context() const { return context_.get(); }
    Renderer* GetRenderer() const { return renderer_.get(); }
    UiPainter* Painter() const { return painter_.get(); }

    /// The picture drawn last, as RGBA8 read back from the context (empty when not drawing).
    Image ReadBack() const;

private:
    RenderSettings settings_;
    PropertySet globals_;
    std::map<std::string, ShaderSource, std::less<>> shaders_;
    // Declared in the order they are made; torn down by hand (the context must be current).
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiPainter> painter_;
};

} // namespace sm
