#pragma once
// The interface of one scene: its canvases, the layout pass, the pointer's ray cast against
// the interface, the dispatch of pointer events (PointerHandlers.h) and the frame's draw list
// (DrawList.h).
//
// The event system runs at the start of every frame, before any fixed step or update: it
// lays the canvases out for the current screen size, casts the pointer against them and
// sends down, up, click and drag events. A handler therefore sees a press in the frame the
// pointer shows it, before game code asks whether the pointer is over the interface.
//
// Every query lays out afresh, so what it answers matches the rectangles as they stand.

#include "engine/platform/Pointer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sm {

class Canvas;

/// One element under the pointer.
struct UiHit {
    Ref<UiGraphic> graphic;
    Ref<GameObject> object;
};

class UiSystem final : public SceneSystem {
public:
    static constexpr float kDefaultDragThreshold = 10; ///< pixels

    UiSystem(Scene& scene, UiFonts& fonts);

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    /// Places every rectangle of every enabled canvas for the current screen size.
    void Layout();

    /// Every element whose graphic is a ray-cast target under `screen`, topmost first.
    std::vector<UiHit> RaycastAll(Vec2 screen);
    /// Whether the pointer, where it is now, is over an element.
    bool IsPointerOverUi();
    /// The hits at the pointer when this frame's events were sent.
    const std::vector<UiHit>& PointerHits() const { return hits_; }

    /// Sends the pointer's events of this frame (the engine calls it at the frame start).
    void ProcessPointer(const Pointer& pointer);
    GameObject* PressedObject() const { return pressed_.Get(); }
    bool Dragging() const { return dragging_; }
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

    /// The screen centre of the rectangle of an active element named `name`, or whose path
    /// ends with `name` when it holds a '/' ("Strip/Bomb"); the topmost such one.
    std::optional<Vec2> Locate(std::string_view name);

    /// Lays out and builds this frame's draw list.
    const UiDrawList& BuildDrawList();
    const UiDrawList& DrawList() const { return drawList_; }
    UiAtlas& Atlas() { return atlas_; }

    void Report(Json& report) const override;

private:
    void Walk(GameObject& object, const Mat4& parentToScreen, const UiRect& parentRect,
              bool clipped, UiRect clip, float canvasScale);
    PointerEvent MakeEvent(Vec2 position) const;
    void Press(const PointerEvent& e, GameObject* over);
    void MoveDrag(PointerEvent& e);
    void Release(const PointerEvent& e, GameObject* over);

    Scene& scene_;
    UiFonts& fonts_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<UiNode> nodes_; // of the last layout, in drawing order; valid within one pass
    std::vector<UiHit> hits_;
    UiAtlas atlas_;
    UiDrawList drawList_;

    float dragThreshold_ = kDefaultDragThreshold;
    Vec2 lastPosition_{0};
    Vec2 pressPosition_{0};
    Ref<GameObject> pressed_;
    Ref<GameObject> dragTarget_;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
};

} // namespace sm
