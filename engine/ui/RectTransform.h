#pragma once
// The rectangle of an interface element, placed inside its parent's rectangle.
//
// Anchors (0..1 of the parent's rectangle) give the part of the parent the element follows;
// equal anchors pin a point, different ones stretch. The pivot (0..1 of the element's own
// rectangle) is the point that sits at the anchored position and about which it turns and
// scales. The size is the anchors' span plus the size delta. Offsets are the element's
// lower-left and upper-right corners relative to their anchors.
//
// Interface space is screen space: the canvas turns canvas units into pixels, so an
// element's world position is its pivot in pixels from the bottom left of the screen, and
// code may place an element by screen position through its Transform. After the first
// layout the Transform holds the element's position; the anchored position is read from it,
// so moving either keeps the other in step. Before it, the level data's anchored position
// counts and the Transform's position is overwritten.

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"
#include "engine/ui/DrawList.h"

#include <array>

namespace sm {

/// A screen point in the space of an element whose space maps to the screen by `toScreen`.
Vec2 ScreenToElement(const Mat4& toScreen, Vec2 screen);

class RectTransform final : public Component {
public:
    static constexpr const char* kTypeName = "RectTransform";

    Vec2 _anchorMin{0.5f};
    Vec2 _anchorMax{0.5f};
    Vec2 _pivot{0.5f};
    Vec2 _anchoredPosition{0};
    Vec2 _sizeDelta{100, 100};

    static void Describe(Fields<RectTransform>& f);

    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const { return _sizeDelta; }
    /// These keep the anchored position (and so move the rectangle when anchors change).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);

    /// Lower-left corner relative to the lower-left anchor.
    Vec2 OffsetMin() const;
    /// Upper-right corner relative to the upper-right anchor.
    Vec2 OffsetMax() const;
    /// Moves one corner; the other stays.
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    /// The rectangle in the element's own space (its pivot at the origin), for the parent's
    /// rectangle of the last layout.
    UiRect Rect() const;
    /// Corners on screen, pixels: lower left, upper left, upper right, lower right.
    std::array<Vec2, 4> ScreenCorners() const;
    /// The smallest screen rectangle holding the corners.
    UiRect ScreenRect() const;
    /// The centre of the rectangle on screen.
    Vec2 ScreenCenter() const;
    /// A screen point in the element's own space.
    Vec2 ScreenToLocal(Vec2 screen) const;

    /// Places the element for its parent's rectangle (in the parent's own space). Called by
    /// the layout pass; writes the Transform only when the position changes.
    void Layout(const UiRect& parent);
    bool LaidOut() const { return laidOut_; }

private:
    Vec2 AnchorReference(const UiRect& parent) const;
    void WritePosition(Vec2 anchored);

    UiRect parent_;
    bool laidOut_ = false;
};

} // namespace sm
