/*
 * Holds a picture's bytes and sampling settings, and raises a version with each change so that a
 * copy made elsewhere can tell it is out of date. The constructor goes through SetPixels, so both
 * obey the same size rules.
 */
#include "engine/render/Texture.h"

#include <stdexcept>
#include <string>

namespace sm {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, TextureFilter filter,
                 TextureWrap wrap)
    : filter_(filter), wrap_(wrap) {
    SetPixels(width, height, std::move(rgba));
}

Texture Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Texture(1, 1, {r, g, b, a}, TextureFilter::Nearest);
}

// Both checks come before any member changes, so a call that throws leaves the old picture and
// version in place.
void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("texture size must be positive, got " + std::to_string(width) +
                                    "x" + std::to_string(height));
    // Widened before multiplying, so large sides do not overflow int; 2x3 needs 24 bytes.
    size_t expected = size_t(width) * size_t(height) * 4;
    if (rgba.size() != expected)
        throw std::invalid_argument(
            "texture " + std::to_string(width) + "x" + std::to_string(height) + " RGBA8 needs " +
            std::to_string(expected) + " bytes, got " + std::to_string(rgba.size()));
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    ++version_;
}

void Texture::SetFilter(TextureFilter f) {
    filter_ = f;
    ++version_;
}

void Texture::SetWrap(TextureWrap w) {
    wrap_ = w;
    ++version_;
}

} // namespace sm
