/*
 * Works out where an interface element sits inside its parent's rectangle and converts points
 * between the screen and the element's own space. Layout stores the parent's rectangle; from then
 * on the anchored position is derived from the Transform. Setters that move the element go through
 * WritePosition, which keeps the field and the Transform together, and the screen functions build
 * on Rect, which derives the size on demand.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"

namespace sm {

void RectTransform::Describe(Fields<RectTransform>& f) {
    f.Field("_anchorMin", &RectTransform::_anchorMin);
    f.Field("_anchorMax", &RectTransform::_anchorMax);
    f.Field("_pivot", &RectTransform::_pivot);
    f.Field("_anchoredPosition", &RectTransform::_anchoredPosition);
    f.Field("_sizeDelta", &RectTransform::_sizeDelta);
}

// The pivot picks a point between the two anchors. With a parent from -100 to 100, anchors 0 and 1
// and a pivot of 0.25, the reference is -100 + 200 * 0.25 = -50.
Vec2 RectTransform::AnchorReference(const UiRect& parent) const {
    Vec2 anchor = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    return parent.min + parent.Size() * anchor;
}

Vec2 RectTransform::AnchoredPosition() const {
    if (!laidOut_)
        return _anchoredPosition;
    return Vec2(GetTransform().LocalPosition()) - AnchorReference(parent_);
}

void RectTransform::WritePosition(Vec2 anchored) {
    _anchoredPosition = anchored;
    // Without a parent rectangle there is nothing to place against; the stored field waits for the
    // first Layout.
    if (!laidOut_)
        return;
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    Vec2 xy = AnchorReference(parent_) + anchored;
    // Reading the anchored position back from the Transform rounds; a still element must
    // not count as moved every frame.
    if (glm::any(glm::greaterThan(glm::abs(Vec2(local) - xy), Vec2(1e-4f))))
        t.SetLocalPosition(Vec3(xy, local.z));
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    WritePosition(v);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    // Read before the anchor changes: the anchored position is measured from a point that depends
    // on the anchors, so reading it afterwards would leave the element where it was and alter its
    // anchored position instead. The other anchor setter and SetPivot follow the same order.
    Vec2 anchored = AnchoredPosition();
    _anchorMin = v;
    WritePosition(anchored);
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Vec2 anchored = AnchoredPosition();
    _anchorMax = v;
    WritePosition(anchored);
}

void RectTransform::SetPivot(Vec2 v) {
    Vec2 anchored = AnchoredPosition();
    _pivot = v;
    WritePosition(anchored);
}

void RectTransform::SetSizeDelta(Vec2 v) {
    _sizeDelta = v;
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - _sizeDelta * _pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + _sizeDelta * (Vec2(1) - _pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 change = v - OffsetMin();
    // The pivot takes the share of the move that leaves the upper-right corner still. With pivot
    // 0.5, size delta 100 and position 0, moving the offset from -50 to -30 gives position 10 and
    // size delta 80, so the upper offset stays 10 + 40 = 50.
    Vec2 anchored = AnchoredPosition() + change * (Vec2(1) - _pivot);
    _sizeDelta -= change;
    WritePosition(anchored);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 change = v - OffsetMax();
    Vec2 anchored = AnchoredPosition() + change * _pivot;
    _sizeDelta += change;
    WritePosition(anchored);
}

UiRect RectTransform::Rect() const {
    // A parent 200 wide, anchors 0 and 1 and a size delta of -20 give a width of 180; pivot 0.5
    // then puts the rectangle at -90 to 90.
    Vec2 size = parent_.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    Vec2 min = -_pivot * size;
    return {min, min + size};
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    UiRect r = Rect();
    Mat4 m = GetTransform().LocalToWorld();
    auto at = [&](float x, float y) { return Vec2(m * Vec4(x, y, 0, 1)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UiRect RectTransform::ScreenRect() const {
    auto c = ScreenCorners();
    UiRect r{c[0], c[0]};
    for (Vec2 p : c)
        r = {glm::min(r.min, p), glm::max(r.max, p)};
    return r;
}

Vec2 RectTransform::ScreenCenter() const {
    Mat4 m = GetTransform().LocalToWorld();
    return Vec2(m * Vec4(Rect().Center(), 0, 1));
}

Vec2 ScreenToElement(const Mat4& toScreen, Vec2 screen) {
    Mat4 inv = glm::inverse(toScreen);
    // The point of the element's plane that the screen point covers: along the screen's
    // depth axis to where the element's own z is 0.
    Vec4 a = inv * Vec4(screen, 0, 1);
    Vec4 dir = inv * Vec4(0, 0, 1, 0);
    // Solves a.z + t * dir.z = 0. When the plane is seen edge-on, dir.z is near zero and the
    // division would blow up, so t stays 0.
    float t = std::abs(dir.z) > 1e-6f ? -a.z / dir.z : 0.0f;
    return Vec2(a + dir * t);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    return ScreenToElement(GetTransform().LocalToWorld(), screen);
}

void RectTransform::Layout(const UiRect& parent) {
    // Must be read against the old parent rectangle, so that the element follows its anchors when
    // the parent resizes. On the first call laidOut_ is still false and this yields the level
    // data's value.
    Vec2 anchored = AnchoredPosition();
    parent_ = parent;
    laidOut_ = true;
    WritePosition(anchored);
}

} // namespace sm
