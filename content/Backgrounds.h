#pragma once
// Background pictures: far landscapes painted in code, seen behind the city above its
// horizon. Each is a few bands of translucent land over nothing, so the weather's sky shows
// through and tints them; nearer bands darker and more opaque, each fading into haze at its
// foot and towards its back. Hills and mountains are height fields seen from a little above,
// drawn front to back so that nearer slopes hide farther ones, every face lit by its own
// slope: mountains on sharp ridged crests with snow on their high, gentle faces (it follows
// the ridges and leaves the cliffs bare), hills rolling with woods and hedged fields. The
// skyline is rows of far towers with a shaded side, windows and masts.
//
// Level data:
//   {"kind": "texture", "generator": "background", "style": "hills", "size": [1024, 512],
//    "seed": 1}
//   {"kind": "sprite", "generator": "backgroundPreview", "style": "hills", "size": [240, 120],
//    "seed": 1, "top": "#3b7dd8", "bottom": "#d3e6f5", "radius": 14}
//       the same picture over a sky gradient with rounded corners, for the menu's buttons
// Styles: hills, mountains, skyline, clear (nothing: the open sky).

#include "engine/core/Math.h"
#include "engine/data/LevelData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sm {

enum class BackgroundStyle { Hills, Mountains, Skyline, Clear };

std::optional<BackgroundStyle> ParseBackgroundStyle(const std::string& name);
std::string BackgroundStyleList();

/// Straight-alpha RGBA, bottom row first. Throws std::invalid_argument for a size outside
/// 16..4096 on either side.
std::vector<uint8_t> PaintBackground(BackgroundStyle style, IVec2 size, uint32_t seed);

/// The picture over a vertical sky gradient, corners rounded by `radius` pixels, as
/// premultiplied RGBA (what sprites hold), bottom row first.
std::vector<uint8_t> PaintBackgroundPreview(BackgroundStyle style, IVec2 size, uint32_t seed,
                                            const Color& top, const Color& bottom, float radius);

void RegisterBackgrounds(LevelData& data);

} // namespace sm
