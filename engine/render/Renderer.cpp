#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/Batching.h"
#include "engine/render/GpuResources.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shadows.h"

#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace sm {

Bounds WorldBounds(const DrawItem& item) {
    return item.mesh ? item.mesh->GetBounds().Transformed(item.world) : Bounds{};
}

namespace {

// Complete enough to draw, on a layer the camera draws.
bool OnCameraLayers(const DrawItem& item, uint32_t cullingMask) {
    return item.mesh && item.material && item.layer >= 0 && item.layer <= 31 &&
           (cullingMask & (1u << item.layer)) != 0;
}

} // namespace

std::vector<size_t> CullItems(const CameraView& camera, std::span<const DrawItem> items) {
    std::vector<size_t> visible;
    Frustum frustum = camera.GetFrustum();
    for (size_t i = 0; i < items.size(); ++i)
        if (OnCameraLayers(items[i], camera.cullingMask) &&
            frustum.Intersects(WorldBounds(items[i])))
            visible.push_back(i);
    return visible;
}

Image ReadPixels(const FramebufferRef& target) {
    Image image;
    if (target.size.x <= 0 || target.size.y <= 0)
        return image;
    image.width = target.size.x;
    image.height = target.size.y;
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

// Program variants by bit: shadows, texture.
constexpr unsigned kShadowed = 1, kTextured = 2, kVariants = 4;

std::string VariantDefines(unsigned variant) {
    std::string defines;
    if (variant & kShadowed)
        defines += "#define SM_SHADOWS 1\n";
    if (variant & kTextured)
        defines += "#define SM_TEXTURED 1\n";
    return defines;
}

unsigned VariantFor(const Material& material, bool shadows) {
    bool textured = material.Properties().GetTexture("_MainTex") != nullptr;
    return (shadows ? kShadowed : 0) | (textured ? kTextured : 0);
}

constexpr int kMaxBloomLevels = 3;
constexpr float kBloomScatter = 0.75f; // share of the wider levels in each narrower one

IVec2 Rounded(Vec2 v) {
    return glm::max(IVec2(1), IVec2(glm::round(v)));
}

struct ShaderEntry {
    ShaderSource source;
    std::array<std::unique_ptr<ShaderProgram>, kVariants> programs;
    std::array<bool, kVariants> failed{};
    /// Its items may be drawn in world space with an identity model matrix: only the mesh and
    /// sprite vertex stages are known to use the matrices for nothing but moving vertices there.
    bool batchable = false;
};

ShaderEntry MakeEntry(ShaderSource source) {
    ShaderEntry entry;
    entry.batchable =
        source.vertex == shaders::kMeshVertex || source.vertex == shaders::kParticleVertex;
    entry.source = std::move(source);
    return entry;
}

struct Queued {
    size_t item;
    ShaderProgram* program;
    const ShaderEntry* entry;
    const Material* kind; ///< the item's material, or one alike that it draws as
    float depth;
};

// Materials that set the same shader, state and property values draw exactly alike: level
// data gives many effects materials of their own that are copies of one another.
bool Alike(const Material& a, const Material& b) {
    return a.Shader() == b.Shader() && a.Blend() == b.Blend() && a.Cull() == b.Cull() &&
           a.Properties().All() == b.Properties().All();
}

size_t ContentHash(const Material& m) {
    size_t h =
        std::hash<std::string>()(m.Shader()) ^ (size_t(m.Blend()) << 8) ^ (size_t(m.Cull()) << 12);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const auto& [name, value] : m.Properties().All()) {
        mix(std::hash<std::string>()(name));
        if (const float* f = std::get_if<float>(&value))
            mix(std::hash<float>()(*f));
        else if (const Vec4* v = std::get_if<Vec4>(&value))
            for (int i = 0; i < 4; ++i)
                mix(std::hash<float>()((*v)[i]));
        else
            mix(std::hash<const void*>()(std::get<std::shared_ptr<Texture>>(value).get()));
    }
    return h;
}

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Where an item may touch the picture, in normalised device coordinates (everywhere when
// part of it lies behind the eye).
struct ScreenRect {
    Vec2 lo{-std::numeric_limits<float>::max()};
    Vec2 hi{std::numeric_limits<float>::max()};

    bool Overlaps(const ScreenRect& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y;
    }
    void Encapsulate(const ScreenRect& o) {
        lo = glm::min(lo, o.lo);
        hi = glm::max(hi, o.hi);
    }
};

ScreenRect ProjectedRect(const Mat4& viewProjection, const Bounds& b) {
    ScreenRect rect{Vec2(std::numeric_limits<float>::max()),
                    Vec2(-std::numeric_limits<float>::max())};
    for (int i = 0; i < 8; ++i) {
        Vec3 corner = b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vec4 clip = viewProjection * Vec4(corner, 1.0f);
        if (clip.w <= 1e-6f)
            return {};
        Vec2 ndc = Vec2(clip) / clip.w;
        rect.lo = glm::min(rect.lo, ndc);
        rect.hi = glm::max(rect.hi, ndc);
    }
    return rect;
}

// What goes out with one state set-up: a single item, or (batchable, two or more members)
// a batch of items that share program and material, drawn with one call.
struct Group {
    Group(ShaderProgram* p, const ShaderSource* s, const Material* m, bool canBatch)
        : program(p), source(s), material(m), batchable(canBatch) {}

    ShaderProgram* program = nullptr; ///< nullptr in the shadow pass
    const ShaderSource* source = nullptr;
    const Material* material = nullptr;
    bool batchable = false;
    std::vector<size_t> members; ///< items, in draw order
    // Transparent groups: where each member may draw, and around them all.
    std::vector<ScreenRect> rects;
    ScreenRect around;
    GpuMesh::Range range; ///< in the batch buffer, when drawn as a batch

    bool Batched() const { return range.count > 0; }
    bool Takes(const Queued& q) const {
        return batchable && program == q.program && material == q.kind;
    }
    bool Overlaps(const ScreenRect& r) const {
        return around.Overlaps(r) && std::any_of(rects.begin(), rects.end(),
                                                 [&](const auto& m) { return m.Overlaps(r); });
    }
    void AddTransparent(size_t item, const ScreenRect& r) {
        around = members.empty() ? r : around;
        around.Encapsulate(r);
        members.push_back(item);
        rects.push_back(r);
    }
};

// The shadow map's view, before anything is drawn into it.
struct ShadowView {
    Mat4 lightMatrix{1};
    std::vector<size_t> casters; ///< items inside the light's view
};

// A transparent item looks back at most this far for a batch of its kind to join.
constexpr size_t kBatchLookBack = 64;

} // namespace

