#pragma once
// One texture for nearly everything the interface draws: a white block for untextured
// quads, glyphs rasterised at the pixel size each text is shown at (so text is crisp at
// every canvas scale), and copies of the sprites images show. A menu of icons, panels and
// labels then draws in one batch per clip rectangle instead of one per texture change.
//
// Packed in shelves; the texture doubles (up to 4096 on a side) when it is full, keeping
// what it holds where it was. A sprite that changes (a new Version) is copied again; one
// larger than 512 pixels, or one that no longer fits, is drawn from its own texture.

#include "engine/ui/DrawList.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sm {

class Font;

struct Glyph {
    IVec2 pos{0};      ///< lower-left corner in the atlas, pixels
    IVec2 size{0};     ///< pixels; zero for blanks
    Vec2 bearing{0};   ///< lower-left corner relative to the pen on the baseline, pixels
    float advance = 0; ///< pixels
};

class UiAtlas {
public:
    static constexpr int kInitialSize = 512;
    static constexpr int kMaxSize = 4096;
    static constexpr int kLargestSprite = 512;

    UiAtlas();
    const std::shared_ptr<Sprite>& Texture() const { return texture_; }

    /// The glyph, rasterised now if it is new. A glyph that no longer fits is logged and
    /// comes back empty.
    const Glyph& GetGlyph(const Font& font, uint32_t codepoint, int pixelSize);
    /// Where the sprite's copy lies in the atlas (uv), copied now if it is new or changed;
    /// nothing when it is drawn from its own texture.
    std::optional<UiRect> SpriteUv(const std::shared_ptr<const Sprite>& sprite);

    /// Where untextured quads sample.
    Vec2 WhiteUv() const;
    Vec2 Uv(IVec2 pixel) const;
    size_t GlyphCount() const { return glyphs_.size(); }
    size_t SpriteCount() const { return sprites_.size(); }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct PackedSprite {
        std::weak_ptr<const Sprite> sprite;
        uint64_t version = 0;
        IVec2 pos{0}; ///< of the sprite's first pixel (inside its one-pixel frame)
        IVec2 size{0};
    };
    /// Room for `size` pixels (growing the texture as it must); false when there is none.
    bool Reserve(IVec2 size, IVec2& at);
    bool Place(IVec2 size, IVec2& at);
    void Grow();
    void Full(const char* what);

    std::shared_ptr<Sprite> texture_;
    std::vector<Shelf> shelves_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<const Sprite*, PackedSprite> sprites_;
    bool warned_ = false;
};

} // namespace sm
