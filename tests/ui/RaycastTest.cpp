/*
 * Checks which UI elements lie under a screen point and where a named element is. Both tests load
 * the same layered scene, in which later siblings and children lie on top, and query it directly
 * or through the mouse. Direct queries follow a changed setting at once, while the pointer state
 * is read after a frame has run.
 */
#include "UiFixture.h"

namespace sm::test {
namespace {

using RaycastTest = UiFixture;

// Screen = canvas units + (960, 540) at 1920 x 1080.
constexpr const char* kLayers = R"(
    {"name": "Back", "components": [{"type": "RectTransform", "_sizeDelta": [1000, 600]},
                                    {"type": "Image", "_color": "#20202080"}],
     "children": [
        {"name": "Play", "components": [
            {"type": "RectTransform", "_anchoredPosition": [-200, 0], "_sizeDelta": [200, 80]},
            {"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1],
             "_sizeDelta": [0, 0]},
            {"type": "Text", "_text": "Play"}]}]},
        {"name": "Hidden", "active": false, "components": [
            {"type": "RectTransform", "_anchoredPosition": [200, 0], "_sizeDelta": [200, 80]},
            {"type": "Image"}]}]},
    {"name": "Glass", "components": [{"type": "RectTransform", "_sizeDelta": [1000, 600]},
                                     {"type": "Image", "_raycastTarget": false}]},
    {"name": "View", "components": [
        {"type": "RectTransform", "_anchoredPosition": [0, 400], "_sizeDelta": [300, 100]},
        {"type": "Image"}, {"type": "RectMask"}],
     "children": [{"name": "Item", "components": [
        {"type": "RectTransform", "_anchoredPosition": [150, 0], "_sizeDelta": [100, 100]},
        {"type": "Image"}]}]})";

// Keeps the order of the hits, since that order is what the tests compare. A hit without an object
// becomes "?", so it shows up as a mismatch instead of a null access.
std::vector<std::string> Names(const std::vector<UiHit>& hits) {
    std::vector<std::string> names;
    for (const UiHit& h : hits)
        names.push_back(h.object ? h.object->Name() : "?");
    return names;
}

TEST_F(RaycastTest, ReturnsEveryTargetTopmostFirstAndPassesThroughTheRest) {
    Load(CanvasScene(kLayers));
    using V = std::vector<std::string>;
    // The label on the button, the button, the panel; the glass over all of them is no target.
    EXPECT_EQ(Names(Ui().RaycastAll({760, 540})), (V{"Label", "Play", "Back"}));
    EXPECT_EQ(Names(Ui().RaycastAll({1000, 700})), (V{"Back"}));
    // This point is the centre of Hidden, 200 units to the right of the middle.
    EXPECT_EQ(Names(Ui().RaycastAll({1160, 540})), (V{"Back"})) << "inactive elements are skipped";
    EXPECT_TRUE(Ui().RaycastAll({100, 100}).empty());

    // Inside a mask only: the item's right part sticks out of its view.
    EXPECT_EQ(Names(Ui().RaycastAll({1080, 940})), (V{"Item", "View"}));
    // The view spans x 810 to 1110 and the item 1060 to 1160. So 1080 lies in both, while 1140 is
    // inside the item but past the mask's edge.
    EXPECT_TRUE(Ui().RaycastAll({1140, 940}).empty()) << "clipped away by the view's mask";

    // Turning off raycast targets passes through them, too.
    Get<UiText>("Canvas/Back/Play/Label").SetRaycastTarget(false);
    EXPECT_EQ(Names(Ui().RaycastAll({760, 540})), (V{"Play", "Back"}));

    // Moving the mouse is not enough by itself; the frame that follows updates the pointer's hits.
    Mouse().Move({760, 540});
    Frames(1);
    EXPECT_TRUE(Ui().IsPointerOverUi());
    EXPECT_EQ(Names(Ui().PointerHits()), (V{"Play", "Back"}));
    Mouse().Move({100, 100});
    Frames(1);
    EXPECT_FALSE(Ui().IsPointerOverUi());

    // A disabled canvas is not there at all.
    Get<Canvas>("Canvas").SetEnabled(false);
    EXPECT_TRUE(Ui().RaycastAll({760, 540}).empty());
}

TEST_F(RaycastTest, ElementLocatorGivesTheCentreOfANamedActiveElement) {
    Load(CanvasScene(kLayers));
    auto centre = engine.LocateElement("Play");
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, Vec2(760, 540));
    EXPECT_EQ(engine.LocateElement("Back/Play"), centre) << "a path ending names it too";
    EXPECT_FALSE(engine.LocateElement("Hidden")) << "inactive";
    EXPECT_FALSE(engine.LocateElement("Nothing"));
    EXPECT_FALSE(engine.LocateElement("ack/Play")) << "paths match whole names only";

    // The centre of its rectangle, wherever the pivot is, and after a resize.
    Get<RectTransform>("Canvas/Back/Play").SetPivot(Vec2(0, 0));
    engine.App().SetScreenSize(3840, 2160);
    // With its pivot at the lower left, the button starts at (-200, 0) and its centre is at (-100,
    // 40) units. At twice the scale around (1920, 1080) that is (1720, 1160). No frame runs after
    // the resize, so the lookup itself must work with an up-to-date layout.
    EXPECT_EQ(engine.LocateElement("Play"), Vec2(1920 + 2 * (-200 + 100), 1080 + 2 * 40));
}

} // namespace
} // namespace sm::test
