#pragma once
// Which items go out together. The items a camera sees are queued by shader variant: opaque
// ones sorted by program, material and distance (front to back), transparent ones back to
// front. Each item becomes a group of its own, or joins a batch of items that share program
// and material (see Batching.h), and the shadow casters the light sees become one batch plus
// the items too large to batch. Materials that set the same values draw as one.

#include "engine/render/Batching.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderVariants.h"
#include "engine/render/Shadows.h"

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

namespace sm {

// An item the camera sees, with what it is drawn by and its distance along the view.
struct Queued {
    size_t item;
    ShaderProgram* program;
    const ShaderEntry* entry;
    const Material* kind; ///< the item's material, or one alike that it draws as
    float depth;
};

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

class DrawGroups {
public:
    /// Forgets the last frame's groups; items whose sub-mesh uses at most `batchVertexLimit`
    /// vertices are batched this frame (none at 0).
    void Begin(int batchVertexLimit);

    void GroupShadowCasters(std::span<const DrawItem> items, const ShadowView& view);
    void QueueScene(const CameraView& camera, std::span<const DrawItem> items,
                    const std::vector<size_t>& visible, bool shadowed, ShaderVariants& shaders);
    // Moves the vertices of every group that is drawn as a batch into the batch buffer.
    void FillBatches(std::span<const DrawItem> items);

    const std::vector<Group>& ShadowGroups() const { return shadowGroups_; }
    const std::vector<Group>& SceneGroups() const { return sceneGroups_; }
    /// Draws the batched groups' ranges.
    GLuint BatchVao() const { return batch_.Vao(); }

private:
    // The vertices of `item` as a batch would take them; nullptr when it is drawn alone.
    const BatchSource::Part* BatchPart(const DrawItem& item);
    void GroupOpaque(std::span<const DrawItem> items, const std::vector<Queued>& queue);
    void GroupTransparent(const CameraView& camera, std::span<const DrawItem> items,
                          const std::vector<Queued>& queue);
    const Material* KindOf(const Material* material);

    GpuCache<Mesh, BatchSource> batchSources_;
    BatchBuffer batch_;
    int batchVertexLimit_ = 0;
    std::vector<Group> shadowGroups_, sceneGroups_;
    std::unordered_map<const Material*, const Material*> kinds_;
    std::unordered_map<size_t, std::vector<const Material*>> kindsByHash_;
};

} // namespace sm
