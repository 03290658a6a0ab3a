#include "UiFixture.h"

#include <cmath>

namespace sm::test {
namespace {

using LayoutTest = UiFixture;

void ExpectRect(const UiRect& r, Vec2 min, Vec2 max, float tolerance = 0.01f) {
    EXPECT_NEAR(r.min.x, min.x, tolerance);
    EXPECT_NEAR(r.min.y, min.y, tolerance);
    EXPECT_NEAR(r.max.x, max.x, tolerance);
    EXPECT_NEAR(r.max.y, max.y, tolerance);
}

TEST_F(LayoutTest, CanvasScaleBlendsWidthAndHeightMatchInLogSpace) {
    struct Case {
        IVec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},
        {{3840, 2160}, 0.5f, 2.0f},
        {{1280, 720}, 0.0f, 2.0f / 3.0f},
        {{2340, 1080}, 0.0f, 2340.0f / 1920.0f},
        {{2340, 1080}, 1.0f, 1.0f},
        {{2340, 1080}, 0.5f, std::sqrt(2340.0f / 1920.0f)},
        // Twice as wide and half as high: the two sides cancel out at a blend of one half.
        {{3840, 540}, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.screen.x << "x" << c.screen.y << " match " << c.match);
        Load(R"({"objects": [{"name": "Canvas", "components": [
            {"type": "Canvas", "_matchWidthOrHeight": )" +
             std::to_string(c.match) + "}]}]}");
        engine.App().SetScreenSize(c.screen.x, c.screen.y);
        Ui().Layout();
        auto& canvas = Get<Canvas>("Canvas");
        EXPECT_NEAR(canvas.Scale(), c.scale, 1e-4f);
        // The canvas rectangle is the screen in canvas units, and its units map to pixels.
        EXPECT_NEAR(canvas.Rect().Size().x * canvas.Scale(), c.screen.x, 0.01f);
        EXPECT_NEAR(canvas.Rect().Size().y * canvas.Scale(), c.screen.y, 0.01f);
        EXPECT_EQ(Object("Canvas").GetTransform().Position(), Vec3(Vec2(c.screen) * 0.5f, 0));
    }
}

constexpr const char* kAnchored = R"(
    {"name": "Strip", "components": [{"type": "RectTransform", "_anchorMin": [0, 0],
      "_anchorMax": [1, 0], "_pivot": [0.5, 0], "_anchoredPosition": [0, 20],
      "_sizeDelta": [-40, 200]}]},
    {"name": "Corner", "components": [{"type": "RectTransform", "_anchorMin": [1, 1],
      "_anchorMax": [1, 1], "_pivot": [1, 1], "_anchoredPosition": [-10, -10],
      "_sizeDelta": [100, 60]}],
     "children": [{"name": "Inner", "components": [{"type": "RectTransform",
       "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [-20, -20]}]}]})";

TEST_F(LayoutTest, AnchoredRectanglesFollowScreenResize) {
    Load(CanvasScene(kAnchored));
    for (IVec2 screen : {IVec2(1920, 1080), IVec2(2340, 1080), IVec2(1280, 720)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        engine.App().SetScreenSize(screen.x, screen.y);
        Frames(1);
        float s = Get<Canvas>("Canvas").Scale();
        Vec2 w(screen);
        // Stretched along the bottom, 20 units in from each side and 20 up.
        ExpectRect(Get<RectTransform>("Canvas/Strip").ScreenRect(), Vec2(20 * s, 20 * s),
                   Vec2(w.x - 20 * s, 220 * s));
        // Pinned to the top-right corner, 10 units in, with its size kept in units.
        ExpectRect(Get<RectTransform>("Canvas/Corner").ScreenRect(),
                   Vec2(w.x - 110 * s, w.y - 70 * s), Vec2(w.x - 10 * s, w.y - 10 * s));
        // A child stretched inside its parent, with 10 units of margin.
        ExpectRect(Get<RectTransform>("Canvas/Corner/Inner").ScreenRect(),
                   Vec2(w.x - 100 * s, w.y - 60 * s), Vec2(w.x - 20 * s, w.y - 20 * s));
        EXPECT_EQ(Get<RectTransform>("Canvas/Corner").AnchoredPosition(), Vec2(-10, -10))
            << "a resize keeps the anchored position";
    }
}

TEST_F(LayoutTest, OffsetsAndTransformMovesStayInStep) {
    Load(CanvasScene(kAnchored));
    Frames(1);
    auto& strip = Get<RectTransform>("Canvas/Strip");
    EXPECT_EQ(strip.OffsetMin(), Vec2(20, 20));
    EXPECT_EQ(strip.OffsetMax(), Vec2(-20, 220));

    // Both corners moved by the same amount shift the strip and keep its size.
    strip.SetOffsetMax(strip.OffsetMax() + Vec2(-70, 0));
    strip.SetOffsetMin(strip.OffsetMin() + Vec2(-70, 0));
    Frames(1);
    ExpectRect(strip.ScreenRect(), Vec2(-50, 20), Vec2(1830, 220));
    EXPECT_EQ(strip.SizeDelta(), Vec2(-40, 200));
    // One corner alone resizes.
    strip.SetOffsetMax(Vec2(-70, 320));
    Frames(1);
    ExpectRect(strip.ScreenRect(), Vec2(-50, 20), Vec2(1850, 320));

    // Placing an element by screen position through its Transform moves its rectangle, and
    // the anchored position follows.
    auto& corner = Get<RectTransform>("Canvas/Corner");
    corner.GetTransform().SetPosition(Vec3(400, 300, 0));
    Frames(1);
    ExpectRect(corner.ScreenRect(), Vec2(300, 240), Vec2(400, 300));
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(400 - 1920, 300 - 1080));
    ExpectRect(Get<RectTransform>("Canvas/Corner/Inner").ScreenRect(), Vec2(310, 250),
               Vec2(390, 290));

    // Changing the pivot keeps the anchored position: the rectangle moves about it.
    corner.SetPivot(Vec2(0.5f, 0.5f));
    Frames(1);
    ExpectRect(corner.ScreenRect(), Vec2(350, 270), Vec2(450, 330));
}

} // namespace
} // namespace sm::test
