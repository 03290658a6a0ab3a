/*
 * Turns JSON descriptions of simple shapes into anti-aliased sprite pixels. ReadIcon and
 * ReadRounded check the JSON and build a VectorIcon; RasteriseIcon then asks each shape for its
 * signed distance at pixel centres, turns that into edge coverage and blends the shape's paint
 * over what is already there. MakeIconSprite stores the icon and its scale in the sprite, which
 * lets FitSpriteToScale draw it again later. The drawing code divides by sizes, radii and gradient
 * lengths and indexes point lists without checking them, so it depends on the readers having
 * refused bad values first.
 */
#include "engine/ui/VectorIcon.h"

#include "engine/data/KeyCheck.h"
#include "engine/ui/JsonRead.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {

// Projects p onto the line through a and b and clamps the result to the segment, so a point past
// an end is measured to that end; this is what makes line ends and joins round. With a = (0, 0), b
// = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance is 5.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 e = b - a;
    float len2 = glm::dot(e, e);
    // Two equal points give a length of 0; t = 0 then measures to a instead of dividing 0 by 0.
    float t = len2 > 0 ? math::Clamp01(glm::dot(p - a, e) / len2) : 0.0f;
    return glm::length(p - (a + e * t));
}

/// Signed distance to a simple polygon (any winding, convex or not): the nearest edge gives
/// the size, a crossing count the sign.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
    // Needs at least one vertex; Points() asks for three.
    float d = glm::length(p - v[0]);
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is covered without
    // repeating the first point in the list.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, SegmentDistance(p, v[j], v[i]));
        // An edge counts only if exactly one end is above p.y, so level edges never reach the
        // division and a vertex at p's height is not counted twice where the outline passes
        // through it. In the triangle (0, 0), (10, 0), (0, 10) with p = (2, 2), the slanted edge
        // is crossed at x = 8, right of p, and the left edge at x = 0 is not: one crossing,
        // inside, distance -2.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

// By symmetry one quadrant is enough: q is the offset from the centre of the nearest corner's arc.
// With both parts of q positive the distance is to the arc, otherwise to a straight side. For a
// square from 0 to 10 with r = 2, the corner point (10, 10) gives q = (2, 2) and about 0.83,
// outside; the centre gives q = (-3, -3) and -5.
float RoundRectDistance(Vec2 p, Vec2 min, Vec2 max, float r) {
    Vec2 half = (max - min) * 0.5f;
    // A radius over half the shorter side would make the arcs overlap, so it is cut down to that
    // half.
    r = std::min(r, std::min(half.x, half.y));
    Vec2 q = glm::abs(p - (min + max) * 0.5f) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Needs a non-empty list in ascending order. Outside the stops the end colours carry on; between
// two, the colour is mixed: t = 0.3 between stops at 0.2 and 0.6 is a quarter of the way. Two
// stops at one offset make a hard edge, with the earlier colour at the offset itself and the later
// one just past it.
Color StopsAt(const std::vector<std::pair<float, Color>>& stops, float t) {
    if (t <= stops.front().first)
        return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        auto& [t1, c1] = stops[i];
        if (t <= t1) {
            auto& [t0, c0] = stops[i - 1];
            return math::Lerp(c0, c1, t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f);
        }
    }
    return stops.back().second;
}

// ---- reading ------------------------------------------------------------------------------

std::vector<std::pair<float, Color>> ReadStops(const Json& g, LoadContext& ctx) {
    // Scopes add a step to the JSON path an error reports and drop it when they go out of scope,
    // so each is opened before the checks it should locate.
    LoadContext::Scope scope(ctx, "stops");
    if (!g.contains("stops"))
        ctx.Fail("a \"stops\" list (it is missing)");
    const Json& list = g["stops"];
    if (!list.is_array() || list.size() < 2)
        ctx.Expected("a list of at least two stops", list);
    std::vector<std::pair<float, Color>> stops;
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        ui::ExpectObject(list[i], ctx, "a stop {\"at\": 0..1, \"color\": ...}");
        CheckKeys(list[i], ctx, {"at", "color"});
        float at = ui::Required<float>(list[i], "at", ctx);
        // Equal offsets pass, which allows hard edges. StopsAt takes the first stop at or past t,
        // so a falling offset would break its search.
        if (at < 0 || at > 1 || (!stops.empty() && at < stops.back().first)) {
            LoadContext::Scope s(ctx, "at");
            ctx.Expected("an offset from 0 to 1, not below the one before", list[i]["at"]);
        }
        stops.emplace_back(at, ui::Required<Color>(list[i], "color", ctx));
    }
    return stops;
}

