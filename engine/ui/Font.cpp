/*
 * Reads a TrueType file and answers metric, kerning and bitmap queries through stb_truetype. A
 * query turns its codepoint into a glyph index, reads values in font units and scales them to the
 * pixel size; the unit values are cached in Impl, so one cache serves all sizes. UiFonts wraps
 * this with a single load attempt.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

// Compiled here only, with internal linkage, so another module that compiles stb_truetype
// cannot clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace sm {

// The Font methods are const but still fill these maps through impl_, so calls on one font must
// not overlap across threads.
struct Font::Impl {
    // `info` keeps a pointer into these bytes, so they must stay unchanged for as long as it is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    // Looking glyphs and kerning pairs up in the font's tables costs far more than the rest
    // of laying text out; each is looked up once, in font units.
    std::unordered_map<uint32_t, int> glyphs;
    std::unordered_map<int, int> advances;
    std::unordered_map<uint64_t, int> kerning;

    float Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }

    // A codepoint the font lacks yields index 0, its missing-glyph shape, and that answer is
    // cached too.
    int Glyph(uint32_t codepoint) {
        auto [it, fresh] = glyphs.try_emplace(codepoint, 0);
        if (fresh)
            it->second = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
        return it->second;
    }
    int Advance(int glyph) {
        auto [it, fresh] = advances.try_emplace(glyph, 0);
        if (fresh) {
            int bearing = 0;
            stbtt_GetGlyphHMetrics(&info, glyph, &it->second, &bearing);
        }
        return it->second;
    }
    // The left index fills the high 32 bits and the right one the low 32, so order matters: the
    // pair (1, 2) gives 4294967298, unlike (2, 1).
    int Kerning(int left, int right) {
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(left)) << 32) |
                       static_cast<uint32_t>(right);
        auto [it, fresh] = kerning.try_emplace(key, 0);
        if (fresh)
            it->second = stbtt_GetGlyphKernAdvance(&info, left, right);
        return it->second;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error)
            *error = path.string() + ": " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot be read");
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<Font> font(new Font());
    font->impl_->data.assign(std::istreambuf_iterator<char>(in), {});
    const unsigned char* bytes = font->impl_->data.data();
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (font->impl_->data.size() < 12 || offset < 0 ||
        !stbtt_InitFont(&font->impl_->info, bytes, offset))
        return fail("is not a TrueType font");
    return font;
}

// Scaling is linear: 1500 units in a font of 2000 units per em come to 15 pixels at size 20.
Font::LineMetrics Font::Metrics(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    float s = impl_->Scale(pixelSize);
    return {ascent * s, descent * s, gap * s};
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
    return impl_->Advance(impl_->Glyph(codepoint)) * impl_->Scale(pixelSize);
}

float Font::Kerning(uint32_t left, uint32_t right, float pixelSize) const {
    return impl_->Kerning(impl_->Glyph(left), impl_->Glyph(right)) * impl_->Scale(pixelSize);
}

// stb_truetype's box has y pointing down from the baseline, hence the sign change for `top`. A box
// from y0 = -10 to y1 = 2 gives height 12 and top 10. Rows are stored without gaps, as
// UiAtlas::GetGlyph expects when it indexes them; a blank glyph returns empty coverage.
Font::Bitmap Font::Rasterise(uint32_t codepoint, float pixelSize) const {
    float s = impl_->Scale(pixelSize);
    int glyph = impl_->Glyph(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &x0, &y0, &x1, &y1);
    Bitmap b;
    b.width = std::max(0, x1 - x0);
    b.height = std::max(0, y1 - y0);
    b.left = x0;
    b.top = -y0;
    b.coverage.resize(static_cast<size_t>(b.width) * b.height);
    if (b.width > 0 && b.height > 0)
        stbtt_MakeGlyphBitmap(&impl_->info, b.coverage.data(), b.width, b.height, b.width, s, s,
                              glyph);
    return b;
}

const Font* UiFonts::Default() {
    // The flag is tested rather than font_, which stays null after a failed load; otherwise each
    // call would open the file and log again.
    if (!tried_) {
        tried_ = true;
        std::string error;
        font_ = Font::Load(path_, &error);
        if (!font_)
            log::Error("interface font: " + error + "; text will not be drawn");
    }
    return font_.get();
}

} // namespace sm