struct Renderer::Impl {
    explicit Impl(const GlContext& context)
        : header(context.ShaderHeader()),
          floatTargets(context.Api() == GlApi::Core33 ||
                       context.HasExtension("GL_EXT_color_buffer_float")) {
        for (auto& [name, source] :
             {std::pair{"Lit", shaders::Lit()}, std::pair{"Unlit", shaders::Unlit()},
              std::pair{"Particle", shaders::Particle()}, std::pair{"Sky", shaders::Sky()},
              std::pair{"Background", shaders::Background()}}) {
            ShaderEntry& entry = this->shaders[name] = MakeEntry(source);
            entry.programs[0] = Compile(name, entry.source, 0);
        }
        depth = Compile("Depth", {shaders::kMeshVertex, shaders::kDepthFragment, {}}, 0);
        prefilter = CompilePass("BloomPrefilter", shaders::kBloomPrefilterFragment);
        down = CompilePass("BloomDown", shaders::kBloomDownFragment);
        up = CompilePass("BloomUp", shaders::kBloomUpFragment);
        composite = CompilePass("Composite", shaders::kCompositeFragment);
        white = std::make_shared<const Texture>(Texture::Solid(255, 255, 255));
        emptyVao = gl::MakeVertexArray();
    }

    std::unique_ptr<ShaderProgram> Compile(const std::string& name, const ShaderSource& source,
                                           unsigned variant) const {
        return std::make_unique<ShaderProgram>(name, header, VariantDefines(variant), source.vertex,
                                               source.fragment);
    }

