/*
 * Registers a scene's renderers, cameras, lights and volumes and turns them into visibility calls
 * and a picture at the end of each frame. A registered renderer has a slot, and the slot owns a
 * contiguous range of one shared item list; culling picks slots, and drawing passes on the item
 * indices in their ranges. Slots and ranges move when renderers leave or the list is compacted,
 * whereas a render key stays with its object and identifies it from frame to frame. Hits are
 * reported before slots are refreshed and visibility after drawing, so neither disturbs the
 * indices in use.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Gl.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <utility>

namespace sm {

namespace {

// Mixed into the engine's seed so that effects start from a different seed than the engine, yet
// one that repeats whenever the engine's does.
constexpr uint64_t kEffectsSeedSalt = 0x9e3779b97f4a7c15ull;

// Dead references are dropped along with the item, so the lists shed them whenever something is
// added or removed.
template <class T> void Erase(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == &item; });
}

template <class T> T* FirstAlive(const std::vector<Ref<T>>& list) {
    for (const Ref<T>& r : list)
        if (T* t = r.Get())
            return t;
    return nullptr;
}

} // namespace

RenderSystem::RenderSystem(Scene& scene, RenderService& service)
    : scene_(scene), service_(service),
      effectsRandom_(scene.GetEngine().GetRandom().SeedValue() ^ kEffectsSeedSalt) {}

RenderSystem::~RenderSystem() = default;

// ---- cameras and lights ---------------------------------------------------------------------

Camera* RenderSystem::MainCamera() const {
    Camera* lowest = nullptr;
    for (const Ref<Camera>& r : cameras_) {
        Camera* c = r.Get();
        if (!c)
            continue;
        if (c->GetGameObject().CompareTag("MainCamera"))
            return c;
        // The strict comparison keeps the earlier camera on a tie: depths 1, 0, 0 in list order
        // give the second one.
        if (!lowest || c->depth < lowest->depth)
            lowest = c;
    }
    return lowest;
}

Light* RenderSystem::KeyLight() const {
    return FirstAlive(lights_);
}

void RenderSystem::Add(Camera& camera) {
    // Zero means no key yet. A key is given once and survives removal, and cameras and renderers
    // draw from the same counter.
    if (!camera.renderKey_)
        camera.renderKey_ = nextKey_++;
    // Erasing first prevents duplicates; a camera added again moves to the end of the list and so
    // loses ties on depth.
    Erase(cameras_, camera);
    cameras_.emplace_back(&camera);
}

void RenderSystem::Remove(Camera& camera) {
    Erase(cameras_, camera);
    // UpdateVisibility() no longer reports for a camera that has left the list, so what it last
    // saw has to be withdrawn here.
    visibility_.RemoveCamera(camera.renderKey_);
}

void RenderSystem::Add(Light& light) {
    // A light added again goes to the end, behind the others that KeyLight() would pick first.
    Erase(lights_, light);
    lights_.emplace_back(&light);
}

void RenderSystem::Remove(Light& light) {
    Erase(lights_, light);
}

void RenderSystem::Add(PostProcessVolume& volume) {
    Erase(volumes_, volume);
    volumes_.emplace_back(&volume);
}

void RenderSystem::Remove(PostProcessVolume& volume) {
    Erase(volumes_, volume);
}

// ---- renderers ------------------------------------------------------------------------------

bool RenderSystem::IsVisible(const RendererComponent& renderer) const {
    // A renderer that was never added has key zero and is not looked up.
    return renderer.renderKey_ && visibility_.IsVisible(renderer.renderKey_);
}

void RenderSystem::Add(RendererComponent& renderer) {
    // Adding twice is harmless: a renderer that has a slot keeps it.
    if (renderer.slot_ != RendererComponent::kNoSlot)
        return;
    if (!renderer.renderKey_)
        renderer.renderKey_ = nextKey_++;
    byKey_[renderer.renderKey_] = Ref<RendererComponent>(&renderer);
    renderer.slot_ = slots_.size();
    renderer.Touch(); // a fresh slot has no items yet
    Slot& slot = slots_.emplace_back();
    slot.renderer = Ref<RendererComponent>(&renderer);
    slot.key = renderer.renderKey_;
    if (renderer.Animated())
        animated_.emplace_back(&renderer);
}

void RenderSystem::Remove(RendererComponent& renderer) {
    size_t i = renderer.slot_;
    if (i == RendererComponent::kNoSlot)
        return;
    RemoveSlot(i);
    renderer.slot_ = RendererComponent::kNoSlot;
    if (renderer.Animated())
        Erase(animated_, renderer);
    // One that was seen keeps its key until its became-invisible change has gone out.
    if (!visibility_.IsVisible(renderer.renderKey_))
        byKey_.erase(renderer.renderKey_);
}

// Removes in constant time by moving the last slot into the gap, so slot order is not stable. With
// four slots, removing slot 1 puts slot 3 there and sets that renderer's index to 1; removing slot
// 3 only pops it.
void RenderSystem::RemoveSlot(size_t i) {
    ReleaseItems(slots_[i]);
    if (i + 1 != slots_.size()) {
        slots_[i] = std::move(slots_.back());
        if (RendererComponent* moved = slots_[i].renderer.Get())
            moved->slot_ = i;
    }
    slots_.pop_back();
}

// Empties the range without shortening the list, since that would shift the ranges of other slots.
// The count drops to zero, so releasing the same slot again adds no holes.
void RenderSystem::ReleaseItems(Slot& slot) {
    for (size_t k = slot.firstItem; k < slot.firstItem + slot.itemCount; ++k)
        items_[k] = DrawItem{};
    holes_ += slot.itemCount;
    slot.itemCount = 0;
}

// The same number of items is overwritten in place; any other number moves the slot to the end of
// the list. Going from 2 items to 3 in a list of 40 leaves 2 holes, starts the new range at 40 and
// makes the list 43 long. The contents of `items` are moved out.
void RenderSystem::PlaceItems(Slot& slot, std::vector<DrawItem>& items) {
    if (items.size() != slot.itemCount) {
        ReleaseItems(slot);
        slot.firstItem = items_.size();
        slot.itemCount = items.size();
        items_.resize(items_.size() + items.size());
    }
    std::move(items.begin(), items.end(), items_.begin() + std::ptrdiff_t(slot.firstItem));
}

void RenderSystem::CompactItems() {
    // Holes cost a skipped item each; compact once they are half of the list.
    if (holes_ < 64 || holes_ * 2 < items_.size())
        return;
    // Copies the live ranges in slot order and points each slot at its new start. A list of 100
    // with 64 holes shrinks to 36; a list of 200 with 64 holes is left alone, because 128 is below
    // 200.
    std::vector<DrawItem> packed;
    packed.reserve(items_.size() - holes_);
    for (Slot& s : slots_) {
        size_t first = packed.size();
        for (size_t k = s.firstItem; k < s.firstItem + s.itemCount; ++k)
            packed.push_back(std::move(items_[k]));
        s.firstItem = first;
    }
    items_ = std::move(packed);
    holes_ = 0;
}

void RenderSystem::QueueParticleHits(ParticleSystem& effect) {
    hitEffects_.emplace_back(&effect);
}

// ---- the frame ------------------------------------------------------------------------------

void RenderSystem::AdvanceEffects() {
    float dt = scene_.GetEngine().GetTime().FrameDelta();
    // Emptied before the loop, because Advance() is handed this system and may queue effects for
    // this frame.
    hitEffects_.clear();
    for (const Ref<RendererComponent>& r : animated_)
        r->Advance(dt, *this);
}

void RenderSystem::DeliverParticleHits() {
    // Taken out first: the calls may reach back into this system.
    std::vector<Ref<ParticleSystem>> effects = std::move(hitEffects_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
    hitEffects_.clear();
    for (const Ref<ParticleSystem>& ref : effects) {
        ParticleSystem* effect = ref.Get();
        if (!effect)
            continue;
        // Collects each object once per effect, so five particles hitting one wall cause one call
        // on either side. The list is complete before any call goes out, so handlers cannot
        // disturb the walk over the collision records.
        std::vector<Ref<GameObject>> hit;
        for (const ParticleCollisionRecord& h : effect->CollisionEvents())
            if (h.other && std::find(hit.begin(), hit.end(), h.other) == hit.end())
                hit.push_back(h.other);
        Ref<GameObject> self(&effect->GetGameObject());
        for (const Ref<GameObject>& other : hit) {
            // Checked again for each object, as an earlier handler may have destroyed either side.
            if (!other || !self)
                continue;
            other->SendToComponents([&](Component& c) { c.OnParticleCollision(*self); });
            self->SendToComponents([&](Component& c) { c.OnParticleCollision(*other); });
        }
    }
}

void RenderSystem::RefreshSlots() {
    std::vector<DrawItem> scratch;
    for (Slot& s : slots_) {
        RendererComponent& r = *s.renderer;
        if (!r.Changed())
            continue;
        scratch.clear();
        r.Items(scratch);
        PlaceItems(s, scratch);
        s.bounds = r.WorldBounds();
        s.layer = r.GetGameObject().Layer();
        s.everywhere = r.Everywhere();
        r.Taken();
    }
    // Compaction changes the start of the ranges, so it has to happen before DrawScene() collects
    // item indices from them.
    CompactItems();
}

VisibilityTracker::Changes RenderSystem::UpdateVisibility(Camera* main,
                                                          std::vector<size_t>& mainSeen) {
    IVec2 screen = scene_.GetEngine().App().ScreenSize();
    std::vector<uint64_t> keys;
    for (const Ref<Camera>& ref : cameras_) {
        Camera* camera = ref.Get();
        if (!camera)
            continue;
        CameraView view = camera->View(screen);
        keys.clear();
        // An invalid view sees nothing, but its empty key list is still reported below, replacing
        // what the camera saw before.
        if (view.Validate().empty()) {
            Frustum frustum = view.GetFrustum();
            for (size_t i = 0; i < slots_.size(); ++i) {
                const Slot& s = slots_[i];
                // A renderer that is everywhere skips the bounds test and counts as seen even
                // without items, though the camera's layer mask still applies to it.
                bool seen = (s.everywhere || (s.itemCount > 0 && frustum.Intersects(s.bounds))) &&
                            camera->cullingMask.Contains(s.layer);
                if (!seen)
                    continue;
                // The tracker gets keys because they hold across frames; the main camera's list
                // takes slot indices, which are good only until a slot is removed.
                keys.push_back(s.key);
                if (camera == main)
                    mainSeen.push_back(i);
            }
        }
        visibility_.SetVisible(camera->renderKey_, keys);
    }
    return visibility_.TakeChanges();
}

void RenderSystem::DeliverVisibility(const VisibilityTracker::Changes& changes) {
    auto send = [&](uint64_t key, bool visible) {
        auto it = byKey_.find(key);
        if (it == byKey_.end())
            return;
        RendererComponent* renderer = it->second.Get();
        // The entry of a renderer removed while visible was kept for this one call and is dropped
        // now. The pointer was fetched beforehand, so the object, if alive, still hears that it
        // became invisible.
        if (!renderer || (!visible && renderer->slot_ == RendererComponent::kNoSlot))
            byKey_.erase(it);
        if (!renderer)
            return;
        renderer->GetGameObject().SendToComponents([&](Component& c) {
            if (visible)
                c.OnBecameVisible();
            else
                c.OnBecameInvisible();
        });
    };
    for (uint64_t key : changes.becameInvisible)
        send(key, false);
    for (uint64_t key : changes.becameVisible)
        send(key, true);
}

void RenderSystem::Draw(Camera* camera, const std::vector<size_t>& seen) {
    // Needs an attached context; EndFrame() calls this only when the service is drawing.
    GlContext& context = *service_.Context();
    context.MakeCurrent();
    FramebufferRef target = context.Backbuffer();
    FrameStats stats;
    if (camera) {
        stats = DrawScene(*camera, seen, target);
    } else {
        // Nothing to see the scene with: black, and the interface on it.
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.size.x, target.size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    int uiDraws = 0;
    if (viewPictureWanted_) {
        // Read before any interface is painted, and the interface is skipped for this frame, so
        // the picture shows the view alone. Clearing the request limits it to one frame.
        viewPicture_ = ReadPixels(target);
        viewPictureWanted_ = false;
    } else if (UiSystem* ui = scene_.System<UiSystem>()) {
        uiDraws = service_.Painter()->Draw(ui->BuildDrawList(), target);
    }

    figures_.drawCalls = stats.drawCalls + uiDraws;
    figures_.maxDrawCalls = std::max(figures_.maxDrawCalls, figures_.drawCalls);
    figures_.triangles = stats.triangles;
    figures_.batchedItems = stats.batchedItems;
}

FrameStats RenderSystem::DrawScene(Camera& camera, const std::vector<size_t>& seen,
                                   const FramebufferRef& target) {
    Renderer& renderer = *service_.GetRenderer();
    CameraView view = camera.View(target.size);

    Environment env;
    env.clearColor = camera.backgroundColor;
    env.ambient = ambient_;
    // Without a light the directional part is switched off by zero intensity, and the ambient
    // light remains.
    if (Light* key = KeyLight())
        env.light = key->Directional();
    else
        env.light.intensity = 0;
    std::vector<size_t> visible;
    for (size_t i : seen) {
        const Slot& s = slots_[i];
        s.renderer->FaceCamera(view);
        s.renderer->Backdrop(env);
        // The renderer takes indices into the shared list: a range starting at 40 with 3 items
        // adds 40, 41 and 42.
        for (size_t k = s.firstItem; k < s.firstItem + s.itemCount; ++k)
            visible.push_back(k);
    }

    // Only the first living volume counts. If it has no profile, the application's settings apply
    // unchanged, even when a later volume has one.
    PostProcessVolume* volume = FirstAlive(volumes_);
    renderer.SetSettings(volume && volume->profile ? volume->profile->AppliedTo(service_.Settings())
                                                   : service_.Settings());
    // Copied afresh for each drawing, so the view's own values set below override the global ones
    // without being written back to the service.
    renderer.Globals() = service_.Globals();
    renderer.Globals().SetVector("_CameraPos", Vec4(view.position, 1));
    renderer.Globals().SetFloat("_Horizon", view.HorizonHeight().value_or(0.0f));
    return renderer.Render(view, items_, std::move(visible), env, target);
}

std::optional<Image> RenderSystem::TakeViewPicture() {
    // Leaves the store empty, so a second call returns nothing until another picture has been
    // kept.
    return std::exchange(viewPicture_, std::nullopt);
}

void RenderSystem::EndFrame() {
    // Visibility, effects and drawing: what a frame costs to show.
    Profile::Scope measured(scene_.GetEngine().GetProfile(), "render");
    AdvanceEffects();
    // Hit handlers may move or change objects, so they run before the refresh and their effects
    // count in this frame's culling.
    DeliverParticleHits();
    RefreshSlots();
    Camera* main = MainCamera();
    std::vector<size_t> mainSeen;
    VisibilityTracker::Changes changes = UpdateVisibility(main, mainSeen);
    figures_.renderersVisible = int(mainSeen.size());
    // Drawn before the visibility calls go out: those may move or disable renderers, and the
    // picture is of what was culled.
    if (service_.Drawing())
        Draw(main, mainSeen);
    DeliverVisibility(changes);
}

// In a run that never draws, the drawing figures stay zero while the visible count is still
// updated every frame.
void RenderSystem::Report(Json& report) const {
    report["drawCalls"] = {{"last", figures_.drawCalls}, {"max", figures_.maxDrawCalls}};
    report["triangles"] = figures_.triangles;
    report["batchedItems"] = figures_.batchedItems;
    report["renderersVisible"] = figures_.renderersVisible;
}

} // namespace sm