// Anything that is not an object is read as a plain colour; an object must hold exactly one
// gradient.
IconPaint ReadPaint(const Json& shape, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, "fill");
    if (!shape.contains("fill"))
        ctx.Fail("a \"fill\" (a colour or a gradient; it is missing)");
    const Json& j = shape["fill"];
    IconPaint paint;
    if (!j.is_object()) {
        FieldCodec<Color>::Load(j, paint.color, ctx);
        return paint;
    }
    CheckKeys(j, ctx, {"linear", "radial"});
    // Also refuses an empty object. With the keys limited to two names and the count to one, the
    // else branch below can take "radial" as present.
    if (j.size() != 1)
        ctx.Expected("one gradient, \"linear\" or \"radial\"", j);
    if (j.contains("linear")) {
        LoadContext::Scope s(ctx, "linear");
        const Json& g = j["linear"];
        ui::ExpectObject(g, ctx, "a linear gradient {\"from\", \"to\", \"stops\"}");
        CheckKeys(g, ctx, {"from", "to", "stops"});
        paint.kind = IconPaint::Kind::Linear;
        paint.from = ui::Required<Vec2>(g, "from", ctx);
        paint.to = ui::Required<Vec2>(g, "to", ctx);
        // IconPaint::At divides by the squared length from one point to the other, which would be
        // 0 here.
        if (paint.from == paint.to) {
            LoadContext::Scope t(ctx, "to");
            ctx.Expected("a point apart from \"from\"", g["to"]);
        }
        paint.stops = ReadStops(g, ctx);
    } else {
        LoadContext::Scope s(ctx, "radial");
        const Json& g = j["radial"];
        ui::ExpectObject(g, ctx, "a radial gradient {\"center\", \"radius\", \"stops\"}");
        CheckKeys(g, ctx, {"center", "radius", "stops"});
        paint.kind = IconPaint::Kind::Radial;
        paint.from = ui::Required<Vec2>(g, "center", ctx);
        paint.radius = ui::Required<float>(g, "radius", ctx);
        if (paint.radius <= 0) {
            LoadContext::Scope t(ctx, "radius");
            ctx.Expected("a radius above 0", g["radius"]);
        }
        paint.stops = ReadStops(g, ctx);
    }
    return paint;
}

float Positive(const Json& obj, const char* key, LoadContext& ctx) {
    float v = ui::Required<float>(obj, key, ctx);
    if (v <= 0) {
        LoadContext::Scope s(ctx, key);
        ctx.Expected("a number above 0", obj[key]);
    }
    return v;
}

// An absent key reads as 0: a filled shape for "stroke", square corners for "radius". Since 0
// passes the test, obj[key] is looked up only when the key exists.
float NotNegative(const Json& obj, const char* key, LoadContext& ctx) {
    float v = ui::Optional<float>(obj, key, 0.0f, ctx);
    if (v < 0) {
        LoadContext::Scope s(ctx, key);
        ctx.Expected("a number of 0 or more", obj[key]);
    }
    return v;
}

// `least` guards the indexing in IconShape::Distance, which reads points[0] and points[1] of a
// polyline unconditionally.
std::vector<Vec2> Points(const Json& obj, size_t least, LoadContext& ctx) {
    auto points = ui::Required<std::vector<Vec2>>(obj, "points", ctx);
    if (points.size() < least) {
        LoadContext::Scope s(ctx, "points");
        ctx.Expected("at least " + std::to_string(least) + " points", obj["points"]);
    }
    return points;
}

