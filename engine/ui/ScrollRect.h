#pragma once
// A scroll view: dragging moves its content inside its viewport; released, the content
// glides on with its velocity, which decays by `_decelerationRate` per second (the share left
// after one second) until it falls under one unit per second. "Clamped" content never leaves
// the viewport's edges; "Elastic" content may be pulled past them and springs back within
// about `_elasticity` seconds; "Unrestricted" goes anywhere.
//
// The content is a child of the viewport (the scroll view's own element unless another is
// given), neither turned nor scaled against it; positions and velocities are in the
// viewport's units. The viewport wants a graphic (a clear image will do) so that a drag on
// an empty part of it reaches the scroll view, and a RectMask to clip what leaves it.
// Normalised positions run from 0 (content at its left or bottom end) to 1 (right or top);
// they can be read and set as soon as the view is active, before it has been drawn.

#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace sm {

class ScrollRect final : public Component, public DragHandler {
public:
    static constexpr const char* kTypeName = "ScrollRect";

    enum class Movement { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    Movement _movementType = Movement::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;

    static void Describe(Fields<ScrollRect>& f);

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v);
    /// The content stops where it is.
    void StopMovement() { velocity_ = Vec2(0); }
    /// Ends the current drag as a release of the pointer would; the rest of that drag is
    /// ignored.
    void EndDrag() { dragging_ = false; }
    bool Dragging() const { return dragging_; }

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 v);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

    void OnDisable() override;
    void OnLateUpdate() override;
    // Public so that a control inside the view can hand its drags on to the view.
    void OnInitializePotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

private:
    RectTransform* Viewport() const;
    void EnsureLaidOut() const;
    /// The content's rectangle in the viewport's space, at least as large as the viewport.
    UiRect ContentBounds() const;
    /// How far the content, moved by `delta`, would have to move back to respect the edges.
    Vec2 EdgeOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    void SetNormalizedAxis(int axis, float value);

    Vec2 velocity_{0};
    Vec2 pointerStart_{0};
    Vec2 contentStart_{0};
    Vec2 previousPosition_{0};
    bool dragging_ = false;
};

} // namespace sm
