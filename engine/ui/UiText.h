#pragma once
// A text label: UTF-8 text in the interface's font, wrapped at word breaks to its
// rectangle's width, aligned inside the rectangle. `_fontSize` is the em size in canvas
// units; the glyphs are rasterised at the pixel size the screen shows them at and placed on
// whole pixels (when the element is not turned), so each glyph texel covers one screen pixel.

#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace sm {

class Font;
class UiAtlas;

class UiText final : public UiGraphic {
public:
    static constexpr const char* kTypeName = "Text";

    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string _text;
    float _fontSize = 32;
    Alignment _alignment = Alignment::MiddleCenter;
    bool _wrap = true;
    float _lineSpacing = 1;

    static void Describe(Fields<UiText>& f);

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    void SetAlignment(Alignment a) { _alignment = a; }

    void Build(UiMesher& mesher, const UiNode& node) override;

private:
    /// What the glyph layout depends on: while it stays the same, the layout is kept.
    struct LayoutKey {
        std::string text;
        int pixelSize = 0;
        Vec2 box{0};
        Alignment alignment = Alignment::MiddleCenter;
        bool wrap = true;
        float lineSpacing = 1;
        const void* atlas = nullptr;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    /// A glyph placed in pixels from the rectangle's lower-left corner.
    struct PlacedGlyph {
        Vec2 min{0};
        IVec2 size{0};
        IVec2 atlasPos{0};
    };

    /// The text cut into lines of code points no wider than `width` pixels (when wrapping).
    std::vector<std::vector<uint32_t>> Lines(const Font& font, int pixelSize, float width) const;
    void Place(const Font& font, UiAtlas& atlas);

    LayoutKey laidOut_;
    std::vector<PlacedGlyph> glyphs_;
};

/// Code points of UTF-8 text; a malformed sequence reads as U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

} // namespace sm