// Each kind lists its own keys, so a new property has to be added to its CheckKeys call as well.
// The JSON names the line width "stroke" or "width" by kind, but both end up in IconShape::width.
IconShape ReadShape(const Json& j, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a shape (an object with a \"shape\")");
    std::string kind = ui::Required<std::string>(j, "shape", ctx);
    IconShape s;
    if (kind == "circle") {
        CheckKeys(j, ctx, {"shape", "center", "radius", "stroke", "fill"});
        s.kind = IconShape::Kind::Circle;
        s.center = ui::Required<Vec2>(j, "center", ctx);
        s.radius = Positive(j, "radius", ctx);
        s.width = NotNegative(j, "stroke", ctx);
    } else if (kind == "ring") {
        CheckKeys(j, ctx, {"shape", "center", "radius", "width", "fill"});
        s.kind = IconShape::Kind::Ring;
        s.center = ui::Required<Vec2>(j, "center", ctx);
        s.radius = Positive(j, "radius", ctx);
        s.width = Positive(j, "width", ctx);
    } else if (kind == "rect") {
        CheckKeys(j, ctx, {"shape", "min", "max", "radius", "stroke", "fill"});
        s.kind = IconShape::Kind::Rect;
        s.min = ui::Required<Vec2>(j, "min", ctx);
        s.max = ui::Required<Vec2>(j, "max", ctx);
        if (s.max.x <= s.min.x || s.max.y <= s.min.y) {
            LoadContext::Scope m(ctx, "max");
            ctx.Expected("a corner above and right of \"min\"", j["max"]);
        }
        s.radius = NotNegative(j, "radius", ctx);
        s.width = NotNegative(j, "stroke", ctx);
    } else if (kind == "polygon") {
        CheckKeys(j, ctx, {"shape", "points", "stroke", "fill"});
        s.kind = IconShape::Kind::Polygon;
        s.points = Points(j, 3, ctx);
        s.width = NotNegative(j, "stroke", ctx);
    } else if (kind == "polyline") {
        CheckKeys(j, ctx, {"shape", "points", "width", "closed", "fill"});
        s.kind = IconShape::Kind::Polyline;
        s.points = Points(j, 2, ctx);
        s.width = Positive(j, "width", ctx);
        s.closed = ui::Optional<bool>(j, "closed", false, ctx);
    } else {
        LoadContext::Scope k(ctx, "shape");
        ctx.Expected("circle, ring, rect, polygon or polyline", j["shape"]);
    }
    s.paint = ReadPaint(j, ctx);
    return s;
}

// Both sides must be above 0 because the rasteriser and the sprite's scale divide by them.
Vec2 IconSize(const Json& args, LoadContext& ctx) {
    Vec2 size = ui::Required<Vec2>(args, "size", ctx);
    if (size.x <= 0 || size.y <= 0 || size.x > 4096 || size.y > 4096) {
        LoadContext::Scope s(ctx, "size");
        ctx.Expected("a size [w, h] from above 0 to 4096 units", args["size"]);
    }
    return size;
}

} // namespace

Color IconPaint::At(Vec2 p) const {
    switch (kind) {
    case Kind::Solid:
        return color;
    case Kind::Linear: {
        Vec2 d = to - from;
        // Projects p onto the gradient's axis, 0 at `from` and 1 at `to`; points level across the
        // axis share a colour. From (0, 0) to (0, 96), the point (40, 24) gives 24 * 96 / 9216 =
        // 0.25.
        return StopsAt(stops, glm::dot(p - from, d) / glm::dot(d, d));
    }
    case Kind::Radial:
        return StopsAt(stops, glm::length(p - from) / radius);
    }
    return color;
}

float IconShape::Distance(Vec2 p) const {
    float d = 0;
    switch (kind) {
    case Kind::Circle:
        d = glm::length(p - center) - radius;
        break;
    case Kind::Ring:
        // Returns at once, since the shared last line would apply the width a second time. With
        // radius 30 and width 6, a point 35 from the centre gives 5 - 3 = 2, outside the band.
        return std::abs(glm::length(p - center) - radius) - width * 0.5f;
    case Kind::Rect:
        d = RoundRectDistance(p, min, max, radius);
        break;
    case Kind::Polygon:
        d = PolygonDistance(p, points);
        break;
    case Kind::Polyline: {
        d = SegmentDistance(p, points[0], points[1]);
        for (size_t i = 2; i < points.size(); ++i)
            d = std::min(d, SegmentDistance(p, points[i - 1], points[i]));
        if (closed)
            d = std::min(d, SegmentDistance(p, points.back(), points.front()));
        return d - width * 0.5f;
    }
    }
    // For an outline, the absolute value measures from the edge on both sides, so half the width
    // falls inside the shape and half outside.
    return width > 0 ? std::abs(d) - width * 0.5f : d;
}

