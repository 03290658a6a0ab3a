#pragma once
// A picture the interface draws: RGBA8 pixels, premultiplied by alpha, bottom row first (as
// GL reads them). Sprites are made in code from level data (vector icons, rounded button
// backgrounds) and shared by std::shared_ptr; the renderer uploads one again whenever its
// Version() moves on.
//
// `PixelsPerUnit` says how many pixels cover one canvas unit, so an image shows the sprite
// at its native sharpness when the canvas scale equals it. `Border` (left, bottom, right,
// top, in canvas units) marks the edges that a sliced image keeps unstretched.

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sm {

struct VectorIcon;

class Sprite {
public:
    /// Throws std::invalid_argument unless rgba holds width * height * 4 bytes, both sides
    /// are positive and pixelsPerUnit is.
    Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba,
           float pixelsPerUnit = 1.0f);

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    /// Size in canvas units.
    Vec2 UnitSize() const { return Vec2(width_, height_) / pixelsPerUnit_; }
    uint64_t Version() const { return version_; }

    /// Straight (not premultiplied) colour of a pixel, 0..1; coordinates are clamped.
    Color At(int x, int y) const;

    /// Same rules as the constructor.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit);
    /// Changes pixels in place (the glyph atlas); `write` gets the buffer, then the version
    /// moves on.
    template <class F> void Edit(F&& write) {
        write(rgba_);
        ++version_;
    }

    Vec4 Border() const { return border_; }
    void SetBorder(const Vec4& border) { border_ = border; }

    /// The vector description the pixels were drawn from, if any, and the scale asked for
    /// (the pixel grid rounds it): such a sprite can be drawn again at a new scale
    /// (FitSpriteToScale).
    const std::shared_ptr<const VectorIcon>& Source() const { return source_; }
    float SourceScale() const { return sourceScale_; }
    void SetSource(std::shared_ptr<const VectorIcon> source, float scale) {
        source_ = std::move(source);
        sourceScale_ = scale;
    }

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
    float pixelsPerUnit_ = 1;
    Vec4 border_{0};
    uint64_t version_ = 1;
    std::shared_ptr<const VectorIcon> source_;
    float sourceScale_ = 0;
};

template <> struct ResourceTraits<Sprite> {
    static constexpr const char* kKind = "sprite";
    static const std::string& Name(const Sprite& s) { return s.Name(); }
};

} // namespace sm
