#pragma once
// The drawing of one scene. At the end of every frame, in this order:
//   1. effects advance (particles, trails) and particle hits are delivered;
//   2. renderers whose pose, mesh, materials or layer changed bring their draw items and
//      bounds up to date (the others keep theirs: a static city costs a comparison each);
//   3. every enabled camera culls the renderers by layer and bounds, and the components of
//      objects whose renderers became visible or invisible are told so;
//   4. when the run draws: the main camera's view, then the interface on top (left out of
//      a frame whose view is kept as a picture).
// Steps 1 to 3 run also when nothing is drawn.
//
// Scene settings: "render": {"ambientSky": colour, "ambientGround": colour}.

#include "engine/core/Random.h"
#include "engine/render/RenderService.h"
#include "engine/render/Visibility.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sm {

class Camera;
class Light;
class PostProcessVolume;
class RendererComponent;
class ParticleSystem;

class RenderSystem final : public SceneSystem {
public:
    /// What a world cast reports: where a segment first meets something, its object and,
    /// when the world has them, the collider met (a component of that object).
    struct WorldHit {
        Vec3 point{0};
        Vec3 normal{0, 1, 0};
        GameObject* object = nullptr;
        Component* collider = nullptr;
    };
    /// Casts the segment from -> to against the world, on the layers of `mask` (the physics
    /// queries, wired in by the application: drawing does not depend on physics).
    using WorldCast =
        std::function<std::optional<WorldHit>(const Vec3& from, const Vec3& to, LayerMask mask)>;

    struct FrameFigures {
        int drawCalls = 0; ///< of the last frame drawn (scene, post-processing, interface)
        int maxDrawCalls = 0;
        int triangles = 0;        ///< scene triangles of the last frame drawn
        int batchedItems = 0;     ///< of the last frame drawn: scene items drawn in batches
        int renderersVisible = 0; ///< seen by the main camera at the last frame end
    };

    RenderSystem(Scene& scene, RenderService& service);
    ~RenderSystem() override;

    static RenderSystem* Of(const Scene& scene) { return scene.System<RenderSystem>(); }

    /// The enabled camera on an object tagged "MainCamera", else the enabled one of lowest
    /// depth (the first enabled among equals); nullptr when none is enabled.
    Camera* MainCamera() const;
    /// The first enabled light, or nullptr.
    Light* KeyLight() const;

    AmbientLight& Ambient() { return ambient_; }
    void SetWorldCast(WorldCast cast) { worldCast_ = std::move(cast); }
    const WorldCast& GetWorldCast() const { return worldCast_; }
    /// Draws of effects come from their own generator (seeded from the engine's seed), so
    /// effects never shift the game's own draws.
    Random& EffectsRandom() { return effectsRandom_; }

    /// Draws the next frame's view without the interface and keeps it: a photo of the view,
    /// handed out once by TakeViewPicture() after that frame. Nothing is kept in a run that
    /// does not draw.
    void KeepViewPicture() { viewPictureWanted_ = true; }
    std::optional<Image> TakeViewPicture();

    bool IsVisible(const RendererComponent& renderer) const;
    const FrameFigures& Figures() const { return figures_; }

    // ---- used by the components
    void Add(RendererComponent& renderer);
    void Remove(RendererComponent& renderer);
    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(PostProcessVolume& volume);
    void Remove(PostProcessVolume& volume);
    /// An effect whose particles hit something in this frame's advance.
    void QueueParticleHits(ParticleSystem& effect);

    // ---- SceneSystem
    void EndFrame() override;
    void Report(Json& report) const override;

private:
    struct Slot {
        Ref<RendererComponent> renderer;
        uint64_t key = 0;
        Bounds bounds;
        int layer = 0;
        bool everywhere = false;
        size_t firstItem = 0;
        size_t itemCount = 0;
    };

    void RemoveSlot(size_t i);
    void ReleaseItems(Slot& slot);
    void PlaceItems(Slot& slot, std::vector<DrawItem>& items);
    void CompactItems();

    void AdvanceEffects();
    void DeliverParticleHits();
    void RefreshSlots();
    /// What each enabled camera sees now; the slots `main` sees go into `mainSeen`.
    VisibilityTracker::Changes UpdateVisibility(Camera* main, std::vector<size_t>& mainSeen);
    void DeliverVisibility(const VisibilityTracker::Changes& changes);
    /// The main camera's view (black without one) and the interface over it.
    void Draw(Camera* camera, const std::vector<size_t>& seen);
    FrameStats DrawScene(Camera& camera, const std::vector<size_t>& seen,
                         const FramebufferRef& target);

    Scene& scene_;
    RenderService& service_;
    std::vector<Slot> slots_;
    std::vector<Ref<RendererComponent>> animated_; ///< the registered effects that advance
    std::vector<DrawItem> items_; ///< every slot's items in its range; holes have no mesh
    size_t holes_ = 0;
    std::unordered_map<uint64_t, Ref<RendererComponent>> byKey_;
    uint64_t nextKey_ = 1;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<PostProcessVolume>> volumes_;
    std::vector<Ref<ParticleSystem>> hitEffects_; ///< effects that hit something this frame
    VisibilityTracker visibility_;
    AmbientLight ambient_;
    WorldCast worldCast_;
    Random effectsRandom_;
    FrameFigures figures_;
    bool viewPictureWanted_ = false;
    std::optional<Image> viewPicture_;
};

} // namespace sm