UiRect IconShape::Bounds() const {
    UiRect r;
    switch (kind) {
    case Kind::Circle:
    case Kind::Ring:
        r = {center - Vec2(radius), center + Vec2(radius)};
        break;
    case Kind::Rect:
        r = {min, max};
        break;
    case Kind::Polygon:
    case Kind::Polyline:
        r = {points[0], points[0]};
        for (Vec2 p : points)
            r = {glm::min(r.min, p), glm::max(r.max, p)};
        break;
    }
    // Half of a line lies outside the edge or points it follows. A filled shape has width 0 and
    // does not grow. Too small a box would cut the shape off, as RasteriseIcon visits only pixels
    // near it.
    float grow = width * 0.5f;
    return {r.min - Vec2(grow), r.max + Vec2(grow)};
}

VectorIcon ReadIcon(const Json& args, LoadContext& ctx) {
    CheckKeys(args, ctx, {"kind", "generator", "name", "size", "shapes"});
    VectorIcon icon;
    icon.size = IconSize(args, ctx);
    LoadContext::Scope scope(ctx, "shapes");
    if (!args.contains("shapes"))
        ctx.Fail("a \"shapes\" list (it is missing)");
    const Json& shapes = args["shapes"];
    if (!shapes.is_array() || shapes.empty())
        ctx.Expected("a list of shapes", shapes);
    for (size_t i = 0; i < shapes.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        icon.shapes.push_back(ReadShape(shapes[i], ctx));
    }
    return icon;
}

// Builds the icon directly instead of reading shapes. A radius of 16 gives a side of 34 and a
// border of 16 on each side, leaving a 2-unit strip in the middle.
VectorIcon ReadRounded(const Json& args, LoadContext& ctx) {
    CheckKeys(args, ctx,
              {"kind", "generator", "name", "radius", "color", "outline", "outlineColor"});
    float r = Positive(args, "radius", ctx);
    // Its side, two radii and two units, is an icon's: at most 4096 units.
    if (r > 2047) {
        LoadContext::Scope s(ctx, "radius");
        ctx.Expected("a radius of at most 2047 units", args["radius"]);
    }
    float outline = NotNegative(args, "outline", ctx);
    float side = 2 * r + 2; // two units of straight edge between the corners to stretch
    VectorIcon icon;
    icon.size = Vec2(side);
    icon.border = Vec4(r);
    IconShape body;
    body.kind = IconShape::Kind::Rect;
    body.min = Vec2(0);
    body.max = Vec2(side);
    body.radius = r;
    body.paint.color = ui::Optional<Color>(args, "color", Color::White(), ctx);
    icon.shapes.push_back(body);
    if (outline > 0) {
        IconShape edge = body;
        // Drawn centred on its edge, the outline is moved in by half its width to stay on the
        // canvas. For radius 16 and outline 2, the rectangle runs from 1 to 33 with corner radius
        // 15, so the line's outer edge matches the body's.
        edge.min = Vec2(outline * 0.5f);
        edge.max = Vec2(side - outline * 0.5f);
        edge.radius = std::max(0.0f, r - outline * 0.5f);
        edge.width = outline;
        edge.paint.color = ui::Optional<Color>(args, "outlineColor", Color::Black(), ctx);
        icon.shapes.push_back(edge);
    }
    return icon;
}

namespace {
/// A pixel column or row kept within [0, last], clamped while it is still a float: a shape far
/// outside the canvas, or a canvas side a hair wide, lands on numbers no int holds.
int ClampedPixel(float pixel, int last) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast.
    if (!(pixel > 0))
        return 0;
    return pixel >= static_cast<float>(last) ? last : static_cast<int>(pixel);
}
} // namespace

