#pragma once
// An RGBA8 picture read back from a framebuffer. Rows run bottom-up, as GL reads them, so
// At(x, y) uses the same pixel coordinates as CameraView's screen points.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; ///< width * height * 4 bytes, bottom row first

    /// Colour at (x, y) in 0..1; coordinates are clamped into the picture.
    Color At(int x, int y) const;
    bool Empty() const { return width <= 0 || height <= 0; }
};

/// Writes a PNG (top row first, as viewers expect). Returns false and sets `error` (path and
/// reason) when the picture is empty or the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);

} // namespace sm