    std::unique_ptr<ShaderProgram> CompilePass(const std::string& name, const char* fragment) {
        return Compile(name, {shaders::kFullscreenVertex, fragment, {}}, 0);
    }

    // Nullptr (logged once) for an unknown shader or one that fails to build.
    ShaderProgram* Program(const std::string& name, unsigned variant, const ShaderEntry** found) {
        auto it = shaders.find(name);
        if (it == shaders.end()) {
            if (unknownShaders.insert(name).second)
                log::Error("render: no shader named '" + name + "'; its items are not drawn");
            return nullptr;
        }
        ShaderEntry& entry = it->second;
        if (!entry.programs[variant] && !entry.failed[variant]) {
            try {
                entry.programs[variant] = Compile(name, entry.source, variant);
            } catch (const std::exception& e) {
                entry.failed[variant] = true;
                log::Error(std::string("render: ") + e.what());
            }
        }
        *found = &entry;
        return entry.programs[variant].get();
    }

    void Use(const ShaderProgram& program) {
        if (boundProgram != program.Id()) {
            glUseProgram(program.Id());
            boundProgram = program.Id();
            boundMaterial = nullptr;
        }
    }

    void Bind(const FramebufferRef& fb, IVec2 origin, IVec2 size) {
        glBindFramebuffer(GL_FRAMEBUFFER, fb.framebuffer);
        glViewport(origin.x, origin.y, size.x, size.y);
        glScissor(origin.x, origin.y, size.x, size.y);
    }

    GLuint TextureId(const std::shared_ptr<const Texture>& texture) {
        return textures.Get(texture ? texture : white).Id();
    }

    void SetUniform(const UniformInfo& info, const PropertyValue* value) {
        const float* f = value ? std::get_if<float>(value) : nullptr;
        const Vec4* v = value ? std::get_if<Vec4>(value) : nullptr;
        Vec4 vec = v ? *v : Vec4(f ? *f : 0.0f);
        switch (info.type) {
        case GL_FLOAT:
            glUniform1f(info.location, f ? *f : vec.x);
            break;
        case GL_FLOAT_VEC2:
            glUniform2f(info.location, vec.x, vec.y);
            break;
        case GL_FLOAT_VEC3:
            glUniform3f(info.location, vec.x, vec.y, vec.z);
            break;
        case GL_FLOAT_VEC4:
            glUniform4f(info.location, vec.x, vec.y, vec.z, vec.w);
            break;
        case GL_SAMPLER_2D: {
            const auto* t = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr;
            GLuint id = TextureId(t ? *t : nullptr); // may upload, on the upload unit
            glActiveTexture(GLenum(GL_TEXTURE0 + info.unit));
            glBindTexture(GL_TEXTURE_2D, id);
            break;
        }
        default:
            break;
        }
    }

    void ApplyMaterial(const ShaderProgram& program, const ShaderSource& source,
                       const Material& material) {
        if (boundMaterial == &material)
            return;
        boundMaterial = &material;
        for (const auto& [name, info] : program.Properties()) {
            const PropertyValue* value = material.Properties().Find(name);
            if (!value)
                value = globals.Find(name);
            if (!value)
                value = source.defaults.Find(name);
            SetUniform(info, value);
        }
        ApplyBlend(material.Blend());
        if (material.Cull() == CullMode::Back)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }

    static void ApplyBlend(BlendMode blend) {
        switch (blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        }
    }

