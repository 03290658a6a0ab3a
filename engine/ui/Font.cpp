#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Compiled here only, with internal linkage, so another module that compiles stb_truetype
// cannot clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace sm {

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};

    float Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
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
    std::unique_ptr<Font> font(new Font());
    font->impl_->data.assign(std::istreambuf_iterator<char>(in), {});
    const unsigned char* bytes = font->impl_->data.data();
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (font->impl_->data.size() < 12 || offset < 0 ||
        !stbtt_InitFont(&font->impl_->info, bytes, offset))
        return fail("is not a TrueType font");
    return font;
}

Font::LineMetrics Font::Metrics(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    float s = impl_->Scale(pixelSize);
    return {ascent * s, descent * s, gap * s};
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(codepoint), &advance, &bearing);
    return advance * impl_->Scale(pixelSize);
}

float Font::Kerning(uint32_t left, uint32_t right, float pixelSize) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                         static_cast<int>(right)) *
           impl_->Scale(pixelSize);
}

Font::Bitmap Font::Rasterise(uint32_t codepoint, float pixelSize) const {
    float s = impl_->Scale(pixelSize);
    int cp = static_cast<int>(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, cp, s, s, &x0, &y0, &x1, &y1);
    Bitmap b;
    b.width = std::max(0, x1 - x0);
    b.height = std::max(0, y1 - y0);
    b.left = x0;
    b.top = -y0;
    b.coverage.resize(static_cast<size_t>(b.width) * b.height);
    if (b.width > 0 && b.height > 0)
        stbtt_MakeCodepointBitmap(&impl_->info, b.coverage.data(), b.width, b.height, b.width, s, s,
                                  cp);
    return b;
}

const Font* UiFonts::Default() {
    if (!tried_) {
        tried_ = true;
        std::string error;
        font_ = Font::Load(path_, &error);
        if (!font_)
            log::Error("interface font: " + error + "; text will not be drawn");
    }
    return font_.get();
}

// ---- atlas ---------------------------------------------------------------------------------

namespace {
constexpr int kWhiteBlock = 4;
constexpr int kPadding = 1;
constexpr int kLargestGlyphPixels = 512;
} // namespace

GlyphAtlas::GlyphAtlas()
    : texture_(std::make_shared<Sprite>(
          "glyphs", kInitialSize, kInitialSize,
          std::vector<uint8_t>(static_cast<size_t>(kInitialSize) * kInitialSize * 4, 0))) {
    IVec2 at;
    Place(IVec2(kWhiteBlock), at);
    texture_->Edit([&](std::vector<uint8_t>& px) {
        for (int y = 0; y < kWhiteBlock; ++y)
            std::fill_n(px.begin() + (static_cast<ptrdiff_t>(y) * kInitialSize) * 4,
                        kWhiteBlock * 4, uint8_t{255});
    });
}

Vec2 GlyphAtlas::WhiteUv() const {
    return Uv(IVec2(kWhiteBlock / 2));
}

Vec2 GlyphAtlas::Uv(IVec2 pixel) const {
    return Vec2(pixel) / Vec2(texture_->Width(), texture_->Height());
}

bool GlyphAtlas::Place(IVec2 size, IVec2& at) {
    IVec2 need = size + IVec2(kPadding);
    int width = texture_->Width(), height = texture_->Height();
    for (Shelf& s : shelves_)
        if (need.y <= s.height && s.x + need.x <= width) {
            at = IVec2(s.x, s.y);
            s.x += need.x;
            return true;
        }
    int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + need.y > height || need.x > width)
        return false;
    shelves_.push_back(Shelf{top, need.y, need.x});
    at = IVec2(0, top);
    return true;
}

void GlyphAtlas::Grow() {
    int w = texture_->Width(), h = texture_->Height();
    int nw = h > w ? w * 2 : w, nh = h > w ? h : h * 2;
    std::vector<uint8_t> grown(static_cast<size_t>(nw) * nh * 4, 0);
    const auto& old = texture_->Pixels();
    for (int y = 0; y < h; ++y)
        std::copy_n(old.begin() + static_cast<ptrdiff_t>(y) * w * 4, w * 4,
                    grown.begin() + static_cast<ptrdiff_t>(y) * nw * 4);
    texture_->SetPixels(nw, nh, std::move(grown), 1.0f);
}

const Glyph& GlyphAtlas::Get(const Font& font, uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kLargestGlyphPixels);
    uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    float px = static_cast<float>(pixelSize);
    Font::Bitmap bitmap = font.Rasterise(codepoint, px);
    Glyph g;
    g.advance = font.Advance(codepoint, px);
    g.bearing = Vec2(bitmap.left, bitmap.top - bitmap.height);
    if (bitmap.width > 0 && bitmap.height > 0) {
        IVec2 size(bitmap.width, bitmap.height);
        IVec2 at;
        while (!Place(size, at)) {
            if (texture_->Width() >= kMaxSize && texture_->Height() >= kMaxSize) {
                if (!warned_)
                    log::Warning("glyph atlas is full; some text is not drawn");
                warned_ = true;
                return glyphs_[key] = g;
            }
            Grow();
        }
        g.pos = at;
        g.size = size;
        int stride = texture_->Width();
        texture_->Edit([&](std::vector<uint8_t>& px) {
            for (int r = 0; r < bitmap.height; ++r) {
                // Bitmap rows run top-down, the atlas bottom-up.
                size_t dst =
                    (static_cast<size_t>(at.y + bitmap.height - 1 - r) * stride + at.x) * 4;
                for (int c = 0; c < bitmap.width; ++c) {
                    uint8_t a = bitmap.coverage[static_cast<size_t>(r) * bitmap.width + c];
                    std::fill_n(px.begin() + static_cast<ptrdiff_t>(dst + c * 4u), 4, a);
                }
            }
        });
    }
    return glyphs_[key] = g;
}

} // namespace sm
