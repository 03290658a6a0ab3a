#include "engine/render/DrawGroups.h"

#include <variant>

namespace sm {

namespace {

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

// A transparent item looks back at most this far for a batch of its kind to join.
constexpr size_t kBatchLookBack = 64;

} // namespace

void DrawGroups::Begin(int batchVertexLimit) {
    batchSources_.Collect();
    batchVertexLimit_ = batchVertexLimit;
    shadowGroups_.clear();
    sceneGroups_.clear();
}

const BatchSource::Part* DrawGroups::BatchPart(const DrawItem& item) {
    if (batchVertexLimit_ <= 0)
        return nullptr;
    const BatchSource::Part* part = batchSources_.Get(item.mesh).Get(item.subMesh);
    return part && part->vertices.size() <= size_t(batchVertexLimit_) ? part : nullptr;
}

// Opaque items come sorted by program and material: each such run of batchable items
// becomes one group. Depth testing makes their order within the run immaterial.
void DrawGroups::GroupOpaque(std::span<const DrawItem> items, const std::vector<Queued>& queue) {
    size_t run = kNone;
    for (const Queued& q : queue) {
        const DrawItem& item = items[q.item];
        bool batchable = q.entry->batchable && BatchPart(item);
        if (batchable && run != kNone && sceneGroups_[run].Takes(q)) {
            sceneGroups_[run].members.push_back(q.item);
            continue;
        }
        sceneGroups_.emplace_back(q.program, &q.entry->source, q.kind, batchable)
            .members.push_back(q.item);
        if (batchable)
            run = sceneGroups_.size() - 1;
    }
}

// Transparent items blend in the order given (back to front). One may join an earlier
// group of its kind only when nothing drawn after that group overlaps it on screen:
// wherever items overlap, they still blend in the given order.
void DrawGroups::GroupTransparent(const CameraView& camera, std::span<const DrawItem> items,
                                  const std::vector<Queued>& queue) {
    Mat4 viewProjection = camera.ViewProjection();
    size_t first = sceneGroups_.size();
    for (const Queued& q : queue) {
        const DrawItem& item = items[q.item];
        bool batchable = q.entry->batchable && BatchPart(item);
        ScreenRect rect = ProjectedRect(viewProjection, WorldBounds(item));
        size_t join = kNone;
        for (size_t g = sceneGroups_.size(); batchable && g > first; --g) {
            const Group& group = sceneGroups_[g - 1];
            if (group.Takes(q)) {
                join = g - 1;
                break;
            }
            if (group.Overlaps(rect) || sceneGroups_.size() - g >= kBatchLookBack)
                break;
        }
        if (join == kNone) {
            join = sceneGroups_.size();
            sceneGroups_.emplace_back(q.program, &q.entry->source, q.kind, batchable);
        }
        sceneGroups_[join].AddTransparent(q.item, rect);
    }
}

void DrawGroups::GroupShadowCasters(std::span<const DrawItem> items, const ShadowView& view) {
    Group batched(nullptr, nullptr, nullptr, true);
    for (size_t i : view.casters) {
        if (BatchPart(items[i]))
            batched.members.push_back(i);
        else
            shadowGroups_.emplace_back(nullptr, nullptr, nullptr, false).members.push_back(i);
    }
    if (!batched.members.empty())
        shadowGroups_.push_back(std::move(batched));
}

void DrawGroups::FillBatches(std::span<const DrawItem> items) {
    batch_.Begin(items.size());
    for (auto* groups : {&shadowGroups_, &sceneGroups_})
        for (Group& group : *groups) {
            if (!group.batchable || group.members.size() < 2)
                continue;
            for (size_t i : group.members)
                batch_.Append(i, items[i], *BatchPart(items[i]));
            group.range = batch_.Close();
        }
    batch_.Upload();
}

// The first material seen this frame that `material` is alike to (itself if none).
const Material* DrawGroups::KindOf(const Material* material) {
    auto [it, fresh] = kinds_.try_emplace(material, material);
    if (!fresh)
        return it->second;
    std::vector<const Material*>& alike = kindsByHash_[ContentHash(*material)];
    for (const Material* other : alike)
        if (Alike(*other, *material))
            return it->second = other;
    alike.push_back(material);
    return material;
}

void DrawGroups::QueueScene(const CameraView& camera, std::span<const DrawItem> items,
                            const std::vector<size_t>& visible, bool shadowed,
                            ShaderVariants& shaders) {
    // Material addresses may be reused from one frame to the next.
    kinds_.clear();
    kindsByHash_.clear();
    std::vector<Queued> opaque, transparent;
    Vec3 eye = camera.position, forward = camera.Forward();
    for (size_t i : visible) {
        const DrawItem& item = items[i];
        const ShaderEntry* entry = nullptr;
        ShaderProgram* p =
            shaders.Program(item.material->Shader(), VariantFor(*item.material, shadowed), &entry);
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

} // namespace sm
