/*
 * Builds scenes of text labels and checks the glyph quads that come out of the draw list: their
 * size, pixel alignment, line breaks and placement in the box. No frames are run, so each build of
 * the draw list must itself pick up a changed screen size or a label switched on or off. The last
 * test needs no scene and checks the UTF-8 decoder directly.
 */
#include "UiFixture.h"

#include <algorithm>
#include <cmath>

namespace sm::test {
namespace {

using TextTest = UiFixture;

std::string Label(const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                  const char* alignment = "MiddleLeft", bool wrap = true) {
    // Returns one object without a trailing comma, so callers join labels with ", ". The text is
    // pasted in as it is and must already be valid inside a JSON string.
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform",
        "_anchoredPosition": [)" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + R"(], "_sizeDelta": [)" +
           std::to_string(box.x) + ", " + std::to_string(box.y) +
           R"(]}, {"type": "Text", "_text": ")" + text + R"(", "_fontSize": )" +
           std::to_string(size) + R"(, "_alignment": ")" + alignment + R"(", "_wrap": )" +
           (wrap ? "true" : "false") + "}]}";
}

/// The glyph quads of every text, in drawing order.
std::vector<Quad> Glyphs(UiSystem& ui) {
    // Batches are told apart by texture alone, which suffices because these scenes hold nothing
    // but text. The quads are copied out, so a result can be compared with one from a later build.
    const UiDrawList& list = ui.BuildDrawList();
    std::vector<Quad> quads;
    for (const UiBatch& b : list.batches)
        if (b.texture == ui.Atlas().Texture())
            for (const Quad& q : Quads(list, b))
                quads.push_back(q);
    return quads;
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheirShownSizeAndScaleInProportion) {
    Load(CanvasScene(Label("Small", "Hello", 24, {0, 100}, {600, 100}) + ", " +
                     Label("Big", "Hello", 48, {0, -100}, {600, 100})));
    auto quads = Glyphs(Ui());
    ASSERT_EQ(quads.size(), 10u);
    const Sprite& atlas = *Ui().Atlas().Texture();
    for (const Quad& q : quads) {
        // One texel to one screen pixel, on the pixel grid: crisp.
        EXPECT_EQ(q.rect.Size(), q.uv.Size() * Vec2(atlas.Width(), atlas.Height()));
        EXPECT_EQ(q.rect.min, glm::round(q.rect.min));
    }
    // Width from the left edge of a word's first glyph to the right edge of its fifth.
    auto span = [](const std::vector<Quad>& q, size_t first) {
        return q[first + 4].rect.max.x - q[first].rect.min.x;
    };
    for (size_t i = 0; i < 5; ++i) {
        float small = quads[i].rect.Size().y, big = quads[i + 5].rect.Size().y;
        // Glyph heights are whole pixels, so the ratio is rarely exactly 2. The tolerance lets the
        // big glyph be two pixels off: 35 over 17 gives 2.06, within 0.12.
        EXPECT_NEAR(big / small, 2.0f, 2.0f / small) << "glyph " << i;
    }
    EXPECT_NEAR(span(quads, 5) / span(quads, 0), 2.0f, 0.05f);

    // At twice the screen size the small text is shown at 48 pixels: the same glyphs as the
    // big one had.
    engine.App().SetScreenSize(3840, 2160);
    auto scaled = Glyphs(Ui());
    ASSERT_EQ(scaled.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scaled[i].rect.Size(), quads[i + 5].rect.Size());
        // Equal uv rectangles mean both draw the same area of the atlas, so the glyph is shared by
        // its size on screen rather than by its font size.
        EXPECT_EQ(scaled[i].uv, quads[i + 5].uv);
    }
}

TEST_F(TextTest, LinesWrapAtWordsAndAlignInsideTheRectangle) {
    // A 200 x 200 box around the screen centre: x 860..1060, y 440..640.
    Load(CanvasScene(
        Label("Wrapped", "one two three four", 32, {0, 0}, {200, 200}, "UpperLeft") + ", " +
        Label("Right", "End", 32, {0, 0}, {200, 200}, "LowerRight") + ", " +
        Label("Long", "one two three four", 32, {0, 0}, {200, 200}, "MiddleCenter", false) + ", " +
        Label("Wide", "one two three four", 32, {0, 0}, {1800, 200}, "MiddleCenter")));
    Object("Canvas/Right").SetActive(false);
    Object("Canvas/Long").SetActive(false);
    Object("Canvas/Wide").SetActive(false);
    // Counts lines by the tops of the glyphs. Tops less than 20 pixels apart share a line, since
    // tall and short letters differ: after 630, a top at 615 adds nothing and one at 590 adds a
    // line.
    auto lines = [](const std::vector<Quad>& quads) {
        std::vector<float> tops;
        for (const Quad& q : quads)
            if (std::none_of(tops.begin(), tops.end(),
                             [&](float t) { return std::abs(t - q.rect.max.y) < 20; }))
                tops.push_back(q.rect.max.y);
        return tops.size();
    };
    auto wrapped = Glyphs(Ui());
    // 3 + 3 + 5 + 4 letters; the spaces produce no quads.
    ASSERT_EQ(wrapped.size(), 15u) << "one quad per letter";
    EXPECT_GE(lines(wrapped), 2u);
    for (const Quad& q : wrapped) {
        EXPECT_GE(q.rect.min.x, 858);
        EXPECT_LE(q.rect.max.x, 1062);
        EXPECT_LE(q.rect.max.y, 640);
    }
    EXPECT_GT(wrapped.front().rect.max.y, 610) << "the first line hangs from the top";
    EXPECT_LT(wrapped.front().rect.min.x, 866) << "and starts at the left";

    Object("Canvas/Wrapped").SetActive(false);
    Object("Canvas/Right").SetActive(true);
    auto right = Glyphs(Ui());
    ASSERT_EQ(right.size(), 3u);
    EXPECT_NEAR(right.back().rect.max.x, 1060, 4);
    // The last letter, d, has no descender, so its bottom is the baseline, which stays a little
    // above the box's edge at 440.
    EXPECT_GT(right.back().rect.min.y, 440);
    EXPECT_LT(right.back().rect.min.y, 452) << "the last line sits on the bottom";

    Object("Canvas/Right").SetActive(false);
    Object("Canvas/Long").SetActive(true);
    auto single = Glyphs(Ui());
    EXPECT_EQ(lines(single), 1u) << "without wrapping";
    EXPECT_LT(single.front().rect.min.x, 860) << "centred, and wider than its box";
    EXPECT_GT(single.back().rect.max.x, 1060);

    Object("Canvas/Long").SetActive(false);
    Object("Canvas/Wide").SetActive(true);
    auto wide = Glyphs(Ui());
    ASSERT_EQ(lines(wide), 1u) << "wrapping, but the box is wide enough";
    // Both labels have the same text, size and centre, so their widths must match exactly; only
    // the gaps between words could differ.
    EXPECT_EQ(single.back().rect.max.x - single.front().rect.min.x,
              wide.back().rect.max.x - wide.front().rect.min.x)
        << "one space between words, wrapped or not";
}

TEST_F(TextTest, Utf8DecodesAndMalformedBytesReadAsReplacements) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    // Valid sequences of one to four bytes come first: C3 A0 gives (3 << 6) | 0x20 = 0xE0. In a
    // broken one each bad byte yields its own U+FFFD, and a following letter is kept. Literals are
    // split before "a" because it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Aa", {'A', 'a'}},
        {"\xc3\xa0", {0xE0}},
        {"\xe2\x82\xac!", {0x20AC, '!'}},
        {"\xf0\x9f\x92\xa3", {0x1F4A3}},
        {"\xff"
         "a",
         {0xFFFD, 'a'}},
        {"\xe2\x82", {0xFFFD, 0xFFFD}},
        {"\xc3"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.codepoints) << c.text;
}

} // namespace
} // namespace sm::test
