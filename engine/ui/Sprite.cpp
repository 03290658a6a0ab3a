/*
 * Stores a sprite's pixels and reads single colours back. The constructor and SetPixels both run
 * Check before the picture changes, so a rejected SetPixels leaves the old one whole.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sm {

namespace {
void Check(int width, int height, const std::vector<uint8_t>& rgba, float pixelsPerUnit) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u)
        throw std::invalid_argument("sprite pixels do not match its size");
    // Written as a negation so that NaN fails too; `pixelsPerUnit <= 0` would let it through.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        throw std::invalid_argument("sprite scale must be a positive number");
}
} // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba,
               float pixelsPerUnit)
    : name_(std::move(name)) {
    SetPixels(width, height, std::move(rgba), pixelsPerUnit);
    // SetPixels has just raised the counter to 2; a new sprite starts at 1.
    version_ = 1;
}

void Sprite::SetPixels(int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit) {
    Check(width, height, rgba, pixelsPerUnit);
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    pixelsPerUnit_ = pixelsPerUnit;
    ++version_;
}

Color Sprite::At(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    float a = p[3] / 255.0f;
    if (a <= 0)
        return Color::Clear();
    // Undoes the premultiplication: a stored 64 with alpha 128 gives 0.5. Zero alpha has returned
    // above, before this division.
    return {p[0] / 255.0f / a, p[1] / 255.0f / a, p[2] / 255.0f / a, a};
}

} // namespace sm
