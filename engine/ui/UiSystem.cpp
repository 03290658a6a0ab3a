/*
 * Lays out a scene's canvases, finds what lies under the pointer, dispatches pointer events and
 * builds the draw list. Layout flattens the object trees into nodes_ in drawing order; drawing
 * reads that list forwards, while ray casts and name lookups read it backwards to meet the topmost
 * element first. The press and drag state lives between frames in ProcessPointer's helpers, which
 * hold their targets as Refs because handlers may destroy objects. Any query rebuilds nodes_, so
 * pointers or iterators into it must not be kept across one.
 */
#include "engine/ui/UiSystem.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace sm {

namespace {

/// From `start` up through its parents, the first object with an active component that
/// implements I.
template <class I> GameObject* HandlerObject(GameObject* start) {
    // The search includes the start itself, and a null start (nothing under the pointer) gives
    // null.
    for (GameObject* o = start; o; o = o->Parent())
        for (auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get()))
                return o;
    return nullptr;
}

/// Calls `call` on every active component of `o` that implements I. A handler may change
/// the object (add, remove or disable components): the list is taken first and each
/// target is looked up again before its call.
template <class I, class F> void Send(GameObject* o, F&& call) {
    if (!o)
        return;
    std::vector<Ref<Component>> targets;
    for (auto& c : o->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& t : targets)
        if (Component* c = t.Get(); c && c->IsActiveAndEnabled())
            call(*dynamic_cast<I*>(c));
}

std::string PathOf(const GameObject& o) {
    std::string path = o.Name();
    for (const GameObject* p = o.Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

bool NameMatches(const GameObject& o, std::string_view name) {
    if (name.find('/') == std::string_view::npos)
        return o.Name() == name;
    // A name with a slash must match whole path parts at the end: "Strip/Bomb" fits
    // "Canvas/Strip/Bomb", but "trip/Bomb" does not, since the character before the match has to
    // be a slash.
    std::string path = PathOf(o);
    return path == name || (path.size() > name.size() &&
                            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                            path[path.size() - name.size() - 1] == '/');
}

// The upright box around the four transformed corners. For a rotated rectangle it is larger than
// the rectangle itself, and so is the clip area made from it.
UiRect ScreenBounds(const Mat4& toScreen, const UiRect& r) {
    Vec2 c[4] = {Vec2(toScreen * Vec4(r.min, 0, 1)), Vec2(toScreen * Vec4(r.min.x, r.max.y, 0, 1)),
                 Vec2(toScreen * Vec4(r.max, 0, 1)), Vec2(toScreen * Vec4(r.max.x, r.min.y, 0, 1))};
    UiRect b{c[0], c[0]};
    for (Vec2 p : c)
        b = {glm::min(b.min, p), glm::max(b.max, p)};
    return b;
}

} // namespace

UiSystem::UiSystem(Scene& scene, UiFonts& fonts) : scene_(scene), fonts_(fonts) {}

void UiSystem::AddCanvas(Canvas& canvas) {
    // Canvases that are gone are dropped here, and one already listed is not added again, so it
    // can't be laid out and drawn twice.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == &canvas)
            return;
    canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::Layout() {
    nodes_.clear();
    IVec2 screen = scene_.GetEngine().App().ScreenSize();
    std::vector<Canvas*> order;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled())
            order.push_back(c);
    // The sort is stable, so canvases with equal sort orders keep the order in which they were
    // added, and later ones are drawn on top.
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    for (Canvas* canvas : order) {
        // Placing comes before the matrix, rectangle and scale are read, as the whole subtree is
        // laid out from them. The canvas's world space serves as screen space.
        canvas->Place(screen);
        Mat4 toScreen = canvas->GetTransform().LocalToWorld();
        for (Transform* child : canvas->GetTransform().Children())
            Walk(child->GetGameObject(), toScreen, canvas->Rect(), false, {}, canvas->Scale());
    }
}

void UiSystem::Walk(GameObject& object, const Mat4& parentToScreen, const UiRect& parentRect,
                    bool clipped, UiRect clip, float canvasScale) {
    // A canvas inside another is laid out and drawn as a root of its own.
    if (!object.ActiveInHierarchy() || object.GetComponent<Canvas>())
        return;
    auto* rect = object.GetComponent<RectTransform>();
    UiRect local = parentRect;
    if (rect) {
        // The rectangle is laid out before Rect and the local matrix are read. An object without a
        // RectTransform hands its parent's rectangle on to its children; its own node has a null
        // rect, which drawing and Locate skip.
        rect->Layout(parentRect);
        local = rect->Rect();
    }
    Mat4 toScreen = parentToScreen * object.GetTransform().LocalMatrix();
    // The node is stored before its own mask is applied, so a mask clips its descendants but not
    // its own graphics. Parents precede their children, which puts children on top.
    nodes_.push_back(UiNode{&object, rect, toScreen, local, clipped, clip, canvasScale});
    if (auto* mask = object.GetComponent<RectMask>(); rect && mask && mask->IsActiveAndEnabled()) {
        UiRect r = ScreenBounds(toScreen, local);
        // Nested masks only narrow the area: 0 to 100 with 50 to 200 inside leaves 50 to 100. The
        // clip is passed by value, so siblings of the masked object are unaffected.
        clip = clipped ? clip.Intersect(r) : r;
        clipped = true;
    }
    for (Transform* child : object.GetTransform().Children())
        Walk(child->GetGameObject(), toScreen, local, clipped, clip, canvasScale);
}

std::vector<UiHit> UiSystem::RaycastAll(Vec2 screen) {
    Layout();
    std::vector<UiHit> hits;
    // Both nodes and the components of each are walked backwards, the reverse of drawing order, so
    // the first hit is what was drawn last.
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
        const auto& comps = node->object->Components();
        for (auto c = comps.rbegin(); c != comps.rend(); ++c) {
            auto* g = dynamic_cast<UiGraphic*>(c->get());
            if (g && g->IsActiveAndEnabled() && g->RaycastTarget() && g->HitTest(screen, *node))
                hits.push_back(UiHit{g, node->object});
        }
    }
    return hits;
}

