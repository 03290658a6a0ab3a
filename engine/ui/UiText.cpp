/*
 * Decodes a text, breaks it into lines, places its glyphs and draws them as quads from the atlas.
 * Build condenses everything the placement depends on into a key and calls Place only when that
 * key changes; otherwise the stored glyphs are drawn again. Placement is in whole-size font pixels
 * from the rectangle's bottom left, and Build divides by the pixel scale to return to element
 * units.
 */
#include "engine/ui/UiText.h"

#include "engine/ui/Atlas.h"
#include "engine/ui/Font.h"

#include <cmath>

namespace sm {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

float LineWidth(const Font& font, const std::vector<uint32_t>& line, float px) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += font.Advance(line[i], px);
        // Kerning is added between neighbours only, as in Place; the two must agree or centred and
        // right-aligned lines shift.
        if (i + 1 < line.size())
            w += font.Kerning(line[i], line[i + 1], px);
    }
    return w;
}

} // namespace

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        // A byte that can't start a sequence, or a sequence cut off by the end of the text, gives
        // one replacement character and moves on by one byte.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F,
        // so cp goes 0x2, 0x82, 0x20AC.
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            ok = ok && (c >> 6) == 0x2;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(ok ? cp : kReplacement);
        // After a bad continuation byte only the lead is skipped, so a valid character right
        // behind it is still read.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

void UiText::Describe(Fields<UiText>& f) {
    DescribeGraphic(f);
    f.Field("_text", &UiText::_text);
    f.Field("_fontSize", &UiText::_fontSize);
    f.Enum("_alignment", &UiText::_alignment,
           {{"UpperLeft", Alignment::UpperLeft},
            {"UpperCenter", Alignment::UpperCenter},
            {"UpperRight", Alignment::UpperRight},
            {"MiddleLeft", Alignment::MiddleLeft},
            {"MiddleCenter", Alignment::MiddleCenter},
            {"MiddleRight", Alignment::MiddleRight},
            {"LowerLeft", Alignment::LowerLeft},
            {"LowerCenter", Alignment::LowerCenter},
            {"LowerRight", Alignment::LowerRight}});
    f.Field("_wrap", &UiText::_wrap);
    f.Field("_lineSpacing", &UiText::_lineSpacing);
}

std::vector<std::vector<uint32_t>> UiText::Lines(const Font& font, int pixelSize,
                                                 float width) const {
    float px = static_cast<float>(pixelSize);
    // There is at least one line from the start, so lines.back() is valid and Place can subtract
    // one from the count.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<uint32_t> word;
    auto flushWord = [&] {
        if (word.empty())
            return;
        std::vector<uint32_t>& line = lines.back();
        std::vector<uint32_t> joined = line;
        // Unwrapped text keeps its spaces as written; wrapped lines join words by one.
        if (_wrap && !joined.empty())
            joined.push_back(' ');
        joined.insert(joined.end(), word.begin(), word.end());
        // With a width of 100, a line that would grow to 110 stays as it is and the word starts
        // the next one. A single word wider than the box stays whole on its line and overflows.
        if (_wrap && !line.empty() && LineWidth(font, joined, px) > width)
            lines.push_back(std::move(word));
        else
            line = std::move(joined);
        word.clear();
    };
    for (uint32_t cp : DecodeUtf8(_text)) {
        if (cp == '\n') {
            flushWord();
            lines.emplace_back();
        } else if (cp == ' ') {
            // When wrapping, a run of spaces collapses, as flushing an empty word does nothing.
            flushWord();
            if (!_wrap)
                lines.back().push_back(' ');
        } else if (cp != '\r') {
            word.push_back(cp);
        }
    }
    flushWord();
    return lines;
}

