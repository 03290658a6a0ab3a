#pragma once
// Vector icons: a few simple shapes, drawn on the CPU with anti-aliased edges into a sprite
// at the pixel scale the screen shows them at, so the menu needs no image files.
//
// Level data (resource kind "sprite", generator "icon"); coordinates are canvas units from
// the bottom left of the icon, y up:
//   {"kind": "sprite", "generator": "icon", "size": [96, 96],
//    "shapes": [
//      {"shape": "circle",   "center": [48, 48], "radius": 44, "fill": "#f28c28"},
//      {"shape": "ring",     "center": [48, 48], "radius": 30, "width": 6, "fill": "#ffffff"},
//      {"shape": "rect",     "min": [20, 20], "max": [76, 40], "radius": 6, "fill": ...},
//      {"shape": "polygon",  "points": [[30, 30], [66, 30], [48, 70]], "fill": ...},
//      {"shape": "polyline", "points": [[20, 20], [76, 76]], "width": 5, "closed": false,
//       "fill": ...}]}
// "circle", "rect" and "polygon" take an optional "stroke": a width > 0 draws only their
// outline, centred on the edge. Line ends and joins are round.
// A fill is a colour ("#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a]) or a gradient:
//   {"linear": {"from": [0, 0], "to": [0, 96], "stops": [{"at": 0, "color": "#204080"},
//                                                         {"at": 1, "color": "#4080ff"}]}}
//   {"radial": {"center": [48, 48], "radius": 44, "stops": [...]}}
// Shapes are painted in order, each over the ones before.
//
// Generator "rounded" makes a background for sliced images (buttons, panels): a rounded
// square whose corners stay round however the image is stretched:
//   {"kind": "sprite", "generator": "rounded", "radius": 16, "color": "#ffffff",
//    "outline": 2, "outlineColor": "#00000080"}          (the outline is optional)

#include "engine/ui/DrawList.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sm {

struct IconPaint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color color = Color::White();
    Vec2 from{0}; ///< linear: where the first stop lies; radial: the centre
    Vec2 to{0};   ///< linear: where the last stop lies
    float radius = 0;
    std::vector<std::pair<float, Color>> stops; ///< by offset, ascending

    /// Straight colour at a point of the icon.
    Color At(Vec2 p) const;
};

struct IconShape {
    enum class Kind { Circle, Ring, Rect, Polygon, Polyline };
    Kind kind = Kind::Circle;
    Vec2 center{0};
    float radius = 0; ///< circle, ring (its middle line), rect (its corners)
    Vec2 min{0}, max{0};
    std::vector<Vec2> points;
    bool closed = false;
    /// Ring and polyline: the line width. Circle, rect, polygon: 0 fills, more draws an
    /// outline of this width.
    float width = 0;
    IconPaint paint;

    /// Signed distance in canvas units: negative inside.
    float Distance(Vec2 p) const;
    /// What the shape can cover, line widths included.
    UiRect Bounds() const;
};

struct VectorIcon {
    Vec2 size{0};
    std::vector<IconShape> shapes;
    Vec4 border{0}; ///< kept by sliced images (left, bottom, right, top), canvas units
};

/// Reads the arguments of an "icon" generator call.
VectorIcon ReadIcon(const Json& args, LoadContext& ctx);
/// Reads the arguments of a "rounded" generator call.
VectorIcon ReadRounded(const Json& args, LoadContext& ctx);

/// The most pixels an icon is drawn with along its longer side, whatever the scale.
inline constexpr int kLargestIconPixels = 2048;

/// Draws the icon at `pixelsPerUnit` (less when that would pass kLargestIconPixels) into
/// premultiplied RGBA, bottom row first.
std::vector<uint8_t> RasteriseIcon(const VectorIcon& icon, float pixelsPerUnit, int& width,
                                   int& height);
/// A sprite drawn from `icon`, which it keeps so that it can be drawn again at a new scale.
std::shared_ptr<Sprite> MakeIconSprite(std::shared_ptr<const VectorIcon> icon, std::string name,
                                       float pixelsPerUnit);
/// Draws a sprite made from a vector icon again when `pixelsPerUnit` differs from its own
/// by more than a percent. Returns whether it did.
bool FitSpriteToScale(Sprite& sprite, float pixelsPerUnit);

} // namespace sm