bool UiSystem::IsPointerOverUi() {
    return !RaycastAll(scene_.GetEngine().GetPointer().Position()).empty();
}

PointerEvent UiSystem::MakeEvent(Vec2 position) const {
    PointerEvent e;
    e.position = position;
    e.delta = position - lastPosition_;
    e.pressPosition = pressPosition_;
    e.pressed = pressed_;
    e.dragging = dragging_;
    return e;
}

void UiSystem::ProcessPointer(const Pointer& pointer) {
    Vec2 position = pointer.Position();
    hits_ = RaycastAll(position);
    GameObject* over = hits_.empty() ? nullptr : hits_.front().object.Get();
    PointerEvent e = MakeEvent(position);
    e.over = over;
    // Press, drag and release run in this order, so a press and release within one frame can still
    // click, and the last movement reaches the drag target before its drag ends.
    if (pointer.WentDown())
        Press(e, over);
    if (dragTarget_ && (pointer.Held() || pointer.WentUp()))
        MoveDrag(e);
    if (pointer.WentUp()) {
        // The event is made anew because Press and MoveDrag may have changed the press and drag
        // fields since the first one was filled.
        PointerEvent up = MakeEvent(position);
        up.over = over;
        Release(up, over);
    }
    // Updated last: MakeEvent and MoveDrag measure this frame's movement against the previous
    // position.
    lastPosition_ = position;
}