void UiText::Place(const Font& font, UiAtlas& atlas) {
    // The inputs come from laidOut_, so Build must store the new key before calling this.
    const LayoutKey& key = laidOut_;
    float px = static_cast<float>(key.pixelSize);
    auto lines = Lines(font, key.pixelSize, key.box.x);
    Font::LineMetrics m = font.Metrics(px);
    // Descent is subtracted, so it counts as negative below the baseline. Ascent 16, descent -4,
    // gap 2 and spacing 1 give a line height of 22, and three lines a block of 20 + 44 = 64.
    float lineHeight = (m.ascent - m.descent + m.lineGap) * key.lineSpacing;
    float block = (m.ascent - m.descent) + lineHeight * static_cast<float>(lines.size() - 1);
    // This relies on the enumerators running row by row, three to a row: value 5 is column 2, row
    // 1. A block of 64 centred in a box of 100 has its top at 82.
    int column = static_cast<int>(key.alignment) % 3, row = static_cast<int>(key.alignment) / 3;
    // The first baseline, in pixels above the rectangle's bottom.
    float top = row == 0 ? key.box.y : row == 1 ? (key.box.y + block) * 0.5f : block;
    float baseline = top - m.ascent;
    glyphs_.clear();
    for (const auto& line : lines) {
        float width = LineWidth(font, line, px);
        float pen = column == 0   ? 0.0f
                    : column == 1 ? (key.box.x - width) * 0.5f
                                  : key.box.x - width;
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = atlas.GetGlyph(font, line[i], key.pixelSize);
            // Glyphs without width, such as a space, move the pen but need no quad.
            if (g.size.x > 0)
                glyphs_.push_back(PlacedGlyph{Vec2(pen, baseline) + g.bearing, g.size, g.pos});
            pen += g.advance;
            if (i + 1 < line.size())
                pen += font.Kerning(line[i], line[i + 1], px);
        }
        baseline -= lineHeight;
    }
}

void UiText::Build(UiMesher& mesher, const UiNode& node) {
    const Font* font = mesher.Fonts().Default();
    float scale = node.PixelScale();
    // Written as negated comparisons so that a NaN scale or font size is rejected too.
    if (!font || _text.empty() || !(scale > 0) || !(_fontSize > 0))
        return;
    UiAtlas& atlas = mesher.Atlas();
    // The pixel size is rounded and at least 1: font size 14 at scale 1.3 is set at 18. The atlas
    // address is part of the key because the stored glyph positions belong to that atlas.
    LayoutKey key{_text,
                  std::max(1, static_cast<int>(std::lround(_fontSize * scale))),
                  node.local.Size() * scale,
                  _alignment,
                  _wrap,
                  _lineSpacing,
                  &atlas};
    if (!(key == laidOut_)) {
        laidOut_ = std::move(key);
        Place(*font, atlas);
    }

    // Fetched after Place, which can add glyphs to the atlas.
    std::shared_ptr<const Sprite> texture = atlas.Texture();
    Color color = DrawColor();
    bool snap = node.AxisAligned();
    for (const PlacedGlyph& g : glyphs_) {
        Vec2 lo = node.local.min + g.min / scale;
        Vec2 hi = lo + Vec2(g.size) / scale;
        std::array<Vec2, 4> pos = {node.ToScreen(lo), node.ToScreen({lo.x, hi.y}),
                                   node.ToScreen(hi), node.ToScreen({hi.x, lo.y})};
        if (snap) {
            // All four corners move by the same amount, so a glyph lands on whole pixels without
            // changing size: a corner at (10.3, 20.6) shifts by (-0.3, 0.4).
            Vec2 shift = glm::round(pos[0]) - pos[0];
            for (Vec2& p : pos)
                p += shift;
        }
        // The uvs are worked out on each build from stored pixel positions, so a grown atlas needs
        // no new placement.
        Vec2 uv0 = atlas.Uv(g.atlasPos), uv1 = atlas.Uv(g.atlasPos + g.size);
        mesher.AddQuad(texture, pos, {uv0, Vec2(uv0.x, uv1.y), uv1, Vec2(uv1.x, uv0.y)}, color);
    }
}

} // namespace sm
