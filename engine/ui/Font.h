#pragma once
// Text drawing: a TrueType font (stb_truetype) and an atlas of glyphs rasterised at the
// pixel size each text is shown at, so that text is crisp at every canvas scale.

#include "engine/ui/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sm {

/// The interface's typeface.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Font {
public:
    /// nullptr (and `error` says why) when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& path, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Line metrics in pixels at an em size of `pixelSize`: ascent above the baseline,
    /// descent below it (negative), and the gap between lines.
    struct LineMetrics {
        float ascent = 0, descent = 0, lineGap = 0;
    };
    LineMetrics Metrics(float pixelSize) const;
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Kerning(uint32_t left, uint32_t right, float pixelSize) const;

    /// A glyph's coverage, rows top-down; `left` is its x offset from the pen, `top` the
    /// height of its top row above the baseline.
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;
        std::vector<uint8_t> coverage;
    };
    Bitmap Rasterise(uint32_t codepoint, float pixelSize) const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The engine's font, read once at first use; a missing file is logged once and text then
/// draws nothing.
class UiFonts {
public:
    explicit UiFonts(std::filesystem::path path = kDefaultFontPath) : path_(std::move(path)) {}
    const Font* Default();

private:
    std::filesystem::path path_;
    std::unique_ptr<Font> font_;
    bool tried_ = false;
};

struct Glyph {
    IVec2 pos{0};      ///< lower-left corner in the atlas, pixels
    IVec2 size{0};     ///< pixels; zero for blanks
    Vec2 bearing{0};   ///< lower-left corner relative to the pen on the baseline, pixels
    float advance = 0; ///< pixels
};

/// Glyphs by code point and pixel size, packed in shelves into one growing texture whose
/// corner holds a white block for untextured quads.
class GlyphAtlas {
public:
    static constexpr int kInitialSize = 512;
    static constexpr int kMaxSize = 4096;

    GlyphAtlas();
    const std::shared_ptr<Sprite>& Texture() const { return texture_; }
    /// The glyph, rasterised now if it is new. A glyph that no longer fits (the atlas at its
    /// largest) is logged and comes back empty.
    const Glyph& Get(const Font& font, uint32_t codepoint, int pixelSize);
    /// Where untextured quads sample.
    Vec2 WhiteUv() const;
    Vec2 Uv(IVec2 pixel) const;
    size_t GlyphCount() const { return glyphs_.size(); }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    bool Place(IVec2 size, IVec2& at);
    void Grow();

    std::shared_ptr<Sprite> texture_;
    std::vector<Shelf> shelves_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    bool warned_ = false;
};

} // namespace sm