void UiSystem::Press(const PointerEvent& event, GameObject* over) {
    PointerEvent e = event;
    pressPosition_ = e.pressPosition = e.position;
    GameObject* down = HandlerObject<PointerDownHandler>(over);
    Send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // A down handler takes the press; without one, the nearest click handler does, so a click-only
    // element can still be pressed.
    pressed_ = down ? down : HandlerObject<PointerClickHandler>(over);
    eligibleForClick_ = true;
    dragging_ = false;
    // The drag target is searched for separately and may differ from the pressed object, such as a
    // draggable parent around a button.
    dragTarget_ = HandlerObject<DragHandler>(over);
    e.pressed = pressed_;
    Send<DragHandler>(dragTarget_.Get(), [&](DragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void UiSystem::MoveDrag(PointerEvent& e) {
    GameObject* target = dragTarget_.Get();
    if (!target)
        return;
    // The distance is measured from the press, not from the last frame. With a threshold of 10, a
    // press at (100, 100) becomes a drag at (106, 108). An object that is both pressed and dragged
    // keeps its press and can still be clicked.
    if (!dragging_ && glm::distance(e.position, pressPosition_) >= dragThreshold_) {
        dragging_ = e.dragging = true;
        Send<DragHandler>(target, [&](DragHandler& h) { h.OnBeginDrag(e); });
        // The drag takes the press over: the pressed element is released, without a click.
        if (pressed_.Get() != target) {
            Send<PointerUpHandler>(pressed_.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            pressed_.Reset();
            e.pressed.Reset();
            eligibleForClick_ = false;
        }
    }
    // The target is read again through its Ref, since OnBeginDrag may have destroyed it.
    if (dragging_ && e.position != lastPosition_)
        Send<DragHandler>(dragTarget_.Get(), [&](DragHandler& h) { h.OnDrag(e); });
}

void UiSystem::Release(const PointerEvent& e, GameObject* over) {
    GameObject* pressed = pressed_.Get();
    Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* click = HandlerObject<PointerClickHandler>(over);
    // A click needs the handler under the release point to be the pressed object, so the pointer
    // may leave and return, but releasing elsewhere cancels it.
    if (pressed && pressed == click && eligibleForClick_)
        Send<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    if (dragging_)
        Send<DragHandler>(dragTarget_.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
    // State is cleared after the handlers have run, so PressedObject and Dragging still answer for
    // this press inside them.
    pressed_.Reset();
    dragTarget_.Reset();
    dragging_ = false;
    eligibleForClick_ = false;
}

std::optional<Vec2> UiSystem::Locate(std::string_view name) {
    Layout();
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node)
        if (node->rect && NameMatches(*node->object, name))
            return node->ToScreen(node->local.Center());
    return std::nullopt;
}

const UiDrawList& UiSystem::BuildDrawList() {
    // A glyph atlas that grows while the list is built moves every uv made before: build
    // again (its glyphs are cached by then, so twice is nearly always enough).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The size before the build is compared with the size after it. If the width grew from 512
        // to 1024, a glyph at pixel 256 would move from u 0.5 to 0.25, making the quads already
        // listed wrong.
        IVec2 atlasSize(atlas_.Texture()->Width(), atlas_.Texture()->Height());
        Layout();
        drawList_.Clear();
        drawList_.screenSize = scene_.GetEngine().App().ScreenSize();
        UiMesher mesher(drawList_, atlas_, fonts_);
        for (const UiNode& node : nodes_) {
            if (!node.rect)
                continue;
            mesher.SetClip(node.clipped, node.clip);
            for (auto& c : node.object->Components())
                if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->IsActiveAndEnabled())
                    g->Build(mesher, node);
        }
        if (atlasSize == IVec2(atlas_.Texture()->Width(), atlas_.Texture()->Height()))
            break;
    }
    return drawList_;
}

void UiSystem::Report(Json& report) const {
    size_t canvases = 0;
    for (const Ref<Canvas>& c : canvases_)
        canvases += c && c->IsActiveAndEnabled() ? 1 : 0;
    // Elements, batches and triangles come from the last layout and the last draw list; nothing is
    // rebuilt for the report.
    report["ui"] = {{"canvases", canvases},
                    {"elements", nodes_.size()},
                    {"batches", drawList_.batches.size()},
                    {"triangles", drawList_.indices.size() / 3},
                    {"glyphs", atlas_.GlyphCount()},
                    {"atlasSprites", atlas_.SpriteCount()},
                    {"atlasSize", {atlas_.Texture()->Width(), atlas_.Texture()->Height()}}};
}

} // namespace sm
