#pragma once
// The root of a screen-space interface. The canvas places its own object so that canvas
// units become screen pixels: it sits at the centre of the screen and is scaled by a factor
// that follows the screen's size from a reference resolution, blending between matching the
// width and matching the height (in log space, so that halving one side and doubling the
// other cancel out at a blend of one half).
//
// Everything below the canvas object is laid out from the canvas's rectangle (the screen in
// canvas units); every element carries a RectTransform. Canvases draw by sort order, then in
// the order they were enabled; within one, parents before children, children in order:
// what is drawn later is on top, and is hit first.

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"
#include "engine/ui/DrawList.h"

namespace sm {

class Canvas final : public Component {
public:
    static constexpr const char* kTypeName = "Canvas";
    static constexpr Vec2 kDefaultReference{1920, 1080};
    static constexpr float kDefaultMatch = 0.5f;

    Vec2 _referenceResolution = kDefaultReference;
    /// 0 follows the width, 1 the height.
    float _matchWidthOrHeight = kDefaultMatch;
    int _sortOrder = 0;

    static void Describe(Fields<Canvas>& f);

    /// Canvas units to pixels for a screen of `screen` pixels.
    static float ScaleFor(IVec2 screen, Vec2 reference, float match);

    /// The scale and the rectangle of the last layout.
    float Scale() const { return scale_; }
    /// The screen in canvas units, centred on the canvas's origin.
    UiRect Rect() const { return rect_; }
    int SortOrder() const { return _sortOrder; }

    /// Fits the canvas to a screen of `screen` pixels (the layout pass calls it).
    void Place(IVec2 screen);

    void OnEnable() override;
    void OnDisable() override;

private:
    float scale_ = 1;
    UiRect rect_;
};

/// Clips what its element's children draw, and where they can be hit, to the element's
/// rectangle (the viewport of a scroll view).
class RectMask final : public Component {
public:
    static constexpr const char* kTypeName = "RectMask";
};

} // namespace sm
