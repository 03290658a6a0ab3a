#pragma once
// Where things are in engine/render. The low layer (plain values and GL, no scenes): this
// renderer and its frame in Renderer.cpp, whose parts each have a file: ShaderVariants (the
// shaders materials name, built per variant), GlStateCache (program, material and winding
// set only when they change), MaterialBinding (a material's values onto its program),
// Shadows (fitting the key light's view), DrawGroups (queueing, sorting and grouping items
// into calls), Batching (small items' vertices moved into one buffer), PostProcessing (the
// offscreen scene, bloom and compositing). Beside it: GlContext and Window (where frames go),
// GpuResources and RenderTarget (GPU copies and offscreen targets), Mesh, Material, Texture,
// ShaderSources, Particles and Strips. The scene layer: RenderSystem (a scene's drawing, its
// frame order), the components (Camera, MeshRenderer, Lighting, Effects), RenderResources
// (resources by generator) and UiPainter (the interface).
//
// Draws one camera's frame from a flat list of draw items: sky and background first, then
// opaque items (grouped by shader and material, front to back), then transparent ones (back
// to front). Items are culled against the camera's frustum and layer mask. Render settings
// choose the resolution scale, HDR, the post-processing profile, shadows and batching (small
// items that share shader and material drawn with one call; see Batching.h).
//
// The renderer owns GPU copies of the meshes and textures it draws; it must be destroyed
// while its GlContext is alive and current.

#include "engine/render/CameraView.h"
#include "engine/render/GlContext.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderSources.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sm {

struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    int subMesh = 0;
    std::shared_ptr<const Material> material;
    Mat4 world{1};
    int layer = 0; ///< 0..31, tested against CameraView::cullingMask
    bool castShadows = true;
};

struct DirectionalLight {
    Vec3 direction = glm::normalize(Vec3(0.55f, -0.7f, 0.45f)); ///< where the light travels
    Color color{1.0f, 0.9f, 0.75f};
    float intensity = 0.75f;
    bool shadows = true;
    float shadowStrength = 0.65f; ///< 0 = no darkening, 1 = key light fully blocked
};

struct AmbientLight {
    Color sky{0.42f, 0.48f, 0.6f};
    Color ground{0.26f, 0.24f, 0.23f};
};

struct Environment {
    DirectionalLight light;
    AmbientLight ambient;
    std::shared_ptr<const Material> sky;        ///< "Sky" gradient, drawn first (optional)
    std::shared_ptr<const Material> background; ///< "Background" picture after it (optional)
    Color clearColor{0.2f, 0.22f, 0.26f};       ///< seen where no sky is drawn
};

enum class PostProfile {
    None,
    Light, ///< tone mapping
    Rich,  ///< bloom, tone mapping, colour grading; directional shadows
};

struct ColorGrading {
    float exposure = 1.0f;
    float saturation = 1.08f;
    float contrast = 1.04f;
    Color tint{1.0f, 1.0f, 1.0f};
};

struct RenderSettings {
    float renderScale = 1.0f; ///< offscreen resolution / target resolution, 0.25..2
    bool hdr = false;         ///< half-float offscreen colour
    PostProfile profile = PostProfile::None;
    float toneKnee = 0.8f; ///< tone curve is the identity below this value (0.1..0.95)
    float bloomThreshold = 1.0f;
    float bloomIntensity = 1.5f;
    ColorGrading grading;
    int shadowMapSize = 1024;
    float shadowDistance = 120.0f; ///< world units from the camera that receive shadows
    /// Items whose sub-mesh uses at most this many vertices are moved into world space on the
    /// CPU and drawn in batches: one call per run of items that share shader and material
    /// (and one for the shadow casters). 0 draws every item on its own.
    int batchVertexLimit = 300;
};

struct FrameStats {
    int drawCalls = 0;        ///< every draw call of the frame (shadow, sky, scene, post)
    int sceneDrawCalls = 0;   ///< draw calls of the items in the main pass
    int shadowDrawCalls = 0;  ///< draw calls of shadow casters into the shadow map
    int batches = 0;          ///< draw calls among those that drew a batch (both passes)
    int batchedItems = 0;     ///< items of the main pass drawn inside batches
    int triangles = 0;        ///< triangles of the scene items drawn in the main pass
    int visibleRenderers = 0; ///< items that passed culling
    IVec2 renderSize{0};      ///< size the scene was drawn at before upscaling
};

/// Indices of the items the camera sees (layer mask and frustum), in list order. Items
/// without a mesh or material are never visible.
std::vector<size_t> CullItems(const CameraView& camera, std::span<const DrawItem> items);

/// Complete enough to draw (mesh and material), on a layer the mask draws.
bool OnCameraLayers(const DrawItem& item, uint32_t cullingMask);

/// World-space bounds of an item (its mesh bounds moved by its matrix).
Bounds WorldBounds(const DrawItem& item);

/// Reads the framebuffer back as RGBA8, bottom row first.
Image ReadPixels(const FramebufferRef& target);
/// Reads the framebuffer back and writes it as a PNG; false (reason in `error`) on failure.
bool SaveScreenshot(const FramebufferRef& target, const std::string& path,
                    std::string* error = nullptr);

class Renderer {
public:
    /// `context` must be current. Throws std::runtime_error if a built-in shader does not
    /// compile on this driver.
    explicit Renderer(const GlContext& context);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Values outside their ranges are clamped into them.
    void SetSettings(const RenderSettings& settings);
    const RenderSettings& Settings() const { return settings_; }
    /// True when HDR targets can be drawn into on this driver (else HDR falls back to 8 bit).
    bool SupportsHdr() const;

    /// Global shader values, used by every material that does not set the property itself.
    PropertySet& Globals();

    /// Adds or replaces a shader that materials can name. Throws std::runtime_error with the
    /// driver's log if it does not compile.
    void RegisterShader(const std::string& name, ShaderSource source);
    bool HasShader(const std::string& name) const;

    /// Draws the frame into `target` inside the camera's viewport. An invalid camera draws
    /// nothing (and logs why).
    FrameStats Render(const CameraView& camera, std::span<const DrawItem> items,
                      const Environment& environment, const FramebufferRef& target);
    /// The same with the items the camera sees already known (indices into `items`, as
    /// CullItems gives them; a caller that keeps bounds of its own culls once for both
    /// visibility and drawing). Every item may still cast a shadow into the view.
    FrameStats Render(const CameraView& camera, std::span<const DrawItem> items,
                      std::vector<size_t> visible, const Environment& environment,
                      const FramebufferRef& target);
    /// Indices of the items the last Render drew (as CullItems gave them).
    const std::vector<size_t>& LastVisible() const { return lastVisible_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderSettings settings_;
    std::vector<size_t> lastVisible_;
};

} // namespace sm
