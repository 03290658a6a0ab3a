#pragma once
// What the interface hands to the renderer each frame: screen-space triangles in painter's
// order, cut into batches that share one texture and one clip rectangle.
//
// Coordinates are pixels from the bottom left of the screen (as the pointer's). UVs are 0..1
// with v = 0 at the bottom row of the texture (Sprite rows run bottom-up, as GL reads them).
// Every batch names a texture. Almost everything comes from one, the interface atlas
// (Atlas.h): glyphs, copies of the sprites, and a white block that untextured quads sample,
// so that a whole menu draws in one batch per clip rectangle. Only sprites too large for the
// atlas bring textures of their own.
//
// Colour: a vertex colour is straight (not premultiplied) RGBA; texels are premultiplied.
// The renderer multiplies texel * (rgb * a, a) and blends with (ONE, ONE_MINUS_SRC_ALPHA).
// A clipped batch draws only inside `clip` (a scissor rectangle in pixels).
//
// To draw: upload `vertices` and `indices` once, then for each batch bind its texture
// (re-uploading it when its Version() has moved on), set or clear the scissor and draw
// `indexCount` indices from `firstIndex` as triangles.

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sm {

class Sprite;

/// An axis-aligned rectangle: min is the lower-left corner, max the upper-right one.
struct UiRect {
    Vec2 min{0};
    Vec2 max{0};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    UiRect Intersect(const UiRect& o) const {
        UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

struct UiVertex {
    Vec2 position; ///< pixels from the bottom left of the screen
    Vec2 uv;
    Color color;
};

struct UiBatch {
    std::shared_ptr<const Sprite> texture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    UiRect clip; ///< pixels; only meaningful when `clipped`
};

struct UiDrawList {
    IVec2 screenSize{0};
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices; ///< triangles, three per face, into `vertices`
    std::vector<UiBatch> batches;  ///< in drawing order

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

} // namespace sm
