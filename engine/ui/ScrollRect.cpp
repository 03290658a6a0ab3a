/*
 * Moves a content rectangle inside a viewport by drags, by its own velocity or to a normalised
 * position. OnBeginDrag records the starting points and OnDrag places the content relative to
 * them; OnLateUpdate measures the velocity while the drag lasts and afterwards uses it to glide or
 * spring back. The limits come from EdgeOffset, which compares ContentBounds with the viewport's
 * rectangle, both in the viewport's space.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace sm {

namespace {

/// Moves towards `target` like a critically damped spring that would take about
/// `smoothTime` seconds, never overshooting it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the elasticity is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or passed the target from either side; the leftover speed is
    // dropped so that it cannot carry the value beyond.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

/// How far content pulled `overStretch` past an edge shows: less and less the further.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0)
        return 0;
    // Approaches viewSize without reaching it: in a view of 100, a pull of 50 shows as about 21.6
    // and a pull of 100 as about 35.5.
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

} // namespace

void ScrollRect::Describe(Fields<ScrollRect>& f) {
    f.Field("_content", &ScrollRect::_content);
    f.Field("_viewport", &ScrollRect::_viewport);
    f.Field("_horizontal", &ScrollRect::_horizontal);
    f.Field("_vertical", &ScrollRect::_vertical);
    f.Enum("_movementType", &ScrollRect::_movementType,
           {{"Unrestricted", Movement::Unrestricted},
            {"Elastic", Movement::Elastic},
            {"Clamped", Movement::Clamped}});
    f.Field("_elasticity", &ScrollRect::_elasticity);
    f.Field("_inertia", &ScrollRect::_inertia);
    f.Field("_decelerationRate", &ScrollRect::_decelerationRate);
}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = _viewport.Get())
        return v;
    return GetGameObject().GetComponent<RectTransform>();
}

void ScrollRect::SetVelocity(Vec2 v) {
    // A value that is not finite is ignored and the old velocity kept; a NaN would otherwise
    // spread into the content's position at the next OnLateUpdate.
    if (std::isfinite(v.x) && std::isfinite(v.y))
        velocity_ = v;
}

UiRect ScrollRect::ContentBounds() const {
    RectTransform* content = _content.Get();
    RectTransform* view = Viewport();
    auto corners = content->ScreenCorners();
    Vec2 first = view->ScreenToLocal(corners[0]);
    UiRect b{first, first};
    for (Vec2 c : corners) {
        Vec2 p = view->ScreenToLocal(c);
        b = {glm::min(b.min, p), glm::max(b.max, p)};
    }
    // Content smaller than the view behaves as if it filled it, about its pivot.
    Vec2 excess = glm::max(view->Rect().Size() - b.Size(), Vec2(0));
    // A view 100 high with content 60 high and pivot 1 leaves an excess of 40, all of it added
    // below, so the content's top is what gets held to the view's top.
    b.min -= excess * content->Pivot();
    b.max += excess * (Vec2(1) - content->Pivot());
    return b;
}

Vec2 ScrollRect::EdgeOffset(Vec2 delta) const {
    Vec2 offset(0);
    if (_movementType == Movement::Unrestricted)
        return offset;
    UiRect b = ContentBounds(), view = Viewport()->Rect();
    bool axes[2] = {_horizontal, _vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a])
            continue;
        float toMin = view.min[a] - (b.min[a] + delta[a]);
        float toMax = view.max[a] - (b.max[a] + delta[a]);
        // Content at 10 to 210 in a view of 0 to 100 gives toMin = -10, the move back to the edge.
        // The bounds are at least as large as the view, so both edges cannot be open at once. The
        // tolerance keeps rounding from counting as a pull.
        if (toMin < -0.001f)
            offset[a] = toMin;
        else if (toMax > 0.001f)
            offset[a] = toMax;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* content = _content.Get();
    Vec2 current = content->AnchoredPosition();
    // A locked axis keeps its present value, whatever the drag or glide asked for.
    if (!_horizontal)
        position.x = current.x;
    if (!_vertical)
        position.y = current.y;
    if (position != current)
        content->SetAnchoredPosition(position);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vec2(0);
}

void ScrollRect::OnInitializePotentialDrag(const PointerEvent&) {
    velocity_ = Vec2(0);
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !_content || !Viewport())
        return;
    // Kept in the viewport's space, so that the content follows the pointer one to one at any
    // canvas scale.
    pointerStart_ = Viewport()->ScreenToLocal(e.position);
    contentStart_ = _content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    if (!dragging_ || !_content || !Viewport())
        return;
    // Measured from the start of the drag, not from the last move, so the rubber effect and
    // rounding do not build up.
    Vec2 position = contentStart_ + Viewport()->ScreenToLocal(e.position) - pointerStart_;
    Vec2 offset = EdgeOffset(position - _content->AnchoredPosition());
    // This puts the content exactly on the edge; elastic content then gets back a weakened part of
    // the pull. At 50 past the lower edge the offset is -50, and in a view of 100 the content ends
    // about 21.6 past it.
    position += offset;
    if (_movementType == Movement::Elastic) {
        Vec2 view = Viewport()->Rect().Size();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0)
                position[a] -= RubberDelta(offset[a], view[a]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
}

void ScrollRect::OnLateUpdate() {
    RectTransform* content = _content.Get();
    // An interface element: it keeps the player's pace when the game is slowed or paused.
    float dt = GetTime().RealDelta();
    if (!content || !Viewport() || dt <= 0)
        return;
    Vec2 offset = EdgeOffset(Vec2(0));
    if (!dragging_ && (offset != Vec2(0) || velocity_ != Vec2(0))) {
        Vec2 position = content->AnchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (_movementType == Movement::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                // The spring's target is the edge itself. The speed goes in and comes out by
                // reference, so a glide that runs past the edge flows into the spring without a
                // jolt.
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], speed, _elasticity, dt);
                velocity_[a] = std::abs(speed) < 1 ? 0.0f : speed;
            } else if (_inertia) {
                // Raising the rate to the power dt makes the decay independent of the frame rate:
                // at 0.135, a speed of 1000 is 135 after one second, however many frames that
                // took.
                velocity_[a] *= std::pow(math::Clamp01(_decelerationRate), dt);
                if (std::abs(velocity_[a]) < 1)
                    velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (_movementType == Movement::Clamped) {
            // The step is checked before it is written, so clamped content does not show past the
            // edge even for a frame.
            Vec2 back = EdgeOffset(position - content->AnchoredPosition());
            position += back;
            for (int a = 0; a < 2; ++a)
                if (back[a] != 0)
                    velocity_[a] = 0; // stopped by the edge
        }
        SetContentPosition(position);
    }
    if (dragging_ && _inertia) {
        // Taken from how far the content really moved, so locked axes and edges count. The blend
        // smooths uneven frames: at 60 frames a second each one contributes a sixth, and from 0.1
        // seconds upwards the new value replaces the old.
        Vec2 moved = (content->AnchoredPosition() - previousPosition_) / dt;
        velocity_ = glm::mix(velocity_, moved, std::min(1.0f, dt * 10));
    }
    // Also updated while no drag runs, so the first frame of a drag does not measure an old
    // distance as speed.
    previousPosition_ = content->AnchoredPosition();
}

// Callers must have checked the content and the viewport; both are dereferenced here.
void ScrollRect::EnsureLaidOut() const {
    // A view in a panel that has just been shown has not been laid out yet.
    if (_content->LaidOut() && Viewport()->LaidOut())
        return;
    if (auto* ui = GetScene().System<UiSystem>())
        ui->Layout();
}

Vec2 ScrollRect::NormalizedPosition() const {
    if (!_content || !Viewport())
        return Vec2(0);
    EnsureLaidOut();
    UiRect b = ContentBounds(), view = Viewport()->Rect();
    Vec2 out(0);
    for (int a = 0; a < 2; ++a) {
        float hidden = b.Size()[a] - view.Size()[a];
        // Content from -50 to 250 in a view of 0 to 100 hides 200, so the position is 50 / 200 =
        // 0.25. With nothing hidden the division is avoided and the result is 0 or 1.
        out[a] = hidden <= 0.001f ? (view.min[a] > b.min[a] ? 1.0f : 0.0f)
                                  : (view.min[a] - b.min[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
    SetNormalizedAxis(0, v.x);
    SetNormalizedAxis(1, v.y);
}

void ScrollRect::SetNormalizedAxis(int axis, float value) {
    RectTransform* content = _content.Get();
    if (!content || !Viewport() || !std::isfinite(value))
        return;
    EnsureLaidOut();
    UiRect b = ContentBounds(), view = Viewport()->Rect();
    float hidden = b.Size()[axis] - view.Size()[axis];
    if (hidden <= 0)
        return;
    // The wanted lower edge less the present one. The value is not clamped, so one outside 0 to 1
    // places the content past an edge. The write goes straight to the content and so also moves an
    // axis that is locked for dragging.
    float delta = (view.min[axis] - value * hidden) - b.min[axis];
    Vec2 position = content->AnchoredPosition();
    position[axis] += delta;
    content->SetAnchoredPosition(position);
}

} // namespace sm