std::vector<uint8_t> RasteriseIcon(const VectorIcon& icon, float pixelsPerUnit, int& width,
                                   int& height) {
    // A canvas with a tiny reference resolution asks for a huge scale; no icon needs more
    // pixels than a texture holds, and a raster of that size would not fit in memory.
    pixelsPerUnit = std::min(pixelsPerUnit, static_cast<float>(kLargestIconPixels) /
                                                std::max(icon.size.x, icon.size.y));
    // At least one pixel each way, so a very thin icon still yields a valid raster.
    width = std::max(1, static_cast<int>(std::lround(icon.size.x * pixelsPerUnit)));
    height = std::max(1, static_cast<int>(std::lround(icon.size.y * pixelsPerUnit)));
    // Taken from the rounded size, not from the requested scale, so the icon fills the raster
    // exactly: 10 units at 1.25 round to 13 pixels of about 0.77 units. The two axes can differ
    // slightly, so distances use their mean.
    Vec2 unitsPerPixel = icon.size / Vec2(width, height);
    float pixelsPerUnitMean = 2.0f / (unitsPerPixel.x + unitsPerPixel.y);
    std::vector<Vec4> acc(static_cast<size_t>(width) * height, Vec4(0)); // premultiplied
    for (const IconShape& shape : icon.shapes) {
        // Only the pixels the shape can reach, one pixel of edge softness around it.
        UiRect b = shape.Bounds();
        int x0 = ClampedPixel(std::floor(b.min.x / unitsPerPixel.x) - 1, width - 1);
        int y0 = ClampedPixel(std::floor(b.min.y / unitsPerPixel.y) - 1, height - 1);
        int x1 = ClampedPixel(std::ceil(b.max.x / unitsPerPixel.x) + 1, width - 1);
        int y1 = ClampedPixel(std::ceil(b.max.y / unitsPerPixel.y) + 1, height - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p = (Vec2(x, y) + 0.5f) * unitsPerPixel;
                // A pixel whose centre is on the edge gets 0.5; half a pixel inside gives 1 and
                // half a pixel outside gives 0.
                float coverage = math::Clamp01(0.5f - shape.Distance(p) * pixelsPerUnitMean);
                if (coverage <= 0)
                    continue;
                Color c = shape.paint.At(p);
                float a = math::Clamp01(c.a) * coverage;
                Vec4 src(math::Clamp01(c.r) * a, math::Clamp01(c.g) * a, math::Clamp01(c.b) * a, a);
                Vec4& dst = acc[static_cast<size_t>(y) * width + x];
                // Source-over blending, which is this simple only because both colours are
                // premultiplied. Half-transparent white over opaque black gives (0.5, 0.5, 0.5,
                // 1).
                dst = src + dst * (1.0f - a);
            }
    }
    std::vector<uint8_t> rgba(acc.size() * 4);
    for (size_t i = 0; i < acc.size(); ++i)
        for (int k = 0; k < 4; ++k)
            rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(math::Clamp01(acc[i][k]) * 255));
    return rgba;
}

std::shared_ptr<Sprite> MakeIconSprite(std::shared_ptr<const VectorIcon> icon, std::string name,
                                       float pixelsPerUnit) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = RasteriseIcon(*icon, pixelsPerUnit, w, h);
    // The sprite gets the scale really reached, which rounding and the pixel limit can move away
    // from the one asked for.
    auto sprite = std::make_shared<Sprite>(std::move(name), w, h, std::move(rgba),
                                           static_cast<float>(w) / icon->size.x);
    sprite->SetBorder(icon->border);
    // Moves the icon pointer away, so it has to follow the reads of its size and border.
    sprite->SetSource(std::move(icon), pixelsPerUnit);
    return sprite;
}

// The comparison is with the scale last asked for, not the one reached. An icon held at the pixel
// limit would otherwise seem out of date on each call and be redrawn every time. From a scale of
// 1, 1.005 keeps the pixels and 1.02 redraws them. Sprites without an icon, and scales that are
// zero, negative or NaN, are left alone.
bool FitSpriteToScale(Sprite& sprite, float pixelsPerUnit) {
    const auto& icon = sprite.Source();
    if (!icon || !(pixelsPerUnit > 0) ||
        std::abs(pixelsPerUnit / sprite.SourceScale() - 1.0f) <= 0.01f)
        return false;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba = RasteriseIcon(*icon, pixelsPerUnit, w, h);
    sprite.SetPixels(w, h, std::move(rgba), static_cast<float>(w) / icon->size.x);
    sprite.SetSource(icon, pixelsPerUnit);
    return true;
}

} // namespace sm
