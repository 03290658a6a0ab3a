/*
 * Checks the geometry that images put into the UI draw list. The tests load a canvas, change an
 * image through its setters, build the list and compare positions, texture coordinates, batches
 * and clip rectangles with values worked out by hand. Radial and linear fills come first, then
 * nine-part slicing, then batching and the atlas. Elements that would add quads of their own are
 * kept inactive while another one is measured, and every list is read before the next one is
 * built.
 */
#include "UiFixture.h"

#include <cmath>
#include <limits>

namespace sm::test {
namespace {

using ImageTest = UiFixture;

// "Cool" covers screen x 860..1060, y 490..590 (200 x 100, not square on purpose).
constexpr const char* kImages = R"(
    {"name": "Cool", "components": [{"type": "RectTransform", "_sizeDelta": [200, 100]},
        {"type": "Image", "_type": "Filled", "_fillMethod": "Radial", "_fillOrigin": 2,
         "_fillAmount": 3}]},
    {"name": "Bar", "active": false, "components": [{"type": "RectTransform", "_sizeDelta": [200, 100]},
        {"type": "Image", "_type": "Filled", "_fillMethod": "Horizontal", "_fillAmount": 0.5}]},
    {"name": "Slab", "active": false, "components": [
        {"type": "RectTransform", "_sizeDelta": [300, 80]},
        {"type": "Image", "_type": "Sliced", "_sprite": {"generator": "rounded", "radius": 16}}]})";

// Covers the radial fill of the one active image, from the clamping of its amount to the area, end
// point and texture coordinates of the swept shape.
TEST_F(ImageTest, FillAmountsClampAndRadialFillsCoverTheirShare) {
    Load(CanvasScene(kImages));
    auto& cool = Get<UiImage>("Canvas/Cool");
    EXPECT_EQ(cool.FillAmount(), 1) << "level data above 1 reads as 1";
    // Four opaque white pixels of four bytes each. A sprite is needed because an image without one
    // samples the atlas's white block, which would say nothing about texture coordinates.
    auto plain = std::make_shared<Sprite>("plain", 2, 2, std::vector<uint8_t>(16, 255));
    cool.SetSprite(plain);
    // The first entry spells out std::pair so that the list's type can be deduced; the bare braces
    // after it could not supply one. NaN compares false with everything, so it is listed to show
    // that it ends up as 0 instead of slipping past the range checks.
    for (auto [given, kept] : {std::pair{1.7f, 1.0f},
                               {-0.3f, 0.0f},
                               {0.4f, 0.4f},
                               {std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        cool.SetFillAmount(given);
        EXPECT_EQ(cool.FillAmount(), kept) << given;
    }

    // The sweep turns evenly around the centre, so eighths of a turn (the corners and the
    // sides' middles) cover eighths of the rectangle.
    const float full = 200 * 100;
    // For example, an eighth clockwise from the top is the triangle between the centre, the middle
    // of the top side and the upper right corner: half of 100 x 50, or 2500 of the 20000 square
    // pixels. Larger amounts add more triangles of that same area, so the origin and the direction
    // make no difference to the total.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f})
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false}) {
                SCOPED_TRACE(::testing::Message() << amount << " from " << origin
                                                  << (clockwise ? " clockwise" : " anticlockwise"));
                cool.SetFillAmount(amount);
                cool.SetFillOrigin(origin);
                cool.SetFillClockwise(clockwise);
                const UiDrawList& list = Ui().BuildDrawList();
                ASSERT_EQ(list.batches.size(), 1u);
                EXPECT_NEAR(Area(list, list.batches[0]), amount * full, 0.5f);
            }

    // Other amounts end where the turn does: 0.8 of a turn clockwise from the top ends 288
    // degrees on, measured on the rectangle squashed to a square.
    cool.SetFillAmount(0.8f);
    cool.SetFillOrigin(2);
    cool.SetFillClockwise(true);
    {
        // The check counts on the last vertex being the one where the sweep ends. Dividing by the
        // half size turns the rectangle into a square from -1 to 1. Angles run anticlockwise from
        // the right, so the top is 90 and the end is 90 - 288 = -198; adding 360 gives 162, which
        // lies in the range atan2 returns.
        const UiDrawList& list = Ui().BuildDrawList();
        Vec2 end = (list.vertices.back().position - Vec2(960, 540)) / Vec2(100, 50);
        EXPECT_NEAR(std::atan2(end.y, end.x) * math::kRad2Deg, 90 - 288 + 360, 1e-3f);
        // On the border of that square the larger coordinate is 1 in size. Here x is -1 and y
        // about 0.32, which is pixel (860, 556).
        EXPECT_NEAR(std::max(std::abs(end.x), std::abs(end.y)), 1, 1e-5f) << "on the edge";
    }

    // A quarter from the top, clockwise: the upper right quarter, and nothing else.
    cool.SetFillAmount(0.25f);
    cool.SetFillOrigin(2);
    cool.SetFillClockwise(true);
    const UiDrawList& list = Ui().BuildDrawList();
    for (const UiVertex& v : list.vertices) {
        EXPECT_GE(v.position.x, 960 - 1e-3f);
        EXPECT_GE(v.position.y, 540 - 1e-3f);
        // The texture follows the geometry: uv is the position within the rectangle.
        Vec2 uv = SpriteUv(Ui(), plain, v.uv);
        // SpriteUv turns atlas coordinates back into the sprite's own 0 to 1 range, so the
        // rectangle's centre at x = 960 must give 0.5.
        EXPECT_NEAR(uv.x, (v.position.x - 860) / 200, 1e-4f);
        EXPECT_NEAR(uv.y, (v.position.y - 490) / 100, 1e-4f);
    }
    cool.SetFillAmount(0);
    EXPECT_TRUE(Ui().BuildDrawList().indices.empty()) << "an empty fill draws nothing";
}

TEST_F(ImageTest, LinearFillsAndSlicedImagesCutTheirRectangles) {
    Load(CanvasScene(kImages));
    Object("Canvas/Cool").SetActive(false);
    Object("Canvas/Bar").SetActive(true);
    auto& bar = Get<UiImage>("Canvas/Bar");
    struct Case {
        UiImage::FillMethod method;
        int origin;
        UiRect rect, uv;
    };
    // The fill amount stays at the 0.5 from the level data, so each case keeps half of the 200 x
    // 100 rectangle. Origin 0 keeps the left or lower half, origin 1 the right or upper one, and
    // the texture is cut to the same half instead of being squeezed into it.
    const Case cases[] = {
        {UiImage::FillMethod::Horizontal, 0, {{860, 490}, {960, 590}}, {{0, 0}, {0.5f, 1}}},
        {UiImage::FillMethod::Horizontal, 1, {{960, 490}, {1060, 590}}, {{0.5f, 0}, {1, 1}}},
        {UiImage::FillMethod::Vertical, 0, {{860, 490}, {1060, 540}}, {{0, 0}, {1, 0.5f}}},
        {UiImage::FillMethod::Vertical, 1, {{860, 540}, {1060, 590}}, {{0, 0.5f}, {1, 1}}},
    };
    auto plain = std::make_shared<Sprite>("plain", 2, 2, std::vector<uint8_t>(16, 255));
    bar.SetSprite(plain);
    for (const Case& c : cases) {
        bar.SetFillMethod(c.method);
        bar.SetFillOrigin(c.origin);
        const UiDrawList& list = Ui().BuildDrawList();
        ASSERT_EQ(list.batches.size(), 1u);
        auto quads = Quads(list, list.batches[0]);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].rect, c.rect);
        UiRect uv = SpriteUv(Ui(), plain, quads[0].uv);
        EXPECT_NEAR(uv.min.x, c.uv.min.x, 1e-5f);
        EXPECT_NEAR(uv.min.y, c.uv.min.y, 1e-5f);
        EXPECT_NEAR(uv.max.x, c.uv.max.x, 1e-5f);
        EXPECT_NEAR(uv.max.y, c.uv.max.y, 1e-5f);
    }

    // Sliced: the corners keep the sprite's border (16 units, so 16 pixels here) and its
    // part of the texture; the middle stretches.
    Object("Canvas/Bar").SetActive(false);
    Object("Canvas/Slab").SetActive(true);
    const UiDrawList& list = Ui().BuildDrawList();
    ASSERT_EQ(list.batches.size(), 1u);
    auto quads = Quads(list, list.batches[0]);
    // The nine quads form a 3 x 3 grid. The checks below count on their order: lower left corner
    // first, the middle fifth, the upper right corner last.
    ASSERT_EQ(quads.size(), 9u);
    auto sprite = Get<UiImage>("Canvas/Slab").GetSprite();
    EXPECT_EQ(sprite->Border(), Vec4(16));
    // The border's share of the texture: 16 units become sprite pixels, then a fraction of the
    // width. The same value is used for y, which relies on the sprite being as high as it is wide.
    float edge = 16.0f * sprite->PixelsPerUnit() / sprite->Width();
    EXPECT_EQ(quads.front().rect, (UiRect{{810, 500}, {826, 516}}));
    UiRect corner = SpriteUv(Ui(), sprite, quads.front().uv);
    EXPECT_NEAR(corner.min.x, 0, 1e-5f);
    EXPECT_NEAR(corner.max.x, edge, 1e-5f);
    EXPECT_NEAR(corner.max.y, edge, 1e-5f);
    // The slab covers 810 to 1110 by 500 to 580. Taking 16 off every side leaves a middle of 268 x
    // 48.
    EXPECT_EQ(quads[4].rect, (UiRect{{826, 516}, {1094, 564}}));
    EXPECT_EQ(quads.back().rect, (UiRect{{1094, 564}, {1110, 580}}));
    corner = SpriteUv(Ui(), sprite, quads.back().uv);
    EXPECT_NEAR(corner.min.x, 1 - edge, 1e-5f);
    EXPECT_NEAR(corner.max.y, 1, 1e-5f);
    float area = 0;
    for (const Quad& q : quads)
        area += q.rect.Size().x * q.rect.Size().y;
    EXPECT_FLOAT_EQ(area, 300 * 80) << "the nine parts tile the rectangle";
}

