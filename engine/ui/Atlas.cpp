/*
 * Packs the white block, glyph bitmaps and sprite copies into one growing texture and reports
 * where each lies. GetGlyph and SpriteUv look in their maps first, then ask Reserve for room,
 * which alternates Place and Grow until the rectangle fits or both sides are at the limit; pixels
 * are written after that. Positions are stored in pixels because growth changes the uv of
 * everything already packed, so Uv divides by the current size when asked.
 */
#include "engine/ui/Atlas.h"

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

#include <algorithm>

namespace sm {

namespace {
constexpr int kWhiteBlock = 4;
constexpr int kPadding = 1;
constexpr int kLargestGlyphPixels = 512;
} // namespace

UiAtlas::UiAtlas()
    : texture_(std::make_shared<Sprite>(
          "interface atlas", kInitialSize, kInitialSize,
          std::vector<uint8_t>(static_cast<size_t>(kInitialSize) * kInitialSize * 4, 0))) {
    // The shelves are still empty, so Place puts the block at (0, 0); the fill below relies on
    // that and does not read `at`.
    IVec2 at;
    Place(IVec2(kWhiteBlock), at);
    texture_->Edit([&](std::vector<uint8_t>& px) {
        for (int y = 0; y < kWhiteBlock; ++y)
            std::fill_n(px.begin() + (static_cast<ptrdiff_t>(y) * kInitialSize) * 4,
                        kWhiteBlock * 4, uint8_t{255});
    });
}

// Pixel corner (2, 2) has white texels on every side, so linear filtering there picks up nothing
// else.
Vec2 UiAtlas::WhiteUv() const {
    return Uv(IVec2(kWhiteBlock / 2));
}

Vec2 UiAtlas::Uv(IVec2 pixel) const {
    return Vec2(pixel) / Vec2(texture_->Width(), texture_->Height());
}

// First fit over the shelves. The white block needs 5 by 5 with padding and opens a shelf of
// height 5; a 3 by 4 glyph then needs 4 by 5, lands at (5, 0) and moves that shelf's x to 9. On
// false, `at` and the shelves are unchanged.
bool UiAtlas::Place(IVec2 size, IVec2& at) {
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

void UiAtlas::Grow() {
    int w = texture_->Width(), h = texture_->Height();
    // The shorter side doubles, height first on a tie: 512x512, 512x1024, 1024x1024.
    int nw = h > w ? w * 2 : w, nh = h > w ? h : h * 2;
    std::vector<uint8_t> grown(static_cast<size_t>(nw) * nh * 4, 0);
    const auto& old = texture_->Pixels();
    // Rows are copied one by one because a wider texture has a longer stride. Pixels keep their
    // coordinates, so shelves and stored positions stay valid.
    for (int y = 0; y < h; ++y)
        std::copy_n(old.begin() + static_cast<ptrdiff_t>(y) * w * 4, w * 4,
                    grown.begin() + static_cast<ptrdiff_t>(y) * nw * 4);
    texture_->SetPixels(nw, nh, std::move(grown), 1.0f);
}

bool UiAtlas::Reserve(IVec2 size, IVec2& at) {
    // A 512-pixel sprite needs 515 with frame and padding, so a new atlas grows twice, to
    // 1024x1024, before it fits.
    while (!Place(size, at)) {
        if (texture_->Width() >= kMaxSize && texture_->Height() >= kMaxSize)
            return false;
        Grow();
    }
    return true;
}

void UiAtlas::Full(const char* what) {
    if (!warned_)
        log::Warning(std::string("interface atlas is full; ") + what);
    warned_ = true;
}

const Glyph& UiAtlas::GetGlyph(const Font& font, uint32_t codepoint, int pixelSize) {
    // The clamp also keeps the size inside the key's low 16 bits: codepoint 65 at 20 pixels gives
    // 65 * 65536 + 20 = 4259860.
    pixelSize = std::clamp(pixelSize, 1, kLargestGlyphPixels);
    uint64_t key = (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    float px = static_cast<float>(pixelSize);
    Font::Bitmap bitmap = font.Rasterise(codepoint, px);
    Glyph g;
    g.advance = font.Advance(codepoint, px);
    g.bearing = Vec2(bitmap.left, bitmap.top - bitmap.height);
    IVec2 size(bitmap.width, bitmap.height);
    if (size.x <= 0 || size.y <= 0)
        return glyphs_[key] = g;
    IVec2 at;
    // On failure the glyph is cached with zero size, so later calls return it, advance included,
    // without searching again.
    if (!Reserve(size, at)) {
        Full("some text is not drawn");
        return glyphs_[key] = g;
    }
    g.pos = at;
    g.size = size;
    // Read after Reserve, which may have widened the texture.
    int stride = texture_->Width();
    texture_->Edit([&](std::vector<uint8_t>& px) {
        for (int r = 0; r < size.y; ++r) {
            // Bitmap rows run top-down, the atlas bottom-up; coverage becomes premultiplied
            // white.
            size_t dst = (static_cast<size_t>(at.y + size.y - 1 - r) * stride + at.x) * 4;
            for (int c = 0; c < size.x; ++c)
                std::fill_n(px.begin() + static_cast<ptrdiff_t>(dst + c * 4u), 4,
                            bitmap.coverage[static_cast<size_t>(r) * size.x + c]);
        }
    });
    return glyphs_[key] = g;
}

std::optional<UiRect> UiAtlas::SpriteUv(const std::shared_ptr<const Sprite>& sprite) {
    if (!sprite || sprite.get() == texture_.get())
        return std::nullopt;
    auto uv = [&](const PackedSprite& p) { return UiRect{Uv(p.pos), Uv(p.pos + p.size)}; };
    auto it = sprites_.find(sprite.get());
    // The map is keyed by address, which a new sprite can reuse after the old one dies; comparing
    // the locked weak pointer tells them apart.
    if (it != sprites_.end() && it->second.sprite.lock() == sprite &&
        it->second.version == sprite->Version())
        return uv(it->second);
    IVec2 size(sprite->Width(), sprite->Height());
    IVec2 at;
    if (size.x > kLargestSprite || size.y > kLargestSprite)
        return std::nullopt;
    // A frame of one pixel repeats the sprite's edges, so that filtering at its border
    // never reaches its neighbours.
    if (!Reserve(size + IVec2(2), at)) {
        Full("some images are drawn from their own textures");
        return std::nullopt;
    }
    int stride = texture_->Width();
    const auto& src = sprite->Pixels();
    texture_->Edit([&](std::vector<uint8_t>& px) {
        for (int y = -1; y <= size.y; ++y)
            for (int x = -1; x <= size.x; ++x) {
                // For a sprite 3 pixels wide, x = -1 reads column 0 and x = 3 reads column 2.
                int sx = std::clamp(x, 0, size.x - 1), sy = std::clamp(y, 0, size.y - 1);
                size_t from = (static_cast<size_t>(sy) * size.x + sx) * 4;
                size_t to = (static_cast<size_t>(at.y + 1 + y) * stride + at.x + 1 + x) * 4;
                std::copy_n(src.begin() + static_cast<ptrdiff_t>(from), 4,
                            px.begin() + static_cast<ptrdiff_t>(to));
            }
    });
    PackedSprite packed{sprite, sprite->Version(), at + IVec2(1), size};
    sprites_[sprite.get()] = packed;
    return uv(packed);
}

} // namespace sm
