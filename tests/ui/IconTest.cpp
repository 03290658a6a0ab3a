/*
 * Checks how JSON shape lists become icon pixels. The tests load a canvas scene with sprite
 * definitions, take the sprite from the image that names it, and compare its pixels or size with
 * values worked out from the geometry. The cases run from colours and covered area at the
 * reference scale, through extreme float sizes, to a change of screen. After resizing a loaded
 * scene, a draw list has to be built before the sprite is read again.
 */
#include "UiFixture.h"

#include <cmath>

namespace sm::test {
namespace {

using IconTest = UiFixture;

// The expected areas rely on this geometry: the disc of Target reaches up to y = 90 and its stroke
// covers y 93 to 97, so they do not overlap and their areas add up. The background gradient of Sky
// has no red, so red found there comes from the triangle.
constexpr const char* kIcons = R"({
  "Target": {"kind": "sprite", "generator": "icon", "size": [100, 100], "shapes": [
    {"shape": "circle", "center": [50, 50], "radius": 40, "fill": "#ff0000"},
    {"shape": "ring", "center": [50, 50], "radius": 20, "width": 6, "fill": "#ffffff"},
    {"shape": "polyline", "points": [[10, 95], [90, 95]], "width": 4, "fill": [0, 0, 1, 0.5]}]},
  "Sky": {"kind": "sprite", "generator": "icon", "size": [40, 40], "shapes": [
    {"shape": "rect", "min": [0, 0], "max": [40, 40], "radius": 8,
     "fill": {"linear": {"from": [0, 0], "to": [0, 40],
                         "stops": [{"at": 0, "color": "#0000ff"}, {"at": 1, "color": "#00ff00"}]}}},
    {"shape": "polygon", "points": [[10, 10], [30, 10], [20, 30]], "stroke": 2,
     "fill": {"radial": {"center": [20, 20], "radius": 20,
                         "stops": [{"at": 0, "color": "#ffffff"}, {"at": 1, "color": "#000000"}]}}}]}})";

// Gives the covered area in pixels: an opaque pixel counts 1, a half-clear one about 0.5. Alpha is
// the fourth byte of a pixel, hence the start at 3 and the step of 4.
float AlphaSum(const Sprite& s) {
    float sum = 0;
    for (size_t i = 3; i < s.Pixels().size(); i += 4)
        sum += s.Pixels()[i] / 255.0f;
    return sum;
}

void ExpectColor(const Color& got, const Color& want, float tolerance, const char* what = "") {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST_F(IconTest, ShapesRasteriseWithAntiAliasedEdgesAndTheirColours) {
    Load(CanvasScene(R"({"name": "A", "components": [{"type": "RectTransform"},
                                                     {"type": "Image", "_sprite": "Target"}]},
                        {"name": "B", "components": [{"type": "RectTransform"},
                                                     {"type": "Image", "_sprite": "Sky"}]})",
                     "", kIcons));
    const Sprite& target = *Get<UiImage>("Canvas/A").GetSprite();
    EXPECT_EQ(target.Name(), "Target");
    ASSERT_EQ(target.Width(), 100) << "one pixel per unit on the reference screen";
    ASSERT_EQ(target.Height(), 100);
    ExpectColor(target.At(50, 15), Color(1, 0, 0, 1), 0);
    ExpectColor(target.At(50, 70), Color(1, 1, 1, 1), 0, "the ring, over the disc");
    ExpectColor(target.At(2, 2), Color::Clear(), 0);
    ExpectColor(target.At(50, 95), Color(0, 0, 1, 0.5f), 0.01f, "the stroke, half clear");
    // Edges are soft: pixels the circle's edge crosses are partly covered, and the covered
    // area is the disc's (minus the stroke's part of it).
    int soft = 0;
    // The scan stops at the lower half because the stroke higher up has alpha 0.5 throughout and
    // would count as soft. Half the rim is about 126 pixels long, so the count must lie between 88
    // and 138.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            float a = target.At(x, y).a;
            soft += a > 0.05f && a < 0.95f ? 1 : 0;
        }
    float halfRim = math::kPi * 40;
    EXPECT_GT(soft, 0.7f * halfRim) << "about one soft pixel along each pixel of the rim";
    EXPECT_LT(soft, 1.1f * halfRim);
    // Across the rim on the diagonal: covered, partly covered, clear.
    EXPECT_EQ(target.At(77, 77).a, 1);
    // This pixel spans 28 to 29 units from the centre on both axes, so its corners are 39.6 and
    // 41.0 away and the radius of 40 passes between them.
    EXPECT_GT(target.At(78, 78).a, 0.1f);
    EXPECT_LT(target.At(78, 78).a, 0.9f);
    EXPECT_EQ(target.At(79, 79).a, 0);
    float disc = math::kPi * 40 * 40;
    EXPECT_NEAR(AlphaSum(target), disc + 80 * 4 * 0.5f, disc * 0.005f);
    // Premultiplied pixels: the half-clear blue stores half its blue.
    const uint8_t* p = &target.Pixels()[(95 * 100 + 50) * 4];
    // Half of 255 is 127.5, so either rounding passes; blue that was not premultiplied would be
    // 255.
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_NEAR(p[3], 128, 1);

    const Sprite& sky = *Get<UiImage>("Canvas/B").GetSprite();
    // Colours are taken at pixel centres: y = 1.5 of 40 is 0.0375 of the way to green.
    ExpectColor(sky.At(20, 1), Color(0, 0.04f, 0.96f, 1), 0.02f, "blue at the bottom");
    ExpectColor(sky.At(20, 38), Color(0, 0.96f, 0.04f, 1), 0.02f, "green at the top");
    EXPECT_EQ(sky.At(0, 0).a, 0) << "a rounded corner is clear";
    EXPECT_LT(sky.At(20, 16).r, 0.05f) << "a polygon outline is hollow";
    EXPECT_GT(sky.At(20, 10).r, 0.3f) << "its outline takes the radial fill";
}