TEST_F(ImageTest, DrawListKeepsPaintersOrderInOneTextureAndClipsScrollViews) {
    Load(CanvasScene(R"(
        {"name": "Panel", "components": [{"type": "RectTransform", "_sizeDelta": [800, 400]},
                                         {"type": "Image", "_color": [0.1, 0.1, 0.1, 0.8]}]},
        {"name": "Icon", "components": [{"type": "RectTransform", "_sizeDelta": [96, 96]},
                                        {"type": "Image", "_sprite": "Dot"}]},
        {"name": "Label", "components": [{"type": "RectTransform", "_sizeDelta": [300, 60]},
                                         {"type": "Text", "_text": "Hi"}]},
        {"name": "View", "components": [
            {"type": "RectTransform", "_anchoredPosition": [0, -100], "_sizeDelta": [200, 50]},
            {"type": "Image"}, {"type": "RectMask"}],
         "children": [{"name": "Inside", "components": [
            {"type": "RectTransform", "_sizeDelta": [400, 50]}, {"type": "Image"}]}]})",
                     "", R"({"Dot": {"kind": "sprite", "generator": "icon", "size": [96, 96],
        "shapes": [{"shape": "circle", "center": [48, 48], "radius": 40, "fill": "#ffffff"}]}})"));
    const UiDrawList& list = Ui().BuildDrawList();
    EXPECT_EQ(list.screenSize, IVec2(1920, 1080));
    auto atlas = Ui().Atlas().Texture();
    auto dot = Get<UiImage>("Canvas/Icon").GetSprite();
    // Panel, icon, label and the view's own image in one batch; the view's child clipped.
    ASSERT_EQ(list.batches.size(), 2u);
    // A change of clip rectangle starts a new batch. Text, icon and plain quads can share the
    // first one because they all sample the same atlas texture.
    EXPECT_EQ(list.batches[0].texture, atlas);
    EXPECT_FALSE(list.batches[0].clipped);
    EXPECT_EQ(list.batches[0].indexCount, 6u * 5) << "panel, icon, two glyphs, view";
    EXPECT_EQ(list.batches[1].texture, atlas);
    EXPECT_TRUE(list.batches[1].clipped);
    // The view is centred at (960, 440) and is 200 x 50. Its child is 400 wide, so the clip
    // rectangle has to come from the mask and not from the child.
    EXPECT_EQ(list.batches[1].clip, (UiRect{{860, 415}, {1060, 465}}));
    EXPECT_EQ(list.batches[1].firstIndex, list.batches[0].indexCount);
    Json report;
    Ui().Report(report);
    EXPECT_EQ(report["ui"]["batches"], 2);
    EXPECT_EQ(report["ui"]["atlasSprites"], 1) << "the icon; plain quads need no sprite";

    auto quads = Quads(list, list.batches[0]);
    // Painter's order: the panel first, then the icon over it.
    EXPECT_EQ(quads[0].rect, (UiRect{{560, 340}, {1360, 740}}));
    EXPECT_EQ(quads[1].rect, (UiRect{{912, 492}, {1008, 588}}));
    // Untextured quads sample the atlas's white block, and carry their colour.
    const UiVertex& panel = list.vertices[list.indices[0]];
    EXPECT_EQ(panel.uv, Ui().Atlas().WhiteUv());
    EXPECT_EQ(panel.color, Color(0.1f, 0.1f, 0.1f, 0.8f));
    EXPECT_EQ(atlas->At(int(panel.uv.x * atlas->Width()), int(panel.uv.y * atlas->Height())),
              Color::White());
    // The icon's quad shows the atlas's copy of the sprite, pixel for pixel.
    IVec2 at(glm::round(quads[1].uv.min * Vec2(atlas->Width(), atlas->Height())));
    // The corner is rounded because a product such as 31.9999 would be cut to 31 by the integer
    // conversion. The copy must also be exactly as large as the sprite, or the loop below would
    // compare unrelated pixels.
    ASSERT_EQ(quads[1].uv.Size() * Vec2(atlas->Width(), atlas->Height()),
              Vec2(dot->Width(), dot->Height()));
    // Steps of 7 and 5 sample 280 of the 9216 pixels, spread over all parts of the icon.
    for (int y = 0; y < dot->Height(); y += 7)
        for (int x = 0; x < dot->Width(); x += 5)
            ASSERT_EQ(atlas->At(at.x + x, at.y + y), dot->At(x, y)) << x << ", " << y;
    // Its edges are repeated around the copy, so filtering never reaches a neighbour.
    EXPECT_EQ(atlas->At(at.x - 1, at.y + 48), dot->At(0, 48));
    EXPECT_EQ(atlas->At(at.x + 96, at.y + 48), dot->At(95, 48));
}

} // namespace
} // namespace sm::test