    void SetPassUniforms(const ShaderProgram& p, const CameraView& camera, const Environment& env,
                         const std::optional<Mat4>& shadowMatrix) {
        if (p.passStamp == pass)
            return;
        p.passStamp = pass;
        p.Set("u_ViewProj", camera.ViewProjection());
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

    void SetFrontFace(GLenum front) {
        if (front != frontFace) {
            glFrontFace(front);
            frontFace = front;
        }
    }

    void Submit(const ShaderProgram& p, const Mat4& world, GLuint vao, GLenum indexType,
                GpuMesh::Range range, bool mainPass) {
        glUniformMatrix4fv(p.ModelLocation(), 1, GL_FALSE, &world[0][0]);
        if (p.NormalMatrixLocation() >= 0) {
            Mat3 normal = NormalMatrix(world);
            glUniformMatrix3fv(p.NormalMatrixLocation(), 1, GL_FALSE, &normal[0][0]);
        }
        // A mirroring matrix turns clockwise triangles anticlockwise on screen.
        SetFrontFace(glm::determinant(Mat3(world)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, range.count, indexType,
                       reinterpret_cast<void*>(range.byteOffset));
        ++stats.drawCalls;
        if (mainPass) {
            ++stats.sceneDrawCalls;
            stats.triangles += range.count / 3;
        } else {
            ++stats.shadowDrawCalls;
        }
    }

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
        Submit(p, Mat4(1), batch.Vao(), GL_UNSIGNED_INT, group.range, mainPass);
        ++stats.batches;
        if (mainPass)
            stats.batchedItems += int(group.members.size());
    }

    void DrawFullscreen() {
        glBindVertexArray(emptyVao.Get());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }

    void DrawEnvironmentLayer(const Material& material, const CameraView& camera) {
        const ShaderEntry* entry = nullptr;
        ShaderProgram* p = Program(material.Shader(), VariantFor(material, false), &entry);
        if (!p)
            return;
        Use(*p);
        boundMaterial = nullptr;
        ApplyMaterial(*p, entry->source, material);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (p->Location("u_CoverScale") >= 0) {
            auto picture = material.Properties().GetTexture("_MainTex");
            float pictureAspect =
                picture ? float(picture->Width()) / float(picture->Height()) : camera.Aspect();
            float viewAspect = camera.Aspect();
            p->Set("u_CoverScale", viewAspect > pictureAspect
                                       ? Vec2(1, pictureAspect / viewAspect)
                                       : Vec2(viewAspect / pictureAspect, 1));
        }
        DrawFullscreen();
        glEnable(GL_DEPTH_TEST);
        boundMaterial = nullptr;
    }

    std::optional<ShadowView> FitShadow(const CameraView& camera, std::span<const DrawItem> items,
                                        const std::vector<size_t>& visible,
                                        const DirectionalLight& light,
                                        const RenderSettings& settings) {
        std::optional<Bounds> receivers;
        for (size_t i : visible) {
            if (items[i].material->IsTransparent())
                continue;
            Bounds b = WorldBounds(items[i]);
            if (receivers)
                receivers->Encapsulate(b);
            else
                receivers = b;
        }
        if (!receivers)
            return std::nullopt;
        // Only what lies within the shadow distance of the camera receives shadows.
        auto corners = FrustumCorners(camera, settings.shadowDistance);
        Bounds slice = Bounds::FromMinMax(corners[0], corners[0]);
        for (const Vec3& c : corners)
            slice.Encapsulate(c);
        Vec3 lo = glm::max(receivers->Min(), slice.Min());
        Vec3 hi = glm::min(receivers->Max(), slice.Max());
        if (glm::any(glm::greaterThan(lo, hi)))
            return std::nullopt;

        std::vector<size_t> casters;
        std::vector<Bounds> casterBounds;
        for (size_t i = 0; i < items.size(); ++i) {
            const DrawItem& item = items[i];
            if (!item.castShadows || !OnCameraLayers(item, camera.cullingMask) ||
                item.material->IsTransparent())
                continue;
            casters.push_back(i);
            casterBounds.push_back(WorldBounds(item));
        }
        std::optional<Mat4> fit =
            FitDirectionalShadow(light.direction, Bounds::FromMinMax(lo, hi), casterBounds);
        if (!fit)
            return std::nullopt;
        ShadowView view{*fit, {}};
        Frustum lightFrustum = Frustum::FromClipMatrix(*fit);
        for (size_t k = 0; k < casters.size(); ++k)
            if (lightFrustum.Intersects(casterBounds[k]))
                view.casters.push_back(casters[k]);
        return view;
    }

    Mat4 DrawShadowMap(const ShadowView& view, std::span<const DrawItem> items,
                       const RenderSettings& settings) {
        IVec2 size(std::clamp(settings.shadowMapSize, 256, 4096));
        if (shadow.Size() != size)
            shadow = RenderTarget::ShadowDepth(size);
        Bind(shadow.Ref(), IVec2(0), size);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE); // thin walls and quads must cast from both sides
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        Use(*depth);
        depth->Set("u_ViewProj", view.lightMatrix);
        for (const Group& group : shadowGroups)
            DrawGroup(*depth, items, group, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glActiveTexture(GLenum(GL_TEXTURE0 + ShaderProgram::kShadowUnit));
        glBindTexture(GL_TEXTURE_2D, shadow.DepthTexture());
        Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        return bias * view.lightMatrix;
    }

    // The vertices of `item` as a batch would take them; nullptr when it is drawn alone.
    const BatchSource::Part* BatchPart(const DrawItem& item) {
        if (batchVertexLimit <= 0)
            return nullptr;
        const BatchSource::Part* part = batchSources.Get(item.mesh).Get(item.subMesh);
        return part && part->vertices.size() <= size_t(batchVertexLimit) ? part : nullptr;
    }

    // Opaque items come sorted by program and material: each such run of batchable items
    // becomes one group. Depth testing makes their order within the run immaterial.
    void GroupOpaque(std::span<const DrawItem> items, const std::vector<Queued>& queue) {
        size_t run = kNone;
        for (const Queued& q : queue) {
            const DrawItem& item = items[q.item];
            bool batchable = q.entry->batchable && BatchPart(item);
            if (batchable && run != kNone && sceneGroups[run].Takes(q)) {
                sceneGroups[run].members.push_back(q.item);
                continue;
            }
            sceneGroups.emplace_back(q.program, &q.entry->source, q.kind, batchable)
                .members.push_back(q.item);
            if (batchable)
                run = sceneGroups.size() - 1;
        }
    }

    // Transparent items blend in the order given (back to front). One may join an earlier
    // group of its kind only when nothing drawn after that group overlaps it on screen:
    // wherever items overlap, they still blend in the given order.
    void GroupTransparent(const CameraView& camera, std::span<const DrawItem> items,
                          const std::vector<Queued>& queue) {
        Mat4 viewProjection = camera.ViewProjection();
        size_t first = sceneGroups.size();
        for (const Queued& q : queue) {
            const DrawItem& item = items[q.item];
            bool batchable = q.entry->batchable && BatchPart(item);
            ScreenRect rect = ProjectedRect(viewProjection, WorldBounds(item));
            size_t join = kNone;
            for (size_t g = sceneGroups.size(); batchable && g > first; --g) {
                const Group& group = sceneGroups[g - 1];
                if (group.Takes(q)) {
                    join = g - 1;
                    break;
                }
                if (group.Overlaps(rect) || sceneGroups.size() - g >= kBatchLookBack)
                    break;
            }
            if (join == kNone) {
                join = sceneGroups.size();
                sceneGroups.emplace_back(q.program, &q.entry->source, q.kind, batchable);
            }
            sceneGroups[join].AddTransparent(q.item, rect);
        }
    }

    void GroupShadowCasters(std::span<const DrawItem> items, const ShadowView& view) {
        Group batched(nullptr, nullptr, nullptr, true);
        for (size_t i : view.casters) {
            if (BatchPart(items[i]))
                batched.members.push_back(i);
            else
                shadowGroups.emplace_back(nullptr, nullptr, nullptr, false).members.push_back(i);
        }
        if (!batched.members.empty())
            shadowGroups.push_back(std::move(batched));
    }

    // Moves the vertices of every group that is drawn as a batch into the batch buffer.
    void FillBatches(std::span<const DrawItem> items) {
        batch.Begin(items.size());
        for (auto* groups : {&shadowGroups, &sceneGroups})
            for (Group& group : *groups) {
                if (!group.batchable || group.members.size() < 2)
                    continue;
                for (size_t i : group.members)
                    batch.Append(i, items[i], *BatchPart(items[i]));
                group.range = batch.Close();
            }
        batch.Upload();
    }

    // The first material seen this frame that `material` is alike to (itself if none).
    const Material* KindOf(const Material* material) {
        auto [it, fresh] = kinds.try_emplace(material, material);
        if (!fresh)
            return it->second;
        std::vector<const Material*>& alike = kindsByHash[ContentHash(*material)];
        for (const Material* other : alike)
            if (Alike(*other, *material))
                return it->second = other;
        alike.push_back(material);
        return material;
    }

    void QueueScene(const CameraView& camera, std::span<const DrawItem> items,
                    const std::vector<size_t>& visible, bool shadowed) {
        // Material addresses may be reused from one frame to the next.
        kinds.clear();
        kindsByHash.clear();
        std::vector<Queued> opaque, transparent;
        Vec3 eye = camera.position, forward = camera.Forward();
        for (size_t i : visible) {
            const DrawItem& item = items[i];
            const ShaderEntry* entry = nullptr;
            ShaderProgram* p =
                Program(item.material->Shader(), VariantFor(*item.material, shadowed), &entry);
            if (!p)
                continue;
            Vec3 center = math::TransformPoint(item.world, item.mesh->GetBounds().center);
            Queued q{i, p, entry, KindOf(item.material.get()), glm::dot(center - eye, forward)};
            (item.material->IsTransparent() ? transparent : opaque).push_back(q);
        }
        std::sort(opaque.begin(), opaque.end(), [&](const Queued& a, const Queued& b) {
            if (a.program != b.program)
                return a.program->Id() < b.program->Id();
            if (a.kind != b.kind)
                return std::less<const Material*>()(a.kind, b.kind);
            return a.depth < b.depth;
        });
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
        GroupOpaque(items, opaque);
        GroupTransparent(camera, items, transparent);
    }

    void DrawScene(const CameraView& camera, std::span<const DrawItem> items,
                   const Environment& env, const std::optional<Mat4>& shadowMatrix) {
        glEnable(GL_DEPTH_TEST);
        for (const Group& group : sceneGroups) {
            Use(*group.program);
            SetPassUniforms(*group.program, camera, env, shadowMatrix);
            ApplyMaterial(*group.program, *group.source, *group.material);
            DrawGroup(*group.program, items, group, true);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void EnsureSceneTarget(IVec2 size, ColorFormat format) {
        if (scene.Size() != size || scene.Format() != format)
            scene = RenderTarget::Color(size, format, true);
    }

    // Blurred bright parts of the scene in bloom[0]: a chain of halvings, then back up.
    GLuint Bloom(const RenderSettings& settings) {
        std::vector<IVec2> sizes;
        for (IVec2 s = scene.Size() / 4;
             int(sizes.size()) < kMaxBloomLevels && std::min(s.x, s.y) >= 4; s /= 2)
            sizes.push_back(s);
        if (sizes.empty())
            return 0;
        ColorFormat format = floatTargets ? ColorFormat::Rgba16F : ColorFormat::Rgba8;
        bloom.resize(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i)
            if (bloom[i].Size() != sizes[i] || bloom[i].Format() != format)
                bloom[i] = RenderTarget::Color(sizes[i], format, false);

        glDisable(GL_BLEND);
        auto pass = [&](const ShaderProgram& p, const RenderTarget& from, const RenderTarget& to) {
            Use(p);
            Bind(to.Ref(), IVec2(0), to.Size());
            p.BindTexture("u_Source", from.ColorTexture());
            p.Set("u_Texel", Vec2(1.0f) / Vec2(from.Size()));
            DrawFullscreen();
        };
        Use(*prefilter);
        prefilter->Set("u_Threshold", std::max(settings.bloomThreshold, 0.01f));
        pass(*prefilter, scene, bloom[0]);
        for (size_t i = 1; i < bloom.size(); ++i)
            pass(*down, bloom[i - 1], bloom[i]);
        // Each level becomes a mix of itself and the wider glow below it, so the total
        // stays the brightness of the bright parts however many levels there are.
        glEnable(GL_BLEND);
        glBlendColor(0, 0, 0, kBloomScatter);
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
        for (size_t i = bloom.size() - 1; i > 0; --i)
            pass(*up, bloom[i], bloom[i - 1]);
        glDisable(GL_BLEND);
        return bloom[0].ColorTexture();
    }

    void PostProcess(const FramebufferRef& target, IVec2 origin, IVec2 size,
                     const RenderSettings& settings) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glDisable(GL_SCISSOR_TEST);
        bool rich = settings.profile == PostProfile::Rich;
        GLuint bloomTexture = rich && settings.bloomIntensity > 0 ? Bloom(settings) : 0;
        Use(*composite);
        Bind(target, origin, size);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        composite->BindTexture("u_Scene", scene.ColorTexture());
        composite->BindTexture("u_Bloom", bloomTexture ? bloomTexture : scene.ColorTexture());
        composite->Set("u_BloomIntensity", bloomTexture ? settings.bloomIntensity : 0.0f);
        composite->Set("u_Tonemap", settings.profile == PostProfile::None ? 0.0f : 1.0f);
        composite->Set("u_ToneKnee", settings.toneKnee);
        const ColorGrading identity{1, 1, 1, Color::White()};
        const ColorGrading& g = rich ? settings.grading : identity;
        composite->Set("u_Exposure", g.exposure);
        composite->Set("u_Saturation", g.saturation);
        composite->Set("u_Contrast", g.contrast);
        composite->Set("u_Tint", Vec3(g.tint.r, g.tint.g, g.tint.b));
        composite->Set("u_Dither", scene.Format() == ColorFormat::Rgba16F ? 1.0f / 255.0f : 0.0f);
        DrawFullscreen();
    }

    std::string header;
    bool floatTargets;
    PropertySet globals;
    std::unordered_map<std::string, ShaderEntry> shaders;
    std::unordered_set<std::string> unknownShaders;
    std::unique_ptr<ShaderProgram> depth, prefilter, down, up, composite;
    GpuCache<Mesh, GpuMesh> meshes;
    GpuCache<Texture, GpuTexture> textures;
    GpuCache<Mesh, BatchSource> batchSources;
    BatchBuffer batch;
    int batchVertexLimit = 0;
    std::vector<Group> shadowGroups, sceneGroups;
    std::unordered_map<const Material*, const Material*> kinds;
    std::unordered_map<size_t, std::vector<const Material*>> kindsByHash;
    std::shared_ptr<const Texture> white;
    gl::VertexArray emptyVao;
    RenderTarget scene;
    RenderTarget shadow;
    std::vector<RenderTarget> bloom;

    uint64_t pass = 0;
    FrameStats stats;
    GLuint boundProgram = 0;
    const Material* boundMaterial = nullptr;
    GLenum frontFace = GL_CW;
};

Renderer::Renderer(const GlContext& context) : impl_(std::make_unique<Impl>(context)) {}

Renderer::~Renderer() = default;

void Renderer::SetSettings(const RenderSettings& s) {
    // Non-finite values fall back to the defaults; the rest are clamped into range.
    const RenderSettings d;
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
    ColorGrading& g = settings_.grading;
    g.exposure = range(g.exposure, d.grading.exposure, 0.0f, 100.0f);
    g.saturation = range(g.saturation, d.grading.saturation, 0.0f, 10.0f);
    g.contrast = range(g.contrast, d.grading.contrast, 0.0f, 10.0f);
}

PropertySet& Renderer::Globals() {
    return impl_->globals;
}

bool Renderer::SupportsHdr() const {
    return impl_->floatTargets;
}

void Renderer::RegisterShader(const std::string& name, ShaderSource source) {
    ShaderEntry entry = MakeEntry(std::move(source));
    entry.programs[0] = impl_->Compile(name, entry.source, 0);
    impl_->boundProgram = 0;
    impl_->shaders[name] = std::move(entry);
    impl_->unknownShaders.erase(name);
}

bool Renderer::HasShader(const std::string& name) const {
    return impl_->shaders.count(name) != 0;
}

FrameStats Renderer::Render(const CameraView& camera, std::span<const DrawItem> items,
                            const Environment& environment, const FramebufferRef& target) {
    std::vector<size_t> visible;
    if (camera.Validate().empty())
        visible = CullItems(camera, items);
    return Render(camera, items, std::move(visible), environment, target);
}

FrameStats Renderer::Render(const CameraView& camera, std::span<const DrawItem> items,
                            std::vector<size_t> visible, const Environment& environment,
                            const FramebufferRef& target) {
    lastVisible_.clear();
    if (std::string why = camera.Validate(); !why.empty()) {
        log::Error("render: " + why + "; frame not drawn");
        return {};
    }
    if (target.size.x <= 0 || target.size.y <= 0) {
        log::Error("render: the target has no pixels; frame not drawn");
        return {};
    }
    Impl& r = *impl_;
    r.stats = {};
    ++r.pass;
    r.boundProgram = 0;
    r.boundMaterial = nullptr;
    r.frontFace = GL_CW; // clockwise front faces: the left-handed convention of our meshes
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    r.meshes.Collect();
    r.textures.Collect();
    r.batchSources.Collect();
    r.batchVertexLimit = settings_.batchVertexLimit;
    std::erase_if(visible, [&](size_t i) {
        return i >= items.size() || !OnCameraLayers(items[i], camera.cullingMask);
    });
    lastVisible_ = std::move(visible);
    r.stats.visibleRenderers = int(lastVisible_.size());

    IVec2 origin(glm::round(Vec2(camera.viewport.x, camera.viewport.y)));
    IVec2 size = Rounded(Vec2(camera.viewport.width, camera.viewport.height));
    const DirectionalLight& light = environment.light;
    bool shadows = settings_.profile == PostProfile::Rich && light.shadows && light.intensity > 0 &&
                   light.shadowStrength > 0;
    std::optional<ShadowView> shadowView;
    if (shadows)
        shadowView = r.FitShadow(camera, items, lastVisible_, light, settings_);
    // Both passes are planned first, so the batches of both go to the GPU in one upload.
    r.shadowGroups.clear();
    r.sceneGroups.clear();
    if (shadowView)
        r.GroupShadowCasters(items, *shadowView);
    r.QueueScene(camera, items, lastVisible_, shadowView.has_value());
    r.FillBatches(items);
    std::optional<Mat4> shadowMatrix;
    if (shadowView)
        shadowMatrix = r.DrawShadowMap(*shadowView, items, settings_);

    bool offscreen =
        settings_.renderScale != 1.0f || settings_.hdr || settings_.profile != PostProfile::None;
    IVec2 sceneSize = offscreen ? Rounded(Vec2(size) * settings_.renderScale) : size;
    if (offscreen) {
        bool hdr = settings_.hdr && r.floatTargets;
        r.EnsureSceneTarget(sceneSize, hdr ? ColorFormat::Rgba16F : ColorFormat::Rgba8);
        r.Bind(r.scene.Ref(), IVec2(0), sceneSize);
    } else {
        r.Bind(target, origin, size);
    }
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Color& clear = environment.clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const auto& layer : {environment.sky, environment.background})
        if (layer)
            r.DrawEnvironmentLayer(*layer, camera);
    r.DrawScene(camera, items, environment, shadowMatrix);
    if (offscreen)
        r.PostProcess(target, origin, size, settings_);

    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    r.stats.renderSize = sceneSize;
    return r.stats;
}

} // namespace sm
