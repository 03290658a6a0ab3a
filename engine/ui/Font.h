#pragma once
// The interface's typeface: a TrueType font read with stb_truetype.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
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

} // namespace sm
