/*
 * Drives a scroll view with pointer moves and direct calls, then reads back the content's anchored
 * position and the view's velocity. In the horizontal scenes the scrollable range is 1200 - 400 =
 * 800 units, so the row's x runs from 0 at the start to -800 at the end. Gliding and springing
 * back need frames to pass, while setting a normalised position places the content at once.
 */
#include "UiFixture.h"

#include <cmath>

namespace sm::test {
namespace {

using ScrollTest = UiFixture;

// A 400 x 100 view at the screen centre (x 760..1160) over a 1200-unit row that starts at
// its left edge.
std::string ScrollScene(const char* movement) {
    return CanvasScene(std::string(R"(
    {"name": "View", "components": [
        {"type": "RectTransform", "_sizeDelta": [400, 100]},
        {"type": "Image", "_color": [0, 0, 0, 0]}, {"type": "RectMask"},
        {"type": "ScrollRect", "_content": "Canvas/View/Row", "_vertical": false,
         "_movementType": ")") +
                       movement + R"("}],
     "children": [{"name": "Row", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0.5], "_anchorMax": [0, 0.5],
         "_pivot": [0, 0.5], "_sizeDelta": [1200, 100]}]}]})");
}

TEST_F(ScrollTest, InertiaDecaysAfterTheReleaseAndStopMovementZeroesIt) {
    Load(ScrollScene("Clamped"));
    auto& view = Get<ScrollRect>("Canvas/View");
    auto& row = Get<RectTransform>("Canvas/View/Row");
    // Twenty pixels a frame is 1200 units per second, so the bound of -100 leaves wide room for
    // how the release speed is measured.
    Drag({1100, 540}, {900, 540}, 10);
    ASSERT_LT(view.Velocity().x, -100) << "a swipe leaves the content moving left";
    EXPECT_EQ(view.Velocity().y, 0) << "horizontal only";

    // Each frame keeps 0.135 per second of the speed, and the content moves on by it.
    for (int i = 0; i < 5; ++i) {
        // Both are read before the frame because order matters inside it: the speed first decays
        // to 0.135^(1/60), about 0.967 of itself, and the decayed speed then moves the row.
        float v = view.Velocity().x, x = row.AnchoredPosition().x;
        Frames(1);
        float kept = std::pow(0.135f, kDt);
        EXPECT_NEAR(view.Velocity().x, v * kept, 1e-3f * std::abs(v));
        EXPECT_NEAR(row.AnchoredPosition().x, x + view.Velocity().x * kDt, 1e-3f);
    }
    view.StopMovement();
    EXPECT_EQ(view.Velocity(), Vec2(0));
    float x = row.AnchoredPosition().x;
    Frames(10);
    EXPECT_EQ(row.AnchoredPosition().x, x) << "stopped where it was";

    // Left alone, the glide dies out (under one unit per second it stops).
    view.SetVelocity(Vec2(-300, 0));
    // From 300 the speed falls below 1 after about 2.85 seconds, or 171 frames, so 240 are enough.
    Frames(240);
    EXPECT_EQ(view.Velocity(), Vec2(0));
}

TEST_F(ScrollTest, ClampedContentStopsAtTheEdgesAndNormalisedPositionsPlaceIt) {
    Load(ScrollScene("Clamped"));
    auto& view = Get<ScrollRect>("Canvas/View");
    auto& row = Get<RectTransform>("Canvas/View/Row");
    Frames(1);
    EXPECT_EQ(view.HorizontalNormalizedPosition(), 0);
    // One frame at this speed would carry the row about 1667 units, twice the whole range, so the
    // clamp must catch an overshoot within a single step.
    view.SetVelocity(Vec2(-100000, 0));
    Frames(10);
    EXPECT_NEAR(row.AnchoredPosition().x, -800, 1e-3f) << "its right end at the view's";
    EXPECT_EQ(view.Velocity().x, 0) << "the edge stops it";
    EXPECT_NEAR(view.HorizontalNormalizedPosition(), 1, 1e-5f);

    view.SetHorizontalNormalizedPosition(0.25f);
    EXPECT_NEAR(row.AnchoredPosition().x, -200, 1e-3f);
    EXPECT_NEAR(view.HorizontalNormalizedPosition(), 0.25f, 1e-5f);

    // A drag past the start stops at it.
    Drag({800, 540}, {1150, 540}, 5);
    // The pointer travels 350 to the right while only 200 units remain.
    EXPECT_NEAR(row.AnchoredPosition().x, 0, 1e-3f);
}

TEST_F(ScrollTest, AViewInAPanelJustShownScrollsToItsEnds) {
    Load(CanvasScene(R"({"name": "Panel", "active": false, "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}],
      "children": [{"name": "View", "components": [
        {"type": "RectTransform", "_sizeDelta": [400, 100]}, {"type": "Image"},
        {"type": "ScrollRect", "_content": "Canvas/Panel/View/List", "_horizontal": false}],
       "children": [{"name": "List", "components": [
        {"type": "RectTransform", "_anchorMin": [0.5, 1], "_anchorMax": [0.5, 1],
         "_pivot": [0.5, 1], "_anchoredPosition": [0, 250], "_sizeDelta": [400, 500]}]}]}]})"));
    Object("Canvas/Panel").SetActive(true);
    auto& view = Get<ScrollRect>("Canvas/Panel/View");
    auto& list = Get<RectTransform>("Canvas/Panel/View/List");
    // No frame has run since the panel was shown, so the setter must find the sizes without one.
    // The list starts at y 250, which makes both ends a real move within its range of 500 - 100 =
    // 400.
    view.SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(list.AnchoredPosition().y, 0, 1e-3f) << "its top at the view's top";
    view.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(list.AnchoredPosition().y, 400, 1e-3f) << "its bottom at the view's bottom";
    EXPECT_NEAR(view.VerticalNormalizedPosition(), 0, 1e-5f);
    Frames(1);
    // With y pointing up the view spans 490..590, and the list's top is now 400 above 590.
    EXPECT_EQ(list.ScreenRect(), (UiRect{{760, 490}, {1160, 990}}));
}

TEST_F(ScrollTest, EndDragActsAsAReleaseAndElasticContentSpringsBack) {
    Load(ScrollScene("Elastic"));
    auto& view = Get<ScrollRect>("Canvas/View");
    auto& row = Get<RectTransform>("Canvas/View/Row");
    Mouse().Down({900, 540});
    Frames(1);
    Mouse().Move({920, 540}); // the drag begins here
    Frames(1);
    Mouse().Move({1020, 540});
    Frames(1);
    // Pulled past its start, the content shows less than the pointer moved.
    float pulled = row.AnchoredPosition().x;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 90) << "pulled 100 past the edge";
    view.EndDrag();
    // The button is still down here. Clearing the speed leaves the spring as the only thing that
    // can move the row in the next frame.
    view.StopMovement();
    EXPECT_FALSE(view.Dragging());
    Mouse().Move({1100, 540});
    Frames(1);
    EXPECT_LT(row.AnchoredPosition().x, pulled) << "ignores the rest of the drag, springs back";
    Frames(60);
    EXPECT_NEAR(row.AnchoredPosition().x, 0, 0.01f);
    Mouse().Up({1100, 540});
    Frames(1);
}

} // namespace
} // namespace sm::test
