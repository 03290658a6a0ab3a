#pragma once
// Renderers: components that put something on screen with materials. Every enabled renderer
// on an active object is seen (or not) by every camera at the end of each frame; when the
// first camera starts to see it, the components of its object get OnBecameVisible, and
// OnBecameInvisible when the last one stops (also when the renderer is disabled; not when
// its object is deactivated or destroyed).
//
// Materials: `SharedMaterial()` is the material as level data gave it, possibly shared by
// many renderers. `GetMaterial()` gives the renderer a copy of its own the first time it is
// called and returns that copy from then on, so a change made through it shows on this
// renderer alone.
//
// Level data:
//   {"type": "MeshFilter", "mesh": "Box"}                       a "mesh" resource
//   {"type": "MeshRenderer", "materials": ["Brick"], "castShadows": true}
//       one material per sub-mesh of the filter's mesh; sub-meshes without one are not drawn
//   {"type": "SkyRenderer", "materials": ["Sky"], "backdrop": "Sky"}
//       draws its material over the whole screen behind the scene: "Sky" first (a gradient,
//       shader Sky), then "Background" (a picture, shader Background)

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

#include <limits>
#include <memory>
#include <vector>

namespace sm {

class RenderSystem;

class RendererComponent : public Component {
public:
    static constexpr const char* kTypeName = "Renderer";

    template <class T> static void Describe(Fields<T>& f) {
        f.Field("materials", &RendererComponent::materials_);
    }

    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    /// The first material, or nullptr.
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// Replaces the first material (adds it when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own copy of material `index`, made at the first call; nullptr when
    /// there is no material at `index`.
    std::shared_ptr<Material> GetMaterial(size_t index = 0);

    /// Seen by some camera at the end of the last frame.
    bool IsVisible() const;
    /// The world-space box of what it draws now.
    virtual Bounds WorldBounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Draw items of what it shows now (meshes in world space use an identity matrix).
    virtual void Items(std::vector<DrawItem>& out) const = 0;
    /// Whether Items() or WorldBounds() may differ from when the system last took them.
    /// The base looks at the pose, the layer and the materials.
    virtual bool Changed() const;
    /// Remembers what Changed() compares against.
    virtual void Taken();
    /// Effects that live in time say so, and advance by `dt` seconds at every frame end
    /// (no callbacks from there); the frame walks only them.
    virtual bool Animated() const { return false; }
    virtual void Advance(float, RenderSystem&) {}
    /// Camera-facing geometry is made for the camera that draws.
    virtual void FaceCamera(const CameraView&) {}
    /// Full-screen layers fill their slot of the environment instead of giving items.
    virtual void Backdrop(Environment&) const {}
    /// Seen by every camera wherever it looks (full-screen layers).
    virtual bool Everywhere() const { return false; }
    /// Something other than the pose changed what is drawn.
    void Touch() { ++revision_; }

private:
    friend class RenderSystem;
    static constexpr size_t kNoSlot = std::numeric_limits<size_t>::max();

    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> ownMaterial_; // working state: never copied into clones
    uint64_t revision_ = 1;
    uint64_t takenRevision_ = 0;
    uint64_t takenPose_ = 0;
    int takenLayer_ = -1;
    size_t slot_ = kNoSlot;
    uint64_t renderKey_ = 0;
};

/// Holds the mesh its object's renderer draws.
class MeshFilter final : public Component {
public:
    static constexpr const char* kTypeName = "MeshFilter";

    static void Describe(Fields<MeshFilter>& f);

    /// The mesh; a filter that has none is given an empty one here.
    const std::shared_ptr<Mesh>& GetMesh();
    /// The mesh as it is (nullptr when there is none).
    const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

class MeshRenderer final : public RendererComponent {
public:
    static constexpr const char* kTypeName = "MeshRenderer";

    static void Describe(Fields<MeshRenderer>& f);

    bool CastShadows() const { return castShadows_; }
    void SetCastShadows(bool cast);
    Bounds WorldBounds() const override;

protected:
    void Items(std::vector<DrawItem>& out) const override;
    bool Changed() const override;
    void Taken() override;

private:
    MeshFilter* Filter() const;

    bool castShadows_ = true;
    mutable Ref<MeshFilter> filter_; ///< found again when it goes
    // The mesh the items were taken from; they hold it, so its address stays its own.
    const Mesh* takenMesh_ = nullptr;
    uint64_t takenMeshVersion_ = 0;
};

class SkyRenderer final : public RendererComponent {
public:
    static constexpr const char* kTypeName = "SkyRenderer";
    enum class Slot { Sky, Background };

    static void Describe(Fields<SkyRenderer>& f);

    Slot backdrop = Slot::Sky;
    Bounds WorldBounds() const override;

protected:
    void Items(std::vector<DrawItem>&) const override {}
    void Backdrop(Environment& env) const override;
    bool Everywhere() const override { return true; }
};

} // namespace sm