// Shapes and canvases of any size a float holds are drawn into the pixels they reach, and
// nothing past the canvas is computed as a pixel.
TEST_F(IconTest, ExtremeShapesAndCanvasesRasteriseWithinTheCanvas) {
    // Coordinates of 3e38 are close to the largest float, so adding two of them or squaring one
    // overflows to infinity. The tiny canvas heights would round to zero pixels, yet must still
    // give one row.
    const char* const cases[] = {
        R"("size": [120, 1e-30], "shapes": [{"shape": "circle", "center": [60, 0], "radius": 50,
           "fill": "#ffffff"}])",
        R"("size": [96, 96], "shapes": [{"shape": "polygon", "points": [[-3e38, 0], [48, 96],
           [96, -3e38]], "fill": "#ffffff"}])",
        R"("size": [96, 96], "shapes": [{"shape": "circle", "center": [3e38, -3e38],
           "radius": 3e38, "fill": "#ffffff"}])",
        R"("size": [4096, 1e-9], "shapes": [{"shape": "polyline", "points": [[0, 0], [4096, 1]],
           "width": 3e38, "fill": "#ffffff"}])",
    };
    for (const char* icon : cases) {
        SCOPED_TRACE(icon);
        Load(CanvasScene(
            R"({"name": "A", "components": [{"type": "RectTransform"},
                                                         {"type": "Image", "_sprite": "X"}]})",
            "", std::string(R"({"X": {"kind": "sprite", "generator": "icon", )") + icon + "}}"));
        const Sprite& sprite = *Get<UiImage>("Canvas/A").GetSprite();
        EXPECT_GE(sprite.Width(), 1);
        EXPECT_LE(sprite.Width(), kLargestIconPixels);
        EXPECT_GE(sprite.Height(), 1);
        EXPECT_LE(sprite.Height(), kLargestIconPixels);
    }
}

TEST_F(IconTest, IconsAreDrawnAtTheScreensScale) {
    engine.App().SetScreenSize(3840, 2160);
    Load(CanvasScene(R"({"name": "A", "components": [{"type": "RectTransform"},
                                                     {"type": "Image", "_sprite": "Target"}]})",
                     "", kIcons));
    auto sprite = Get<UiImage>("Canvas/A").GetSprite();
    EXPECT_EQ(sprite->Width(), 200) << "read at twice the reference size";
    EXPECT_EQ(sprite->PixelsPerUnit(), 2);
    EXPECT_EQ(sprite->UnitSize(), Vec2(100));
    float disc = math::kPi * 80 * 80;
    EXPECT_NEAR(AlphaSum(*sprite), disc + 160 * 8 * 0.5f, disc * 0.005f);

    // A smaller screen: the icon is drawn again, sharp at the new size.
    engine.App().SetScreenSize(1280, 720);
    // Read after the resize but before the build, so the version can only rise if building the
    // list redraws the icon. At two thirds scale, 100 units are 66.7 pixels, hence 67.
    uint64_t version = sprite->Version();
    Ui().BuildDrawList();
    EXPECT_EQ(sprite->Width(), 67);
    EXPECT_GT(sprite->Version(), version);
    version = sprite->Version();
    Ui().BuildDrawList();
    EXPECT_EQ(sprite->Version(), version) << "and only once";

    // A canvas whose units are blown up past any texture draws it no larger than one.
    Get<Canvas>("Canvas")._referenceResolution = Vec2(4, 4);
    // On a 1280 x 720 screen the scale now lies between 180 and 320, so 100 units would ask for at
    // least 18,000 pixels.
    Ui().BuildDrawList();
    EXPECT_EQ(sprite->Width(), kLargestIconPixels);
}

} // namespace
} // namespace sm::test
