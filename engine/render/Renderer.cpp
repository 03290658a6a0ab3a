/*
 * Draws one camera's frame with OpenGL, from choosing visible items to the finished picture in the
 * target. Render filters the visible indices, plans the shadow and scene groups, fills their
 * shared batches, and then draws the shadow map, the environment layers and the scene in that
 * order. With post-processing, HDR or a render scale other than 1, the scene goes to an offscreen
 * target first and is composited into the viewport at the end. The passes share one GL state
 * cache, one set of frame counters and one pass number, all renewed by BeginFrame, so nothing may
 * be drawn before it.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/Batching.h"
#include "engine/render/DrawGroups.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/GpuResources.h"
#include "engine/render/MaterialBinding.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderVariants.h"
#include "engine/render/Shadows.h"

#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sm {

// An item without a mesh gets default Bounds; callers that must leave such items out test for the
// mesh themselves.
Bounds WorldBounds(const DrawItem& item) {
    return item.mesh ? item.mesh->GetBounds().Transformed(item.world) : Bounds{};
}

// The range test has to come before the shift, since shifting a 32-bit value by a negative count
// or by 32 and more is undefined. Layer 5 tests mask bit 0x20.
bool OnCameraLayers(const DrawItem& item, uint32_t cullingMask) {
    return item.mesh && item.material && item.layer >= 0 && item.layer <= 31 &&
           (cullingMask & (1u << item.layer)) != 0;
}

// The cheap layer test goes first and also drops items without a mesh, so the frustum test gets
// real bounds. Indices come out in ascending order.
std::vector<size_t> CullItems(const CameraView& camera, std::span<const DrawItem> items) {
    std::vector<size_t> visible;
    Frustum frustum = camera.GetFrustum();
    for (size_t i = 0; i < items.size(); ++i)
        if (OnCameraLayers(items[i], camera.cullingMask) &&
            frustum.Intersects(WorldBounds(items[i])))
            visible.push_back(i);
    return visible;
}

// A target without pixels gives an empty image and makes no GL calls. Otherwise the target is left
// bound as the current framebuffer.
Image ReadPixels(const FramebufferRef& target) {
    Image image;
    if (target.size.x <= 0 || target.size.y <= 0)
        return image;
    image.width = target.size.x;
    image.height = target.size.y;
    // Widening to size_t before multiplying keeps large sizes from overflowing int. A 3x2 target
    // needs 3 * 2 * 4 = 24 bytes, with no padding between rows.
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

bool SaveScreenshot(const FramebufferRef& target, const std::string& path, std::string* error) {
    return WritePng(path, ReadPixels(target), error);
}

namespace {

// Each side is at least 1, so a very small viewport or render scale still gives a size that can be
// allocated: (0.3, 540.2) becomes (1, 540).
IVec2 Rounded(Vec2 v) {
    return glm::max(IVec2(1), IVec2(glm::round(v)));
}

} // namespace

struct Renderer::Impl {
    // Desktop GL 3.3 can render to half-float colour by itself; other contexts need the extension.
    // The result limits HDR for the life of the renderer.
    explicit Impl(const GlContext& context)
        : floatTargets(context.Api() == GlApi::Core33 ||
                       context.HasExtension("GL_EXT_color_buffer_float")),
          shaders(context.ShaderHeader()),
          depth(shaders.Compile("Depth", {shaders::kMeshVertex, shaders::kDepthFragment, {}}, 0)),
          post(shaders, floatTargets) {}

    // Raising the pass number makes the stamp on every program used last frame out of date, so
    // each gets its camera and light values again on first use.
    void BeginFrame(int batchVertexLimit) {
        stats = {};
        ++pass;
        state.BeginFrame();
        glCullFace(GL_BACK);
        glDepthFunc(GL_LEQUAL);
        meshes.Collect();
        materials.Collect();
        groups.Begin(batchVertexLimit);
    }

    void SetPassUniforms(const ShaderProgram& p, const CameraView& camera, const Environment& env,
                         const std::optional<Mat4>& shadowMatrix) {
        // The values below are the same for the whole frame, so a program that several groups
        // share receives them once.
        if (p.passStamp == pass)
            return;
        p.passStamp = pass;
        p.Set("u_ViewProj", camera.ViewProjection());
        // The light's direction is where it travels, and shaders get the opposite: the way towards
        // the light. A light going straight down, (0, -1, 0), becomes (0, 1, 0).
        p.Set("u_LightDir", -math::Normalized(env.light.direction));
        Color key = env.light.color * env.light.intensity;
        p.Set("u_LightColor", Vec3(key.r, key.g, key.b));
        p.Set("u_AmbientSky", Vec3(env.ambient.sky.r, env.ambient.sky.g, env.ambient.sky.b));
        p.Set("u_AmbientGround",
              Vec3(env.ambient.ground.r, env.ambient.ground.g, env.ambient.ground.b));
        if (shadowMatrix) {
            p.Set("u_ShadowMatrix", *shadowMatrix);
            p.Set("u_ShadowStrength", math::Clamp01(env.light.shadowStrength));
        }
    }

    // Mesh and batch draws of both passes end here, so winding and counters are handled in one
    // place. The caller must already have made the program current, because the uniforms are set
    // on the current program.
    void Submit(const ShaderProgram& p, const Mat4& world, GLuint vao, GLenum indexType,
                GpuMesh::Range range, bool mainPass) {
        glUniformMatrix4fv(p.ModelLocation(), 1, GL_FALSE, &world[0][0]);
        // A negative location means the program has no such uniform, so the matrix need not be
        // computed.
        if (p.NormalMatrixLocation() >= 0) {
            Mat3 normal = NormalMatrix(world);
            glUniformMatrix3fv(p.NormalMatrixLocation(), 1, GL_FALSE, &normal[0][0]);
        }
        // A mirroring matrix turns clockwise triangles anticlockwise on screen.
        state.SetFrontFace(glm::determinant(Mat3(world)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, range.count, indexType,
                       reinterpret_cast<void*>(range.byteOffset));
        ++stats.drawCalls;
        if (mainPass) {
            ++stats.sceneDrawCalls;
            // The range counts indices, three to a triangle: 36 indices add 12 triangles.
            stats.triangles += range.count / 3;
        } else {
            ++stats.shadowDrawCalls;
        }
    }

    // A mesh that cannot be drawn, or an empty sub-mesh range, is skipped without touching the
    // counters.
    void DrawMesh(const ShaderProgram& p, const DrawItem& item, bool mainPass) {
        const GpuMesh& gpu = meshes.Get(item.mesh);
        GpuMesh::Range range = gpu.SubMesh(item.subMesh);
        if (gpu.Drawable() && range.count > 0)
            Submit(p, item.world, gpu.Vao(), gpu.IndexType(), range, mainPass);
    }

    void DrawGroup(const ShaderProgram& p, std::span<const DrawItem> items, const Group& group,
                   bool mainPass) {
        if (!group.Batched()) {
            for (size_t i : group.members)
                DrawMesh(p, items[i], mainPass);
            return;
        }
        // Batched vertices are in world space already.
        Submit(p, Mat4(1), groups.BatchVao(), GL_UNSIGNED_INT, group.range, mainPass);
        ++stats.batches;
        if (mainPass)
            stats.batchedItems += int(group.members.size());
    }

    // Draws a material over the whole view without testing or writing depth, so scene items drawn
    // later cover it wherever they are. If no program is available the layer is skipped.
    void DrawEnvironmentLayer(const Material& material, const CameraView& camera) {
        const ShaderEntry* entry = nullptr;
        ShaderProgram* p = shaders.Program(material.Shader(), VariantFor(material, false), &entry);
        if (!p)
            return;
        state.Use(*p);
        state.ForgetMaterial();
        materials.Apply(state, *p, entry->source, material);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // Gives the part of the picture that has the view's shape, so it fills the view without
        // being stretched. A square picture in a 2:1 view gives (1, 0.5), and a 2:1 picture in a
        // square view gives (0.5, 1). Without a picture both aspects are equal and the scale is
        // (1, 1).
        if (p->Location("u_CoverScale") >= 0) {
            auto picture = material.Properties().GetTexture("_MainTex");
            float pictureAspect =
                picture ? float(picture->Width()) / float(picture->Height()) : camera.Aspect();
            float viewAspect = camera.Aspect();
            p->Set("u_CoverScale", viewAspect > pictureAspect
                                       ? Vec2(1, pictureAspect / viewAspect)
                                       : Vec2(viewAspect / pictureAspect, 1));
        }
        fullscreen.Draw(stats);
        glEnable(GL_DEPTH_TEST);
        // Culling and depth writes were changed directly above, not through the cache, so the next
        // material must not be taken as already set.
        state.ForgetMaterial();
    }

    // Draws the casters' depth from the light and returns the matrix that takes world positions to
    // shadow map coordinates.
    Mat4 DrawShadowMap(const ShadowView& view, std::span<const DrawItem> items,
                       const RenderSettings& settings) {
        IVec2 size(std::clamp(settings.shadowMapSize, 256, 4096));
        // The map is kept between frames and made again when the size setting changes. The first
        // frame also gets here, as a default target has size 0.
        if (shadow.Size() != size)
            shadow = RenderTarget::ShadowDepth(size);
        GlStateCache::Bind(shadow.Ref(), IVec2(0), size);
        // glClear obeys the scissor box and the depth mask, so both must be opened up or parts of
        // the old map would remain.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE); // thin walls and quads must cast from both sides
        glClear(GL_DEPTH_BUFFER_BIT);
        // Pushes the stored depths slightly away from the light, more on steep slopes, so that lit
        // surfaces do not shadow themselves through rounding.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        state.Use(*depth);
        depth->Set("u_ViewProj", view.lightMatrix);
        for (const Group& group : groups.ShadowGroups())
            DrawGroup(*depth, items, group, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The map stays bound on this unit for the scene pass that follows.
        glActiveTexture(GLenum(GL_TEXTURE0 + ShaderProgram::kShadowUnit));
        glBindTexture(GL_TEXTURE_2D, shadow.DepthTexture());
        // Clip space runs from -1 to 1 but texture coordinates and stored depth from 0 to 1. The
        // scale applies first, then the shift: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
        Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        return bias * view.lightMatrix;
    }

    // Binds and clears what the scene is drawn into: its own target when post-processing
    // follows, else the target's viewport. Gives the size it is drawn at.
    IVec2 BeginScene(const FramebufferRef& target, IVec2 origin, IVec2 size, bool offscreen,
                     const RenderSettings& settings, const Color& clear) {
        // A 1920x1080 viewport at scale 0.5 is drawn at 960x540. Drawing straight to the target
        // ignores the scale, which DrawsOffscreen allows just when it is 1.
        IVec2 sceneSize = offscreen ? Rounded(Vec2(size) * settings.renderScale) : size;
        if (offscreen) {
            bool hdr = settings.hdr && floatTargets;
            const RenderTarget& scene =
                post.EnsureScene(sceneSize, hdr ? ColorFormat::Rgba16F : ColorFormat::Rgba8);
            GlStateCache::Bind(scene.Ref(), IVec2(0), sceneSize);
        } else {
            GlStateCache::Bind(target, origin, size);
        }
        // Clearing ignores the viewport but obeys the scissor, which keeps the clear from reaching
        // the rest of a shared target. Depth writes must be on for the depth clear to work.
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return sceneSize;
    }

    void DrawEnvironment(const CameraView& camera, const Environment& env) {
        // The order matters: with no depth test, the background paints over the sky. Empty layers
        // are skipped.
        for (const auto& layer : {env.sky, env.background})
            if (layer)
                DrawEnvironmentLayer(*layer, camera);
    }

    void DrawScene(const CameraView& camera, std::span<const DrawItem> items,
                   const Environment& env, const std::optional<Mat4>& shadowMatrix) {
        glEnable(GL_DEPTH_TEST);
        // Groups are drawn in the order they were queued. Within each, the program has to be
        // current before the pass and material values are set on it.
        for (const Group& group : groups.SceneGroups()) {
            state.Use(*group.program);
            SetPassUniforms(*group.program, camera, env, shadowMatrix);
            materials.Apply(state, *group.program, *group.source, *group.material);
            DrawGroup(*group.program, items, group, true);
        }
        // The last material may have left depth writes off or blending on, so both are put back
        // for whatever draws next.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Members are initialised in this order, not in that of the constructor's list. The depth
    // program and the post-processor are built from floatTargets and shaders, so those two must
    // stay above them.
    bool floatTargets;
    ShaderVariants shaders;
    std::unique_ptr<ShaderProgram> depth;
    PostProcessor post;
    FullscreenTriangle fullscreen;
    GlStateCache state;
    MaterialBinder materials;
    GpuCache<Mesh, GpuMesh> meshes;
    DrawGroups groups;
    RenderTarget shadow;

    uint64_t pass = 0;
    FrameStats stats;
};

Renderer::Renderer(const GlContext& context) : impl_(std::make_unique<Impl>(context)) {}

Renderer::~Renderer() = default;

void Renderer::SetSettings(const RenderSettings& s) {
    // Non-finite values fall back to the defaults; the rest are clamped into range.
    const RenderSettings d;
    // Clamping alone is no protection against NaN, which fails every comparison. A render scale of
    // 5 becomes 2, while NaN or infinity becomes the default 1.
    auto range = [](float v, float fallback, float lo, float hi) {
        return std::isfinite(v) ? math::Clamp(v, lo, hi) : fallback;
    };
    settings_ = s;
    settings_.renderScale = range(s.renderScale, d.renderScale, 0.25f, 2.0f);
    settings_.toneKnee = range(s.toneKnee, d.toneKnee, 0.1f, 0.95f);
    settings_.bloomThreshold = range(s.bloomThreshold, d.bloomThreshold, 0.0f, 1e4f);
    settings_.bloomIntensity = range(s.bloomIntensity, d.bloomIntensity, 0.0f, 1e4f);
    settings_.shadowDistance = range(s.shadowDistance, d.shadowDistance, 1.0f, 1e6f);
    settings_.shadowMapSize = std::clamp(s.shadowMapSize, 256, 4096);
    settings_.batchVertexLimit = std::clamp(s.batchVertexLimit, 0, int(Mesh::kMaxVertices16));
    // The grading was copied along with the other settings, so each value read here is still the
    // requested one.
    ColorGrading& g = settings_.grading;
    g.exposure = range(g.exposure, d.grading.exposure, 0.0f, 100.0f);
    g.saturation = range(g.saturation, d.grading.saturation, 0.0f, 10.0f);
    g.contrast = range(g.contrast, d.grading.contrast, 0.0f, 10.0f);
}

PropertySet& Renderer::Globals() {
    return impl_->materials.Globals();
}

bool Renderer::SupportsHdr() const {
    return impl_->floatTargets;
}

void Renderer::RegisterShader(const std::string& name, ShaderSource source) {
    impl_->shaders.Register(name, std::move(source));
    // The program in use may be the one just replaced, so the cache must not skip the next switch
    // to it.
    impl_->state.ForgetProgram();
}

bool Renderer::HasShader(const std::string& name) const {
    return impl_->shaders.Has(name);
}

FrameStats Renderer::Render(const CameraView& camera, std::span<const DrawItem> items,
                            const Environment& environment, const FramebufferRef& target) {
    std::vector<size_t> visible;
    // Culling needs a valid camera. With an invalid one the list stays empty and the call below
    // logs the reason.
    if (camera.Validate().empty())
        visible = CullItems(camera, items);
    return Render(camera, items, std::move(visible), environment, target);
}

namespace {

// False (and logged) when the frame cannot be drawn at all.
bool CanDraw(const CameraView& camera, const FramebufferRef& target) {
    if (std::string why = camera.Validate(); !why.empty()) {
        log::Error("render: " + why + "; frame not drawn");
        return false;
    }
    if (target.size.x <= 0 || target.size.y <= 0) {
        log::Error("render: the target has no pixels; frame not drawn");
        return false;
    }
    return true;
}

// Shadows need the Rich profile and a light that would visibly cast them; otherwise the whole
// shadow pass is saved.
bool CastsShadows(const RenderSettings& settings, const DirectionalLight& light) {
    return settings.profile == PostProfile::Rich && light.shadows && light.intensity > 0 &&
           light.shadowStrength > 0;
}

// Any one of the three is enough. With all at their defaults the scene is drawn straight into the
// target.
bool DrawsOffscreen(const RenderSettings& settings) {
    return settings.renderScale != 1.0f || settings.hdr || settings.profile != PostProfile::None;
}

} // namespace

FrameStats Renderer::Render(const CameraView& camera, std::span<const DrawItem> items,
                            std::vector<size_t> visible, const Environment& environment,
                            const FramebufferRef& target) {
    // Cleared before the checks, so that a frame that is not drawn leaves LastVisible empty
    // instead of showing the previous frame's items.
    lastVisible_.clear();
    if (!CanDraw(camera, target))
        return {};
    Impl& r = *impl_;
    r.BeginFrame(settings_.batchVertexLimit);
    // The indices may come from the caller, so the bounds test must come before items[i] is read.
    // The frustum is not tested again here.
    std::erase_if(visible, [&](size_t i) {
        return i >= items.size() || !OnCameraLayers(items[i], camera.cullingMask);
    });
    lastVisible_ = std::move(visible);
    r.stats.visibleRenderers = int(lastVisible_.size());

    std::optional<ShadowView> shadowView;
    if (CastsShadows(settings_, environment.light))
        shadowView = FitShadow(camera, items, lastVisible_, environment.light, settings_);
    // Both passes are planned first, so the batches of both go to the GPU in one upload.
    if (shadowView)
        r.groups.GroupShadowCasters(items, *shadowView);
    r.groups.QueueScene(camera, items, lastVisible_, shadowView.has_value(), r.shaders);
    // Must come after both passes are grouped and before the shadow map is drawn, since batched
    // groups of either pass draw from this buffer.
    r.groups.FillBatches(items);
    std::optional<Mat4> shadowMatrix;
    if (shadowView)
        shadowMatrix = r.DrawShadowMap(*shadowView, items, settings_);

    // The origin is just rounded, while the size is also kept to at least one pixel each way.
    IVec2 origin(glm::round(Vec2(camera.viewport.x, camera.viewport.y)));
    IVec2 size = Rounded(Vec2(camera.viewport.width, camera.viewport.height));
    bool offscreen = DrawsOffscreen(settings_);
    r.stats.renderSize =
        r.BeginScene(target, origin, size, offscreen, settings_, environment.clearColor);
    r.DrawEnvironment(camera, environment);
    r.DrawScene(camera, items, environment, shadowMatrix);
    if (offscreen)
        r.post.Composite(r.state, r.fullscreen, r.stats, target, origin, size, settings_);

    // Leaves the caller's framebuffer bound with no scissor or vertex array active, so later
    // drawing or ReadPixels is not affected by this frame.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    return r.stats;
}

} // namespace sm
