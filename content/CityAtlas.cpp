/*
 * Paints one 1024 x 1024 texture in code, with no image files, and tells mesh code where each look
 * sits in it. MakeCityAtlas fills a buffer with grey, then walks the slots; for each one
 * PaintRegion visits every texel of its rectangle and padding and asks PaintSlot for a colour.
 * PaintSlot picks a painter, which turns a point in 0..1 into a colour and keeps no state, so a
 * look depends on nothing but its own coordinates. The table of rectangles is shared by the
 * painting and the UV lookup, which keeps the two in step. Inside a painter the tests run front to
 * back: the first one that returns wins, so their order is the layering.
 */
#include "content/CityAtlas.h"

#include "content/Paint.h"

#include <cmath>
#include <vector>

namespace sm {

namespace {

// Facades are painted at 80 texels a unit: one bay wide, one 3-unit storey high.
constexpr AtlasRegion kRegions[] = {
    {"glassOfficeFacade", 8, 8, 160, 240},
    {"brickFacade", 184, 8, 160, 240},
    {"concreteFacade", 360, 8, 120, 240},
    {"shopFacade", 496, 8, 240, 240},
    {"towerFacade", 752, 8, 160, 240},
    {"slab", 928, 8, 64, 64},
    {"rubble", 8, 264, 256, 256},
    {"roofGravel", 928, 88, 64, 64},
    {"street", 280, 264, 256, 256},
    {"asphalt", 552, 264, 128, 128},
    {"pavement", 696, 264, 128, 128},
    {"earth", 840, 264, 128, 128},
    {"awningRed", 552, 408, 128, 48},
    {"awningGreen", 696, 408, 128, 48},
    {"awningBlue", 840, 408, 128, 48},
    {"trimWhite", 552, 472, 24, 24},
    {"trimCream", 592, 472, 24, 24},
    {"trimConcrete", 632, 472, 24, 24},
    {"metal", 672, 472, 24, 24},
    {"dark", 712, 472, 24, 24},
    {"lit", 752, 472, 24, 24},
    {"glass", 792, 472, 24, 24},
    {"darkGlass", 832, 472, 24, 24},
    {"wood", 872, 472, 24, 24},
    {"signalRed", 912, 472, 24, 24},
    {"kerb", 952, 472, 24, 24},
    {"railing", 928, 168, 64, 32},
    {"billboardCola", 8, 536, 256, 128},
    {"billboardBurger", 280, 536, 256, 128},
    {"billboardText", 552, 536, 256, 128},
    {"billboardPizza", 8, 680, 256, 128},
    {"billboardSale", 280, 680, 256, 128},
    {"billboardBeach", 552, 680, 256, 128},
};
// Checks the count but not the order. Region indexes the table by the slot's value, so rows must
// follow the enum: swapping the brick and concrete rows would still compile, but squeeze two units
// of brick into 120 texels.
static_assert(std::size(kRegions) == size_t(AtlasSlot::Count), "one region per slot");

using paint::Box;
using paint::Mix;

// ---- facades: t is 0..1 over one bay; each painter scales it to units ----------------------

Color GlassOfficeFacade(Vec2 t) {
    // 160 x 240 texels at 80 a unit make this bay 2 x 3 units. Thresholds below are in units, so
    // 0.05 is 4 texels.
    float u = t.x * 2.0f, v = t.y * 3.0f;
    const Color white{0.96f, 0.97f, 0.97f};
    const Color spandrel{0.86f, 0.88f, 0.86f};
    if (v < 0.5f)
        return std::abs(v - 0.25f) < 0.02f ? spandrel * 0.9f : spandrel;
    if (v < 0.56f || v > 2.9f)
        return white;
    // White posts at both ends of the bay also hide the seam between bays: the streak below
    // advances by 0.9 of a period over 2 units, so it would not line up there.
    if (u < 0.05f || u > 1.95f || std::abs(u - 1.0f) < 0.03f || std::abs(v - 2.3f) < 0.025f)
        return white;
    // The tests above leave v between 0.56 and 2.9, a span of 2.34, so the blend runs from 0 at
    // the foot of the glass to 1 at its head.
    Color glass = Mix({0.2f, 0.46f, 0.53f}, {0.46f, 0.75f, 0.79f}, (v - 0.56f) / 2.34f);
    float streak = paint::Fract(u * 0.45f + v * 0.3f + 0.1f);
    if (streak < 0.12f)
        glass = Mix(glass, white, 0.22f);
    return paint::Glowing(glass, 0.55f);
}

// Shades a pane from dark at the bottom to pale at the top. height01 is the height within the
// pane, which each caller derives from its own window; u and v stay in facade units, so the
// diagonal streak runs on unbroken across glazing bars.
Color WindowGlass(float height01, float u, float v) {
    Color glass = Mix({0.15f, 0.23f, 0.35f}, {0.32f, 0.44f, 0.57f}, height01);
    if (paint::Fract(u * 0.7f + v * 0.45f) < 0.14f)
        glass = Mix(glass, Color::White(), 0.2f);
    // The whole pane lets the night's light through; which windows are lit is the storey's
    // own (the city material's window light).
    return paint::Glowing(glass, 0.7f);
}

Color BrickFacade(Vec2 t) {
    float u = t.x * 2.0f, v = t.y * 3.0f;
    const Color frame{0.96f, 0.96f, 0.94f};
    const Color stone{0.91f, 0.86f, 0.77f};
    // The window is tested before sill, lintel and bricks, so it covers the wall. Insetting the
    // inner box by 0.08 on each side leaves the frame.
    if (Box({u, v}, {0.5f, 0.82f}, {1.5f, 2.35f})) {
        bool inner = Box({u, v}, {0.58f, 0.9f}, {1.42f, 2.27f});
        bool cross = std::abs(u - 1.0f) < 0.035f || std::abs(v - 1.9f) < 0.035f;
        if (!inner || cross)
            return frame;
        return WindowGlass((v - 0.9f) / 1.37f, u, v);
    }
    if (Box({u, v}, {0.42f, 0.72f}, {1.58f, 0.82f}) || Box({u, v}, {0.45f, 2.35f}, {1.55f, 2.5f}))
        return stone;
    // Running bond: 0.4 x 0.15 bricks, every other course shifted by half a brick.
    int row = int(std::floor(v / 0.15f));
    // Take u = 0.3, v = 0.2: row is 1, so shifted is 0.5 and col is 1; bu is 0.1 and bv 0.05, both
    // past the joint, so this is brick (1, 1). The bay holds 20 courses, an even number, so the
    // bond carries on when storeys are stacked.
    float shifted = u + (row % 2 ? 0.2f : 0.0f);
    int col = int(std::floor(shifted / 0.4f));
    float bu = shifted - float(col) * 0.4f, bv = v - float(row) * 0.15f;
    // Mortar is drawn on the left and bottom of each brick; the neighbours supply the other two
    // sides, so joints are 0.03 wide rather than double.
    if (bu < 0.03f || bv < 0.03f)
        return {0.8f, 0.72f, 0.64f};
    // Hashing the brick's column and row gives the whole brick one tone, the same at every run.
    return Color{0.72f, 0.37f, 0.27f} * (0.88f + 0.22f * paint::Hash(col, row, 11));
}

Color ConcreteFacade(Vec2 t) {
    float u = t.x * 1.5f, v = t.y * 3.0f;
    if (Box({u, v}, {0.3f, 1.0f}, {1.2f, 1.9f})) {
        if (!Box({u, v}, {0.37f, 1.07f}, {1.13f, 1.83f}))
            return {0.42f, 0.44f, 0.47f};
        Color glass = WindowGlass((v - 1.07f) / 0.76f, u, v);
        // The top 0.08 units of the pane are darkened like a shadow cast by the window's head.
        return v > 1.75f ? glass * 0.7f : glass;
    }
    if (Box({u, v}, {0.24f, 0.93f}, {1.26f, 1.0f}))
        return {0.9f, 0.89f, 0.86f};
    if (v < 0.03f || u < 0.015f || u > 1.485f)
        return {0.64f, 0.63f, 0.6f};
    return Color{0.82f, 0.81f, 0.78f} * (0.95f + 0.07f * paint::Noise(t * 12.0f, 5));
}

Color ShopFacade(Vec2 t) {
    float u = t.x * 3.0f, v = t.y * 3.0f;
    const Color frame{0.22f, 0.23f, 0.26f};
    if (v < 0.25f)
        return {0.3f, 0.3f, 0.33f};
    if (v < 2.05f) {
        if (!Box({u, v}, {0.12f, 0.25f}, {2.88f, 2.05f}))
            return {0.9f, 0.86f, 0.78f};
        // The door must come before the shop window, whose wider box also contains it.
        if (Box({u, v}, {2.08f, 0.25f}, {2.72f, 1.97f})) { // the door
            if (!Box({u, v}, {2.14f, 0.25f}, {2.66f, 1.91f}) ||
                Box({u, v}, {2.2f, 1.0f}, {2.26f, 1.2f}))
                return frame;
            return WindowGlass((v - 0.25f) / 1.66f, u, v) * 0.8f;
        }
        if (!Box({u, v}, {0.19f, 0.32f}, {2.81f, 1.98f}) || std::abs(u - 1.1f) < 0.035f)
            return frame;
        // A warm lit shop inside: shelves of goods low down, light above.
        Color inside = Mix({0.78f, 0.7f, 0.52f}, {0.93f, 0.88f, 0.74f}, (v - 0.32f) / 1.66f);
        if (v < 0.95f && v > 0.38f) {
            // Shelf cells are 0.28 units wide. The hash leaves some cells empty, and the first 15
            // percent of each cell is a gap between goods.
            int item = int(std::floor(u / 0.28f));
            const Color goods[] = {{0.85f, 0.3f, 0.25f},
                                   {0.3f, 0.55f, 0.8f},
                                   {0.95f, 0.78f, 0.3f},
                                   {0.4f, 0.7f, 0.4f}};
            // The factor 3.99 instead of 4 keeps the index at 3, the last colour, even for a hash
            // of exactly 1.
            if (paint::Hash(item, 3, 17) > 0.3f && paint::Fract(u / 0.28f) > 0.15f)
                inside = goods[int(paint::Hash(item, 4, 17) * 3.99f)];
        }
        if (paint::Fract(u * 0.5f + v * 0.4f) < 0.1f)
            inside = Mix(inside, Color::White(), 0.35f);
        return paint::Glowing(inside, 1.0f);
    }
    if (v < 2.6f) { // sign band with bold lettering
        // Blocks are 0.22 units wide, a quarter of it gap, and the hash drops some to read as word
        // spaces. Cells count from u = 0: the left edge, 0.5 / 0.22 = 2.27, falls just past a gap,
        // so the first block is nearly whole.
        bool letter = v > 2.2f && v < 2.44f && u > 0.5f && u < 2.5f &&
                      paint::Fract(u / 0.22f) > 0.25f &&
                      paint::Hash(int(std::floor(u / 0.22f)), 1, 23) > 0.2f;
        return letter ? Color{0.97f, 0.93f, 0.75f} : Color{0.16f, 0.42f, 0.48f};
    }
    return v > 2.94f ? Color{0.96f, 0.95f, 0.92f} : Color{0.9f, 0.86f, 0.78f};
}

Color TowerFacade(Vec2 t) {
    float u = t.x * 2.0f, v = t.y * 3.0f;
    const Color mullion{0.32f, 0.35f, 0.4f};
    if (v > 2.92f)
        return mullion;
    // The crown is handled from the top down, so everything after the next test can rely on v
    // being at most 2.28.
    if (v > 2.35f) // the lit crown, broken by louvres
        return paint::Fract(u / 0.25f) < 0.22f ? Color{0.72f, 0.6f, 0.42f}
                                               : paint::Glowing({1.0f, 0.93f, 0.72f}, 1.0f);
    if (v > 2.28f)
        return mullion;
    if (paint::Fract(u / 0.5f) < 0.06f || v < 0.04f || std::abs(v - 1.5f) < 0.02f)
        return mullion;
    // Panes are 0.5 x 0.75 units, and one hash decides for the whole pane whether it is lit, so
    // light stops at pane edges.
    int cx = int(std::floor(u / 0.5f)), cy = int(std::floor(v / 0.75f));
    if (paint::Hash(cx, cy, 29) > 0.9f)
        return paint::Glowing(Color{0.9f, 0.8f, 0.56f} * (0.85f + 0.15f * t.y), 1.0f);
    Color glass = Mix({0.09f, 0.12f, 0.2f}, {0.19f, 0.25f, 0.35f}, v / 2.28f);
    if (paint::Fract(u * 0.4f + v * 0.3f) < 0.1f)
        glass = Mix(glass, Color::White(), 0.12f);
    return paint::Glowing(glass, 0.35f);
}

// ---- surfaces ---------------------------------------------------------------------------------

Color Slab(Vec2 t) {
    return Color{0.6f, 0.6f, 0.58f} * (0.92f + 0.1f * paint::Noise(t * 10.0f, 7));
}

// Broken concrete, darker than any facade so that a break reads at a glance: mottled cement,
// pale stones of the aggregate, dark pits and hairline cracks.
Color Rubble(Vec2 t) {
    // The weights 0.5, 0.3 and 0.2 add up to 1, so n keeps the range of a single noise: the coarse
    // layer makes the mottling, the finer two the grain.
    float n = 0.5f * paint::Noise(t * 8.0f, 1) + 0.3f * paint::Noise(t * 24.0f, 2) +
              0.2f * paint::Noise(t * 64.0f, 3);
    Color c = Color{0.5f, 0.49f, 0.47f} * (0.62f + 0.66f * n);
    if (paint::Noise(t * 40.0f, 4) > 0.8f)
        c = Color{0.62f, 0.6f, 0.56f} * (0.9f + 0.2f * n);
    // Points where the noise lies close to 0.5 form thin winding lines, a contour of the noise;
    // widening 0.018 thickens the cracks.
    if (std::abs(paint::Noise(t * 6.0f, 6) - 0.5f) < 0.018f)
        c = c * 0.5f;
    // The region is 256 texels wide, so each hash cell is exactly one texel. Pits multiply
    // whatever is there, so one inside a crack ends at 0.3 of the colour.
    if (paint::Hash(int(t.x * 256), int(t.y * 256), 5) > 0.93f)
        c = c * 0.6f;
    return c;
}

Color RoofGravel(Vec2 t) {
    Color c = Color{0.53f, 0.53f, 0.51f} * (0.9f + 0.15f * paint::Noise(t * 20.0f, 8));
    return paint::Hash(int(t.x * 64), int(t.y * 64), 9) > 0.9f ? c * 0.8f : c;
}

Color Asphalt(Vec2 t) {
    Color c = Color{0.24f, 0.26f, 0.31f} * (0.9f + 0.14f * paint::Noise(t * 30.0f, 10));
    // On the 256-texel street a speck is one texel. The 128-texel slots step two cells per texel
    // and so pick up every second cell.
    return paint::Hash(int(t.x * 256), int(t.y * 256), 12) > 0.95f ? c * 1.25f : c;
}

Color Street(Vec2 t) {
    const Color mark{0.9f, 0.9f, 0.84f};
    bool edge = (t.y > 0.035f && t.y < 0.06f) || (t.y > 0.94f && t.y < 0.965f);
    // The dash fills the middle half of the tile. With 4 units along u that is a 2-unit dash, and
    // tiles laid end to end leave 2-unit gaps.
    bool dash = std::abs(t.y - 0.5f) < 0.016f && t.x > 0.25f && t.x < 0.75f;
    return edge || dash ? mark : Asphalt(t);
}

Color Pavement(Vec2 t) {
    Vec2 units = t * 2.0f;
    // Four by four slabs of half a unit. For t = (0.3, 0.1) units are (0.6, 0.2): slab (1, 0),
    // with fx = 0.2 and fy = 0.4, clear of the joints.
    int sx = int(std::floor(units.x / 0.5f)), sy = int(std::floor(units.y / 0.5f));
    float fx = paint::Fract(units.x / 0.5f), fy = paint::Fract(units.y / 0.5f);
    if (fx < 0.05f || fy < 0.05f)
        return {0.6f, 0.6f, 0.58f};
    return Color{0.8f, 0.79f, 0.76f} * (0.94f + 0.08f * paint::Hash(sx, sy, 13));
}

Color Earth(Vec2 t) {
    // A cut through the ground, layer by layer from the top: road surface, a pale bed under it,
    // then soil that darkens with depth.
    if (t.y > 0.9f)
        return Asphalt(t) * 0.9f;
    if (t.y > 0.78f)
        return Color{0.5f, 0.49f, 0.46f} * (0.85f + 0.2f * paint::Noise(t * 40.0f, 14));
    float n = paint::Noise(t * Vec2(24, 12), 15);
    Color c = Mix({0.42f, 0.31f, 0.21f}, {0.56f, 0.43f, 0.3f}, t.y / 0.78f) * (0.85f + 0.25f * n);
    return paint::Noise(t * 48.0f, 16) > 0.78f ? Color{0.62f, 0.58f, 0.52f} : c;
}

Color Awning(Vec2 t, Color stripe) {
    const Color cream{0.96f, 0.93f, 0.85f};
    // Six stripes, an even number, start with the colour and end with cream, so awnings set side
    // by side keep alternating.
    Color c = int(std::floor(t.x * 6.0f)) % 2 ? cream : stripe;
    return t.y < 0.15f ? c * 0.82f : c;
}

// ---- billboard pictures: q is in units of the picture's height (2 x 1) -------------------------

/// Bars of bold "lettering": a row of blocks between x0 and x1.
bool Lettering(Vec2 q, float x0, float x1, float y0, float y1, float block, int salt) {
    if (!Box(q, {x0, y0}, {x1, y1}))
        return false;
    // Cells count from x0, and the box test above keeps the value from going negative, so int()
    // acts as floor. A last block that does not fit is cut at x1: 1.1 / 0.2 gives five and a half
    // blocks. The salt gives each row its own pattern of gaps.
    float cell = (q.x - x0) / block;
    return paint::Fract(cell) > 0.18f && paint::Hash(int(cell), salt, 31) > 0.15f;
}

Color Cola(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    const Color white{0.98f, 0.97f, 0.95f};
    const Color glass{0.3f, 0.11f, 0.06f};
    // The label and the highlight come before the bottle because they lie inside its outline and
    // would be hidden by it.
    if (Box(q, {0.31f, 0.3f}, {0.49f, 0.42f}))
        return white;
    if (Box(q, {0.31f, 0.12f}, {0.34f, 0.6f}))
        return {0.6f, 0.28f, 0.18f};
    if (paint::RoundBox(q, {0.28f, 0.08f}, {0.52f, 0.62f}, 0.08f) ||
        Box(q, {0.36f, 0.6f}, {0.44f, 0.84f}))
        return glass;
    if (Box(q, {0.35f, 0.84f}, {0.45f, 0.9f}))
        return {0.85f, 0.75f, 0.2f};
    // The wave starts right of the bottle and passes under the lettering: at q.x = 0.75 its upper
    // edge is about 0.43, and the lower row begins at 0.44.
    if (std::abs(q.y - (0.32f + 0.1f * std::sin(q.x * 3.2f))) < 0.045f && q.x > 0.6f)
        return white;
    if (Lettering(q, 0.75f, 1.85f, 0.58f, 0.78f, 0.2f, 1) ||
        Lettering(q, 0.75f, 1.5f, 0.44f, 0.52f, 0.12f, 2))
        return white;
    return {0.82f, 0.1f, 0.12f};
}

Color Burger(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    const Color bun{0.87f, 0.52f, 0.18f};
    // Dividing by the radii turns the ellipse into a unit circle, so a squared length below 1
    // means inside. The cut at 0.54 keeps just the upper half, the top bun.
    Vec2 d = (q - Vec2(0.6f, 0.54f)) / Vec2(0.42f, 0.3f);
    if (q.y >= 0.54f && glm::dot(d, d) < 1.0f) {
        bool seed =
            paint::Fract(q.x * 9.0f) < 0.22f && paint::Fract(q.y * 11.0f + q.x * 3.0f) < 0.25f;
        return seed ? Color{0.98f, 0.93f, 0.78f} : bun;
    }
    if (std::abs(q.x - 0.6f) < 0.44f) {
        if (q.y > 0.48f && q.y < 0.54f + 0.02f * std::sin(q.x * 40.0f))
            return {0.32f, 0.7f, 0.22f};
        if (q.y > 0.43f && q.y <= 0.48f)
            return {1.0f, 0.84f, 0.2f};
        if (q.y > 0.32f && q.y <= 0.43f)
            return {0.38f, 0.19f, 0.1f};
    }
    if (paint::RoundBox(q, {0.2f, 0.2f}, {1.0f, 0.32f}, 0.06f))
        return bun;
    if (Lettering(q, 1.2f, 1.85f, 0.55f, 0.75f, 0.16f, 3) ||
        Lettering(q, 1.2f, 1.7f, 0.3f, 0.42f, 0.12f, 4))
        return {0.85f, 0.15f, 0.1f};
    return {0.99f, 0.77f, 0.17f};
}

Color TextBoard(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    const Color white{0.98f, 0.98f, 0.96f};
    float r = glm::length(q - Vec2(1.6f, 0.5f));
    float angle = std::atan2(q.y - 0.5f, q.x - 1.6f);
    // The cosine gives eight rays reaching from 0.2 to 0.32; the yellow disc of radius 0.2 just
    // fits between them. Eight being whole, the jump of atan2 from pi to -pi leaves no seam.
    if (r < 0.26f + 0.06f * std::cos(angle * 8.0f))
        return r < 0.2f ? Color{1.0f, 0.85f, 0.15f} : Color{1.0f, 0.65f, 0.1f};
    if (Lettering(q, 0.14f, 1.22f, 0.56f, 0.8f, 0.2f, 5) ||
        Lettering(q, 0.14f, 0.95f, 0.3f, 0.44f, 0.14f, 6))
        return white;
    if (Box(q, {0.14f, 0.16f}, {0.6f, 0.21f}))
        return {0.95f, 0.3f, 0.25f};
    return {0.12f, 0.26f, 0.62f};
}

Color Pizza(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    Vec2 apex{0.72f, 0.1f}, left{0.28f, 0.88f}, right{1.16f, 0.88f};
    if (paint::InTriangle(q, apex, left, right)) {
        // The slice points down, so its crust is the strip at the top. The spots reach 0.775 at
        // most and stay clear of it.
        if (q.y > 0.8f)
            return {0.8f, 0.5f, 0.2f};
        const Vec2 spots[] = {{0.72f, 0.62f}, {0.56f, 0.7f}, {0.88f, 0.7f}, {0.72f, 0.36f}};
        for (Vec2 s : spots)
            if (glm::length(q - s) < 0.075f)
                return {0.8f, 0.16f, 0.1f};
        return {1.0f, 0.83f, 0.32f};
    }
    if (Lettering(q, 1.3f, 1.86f, 0.56f, 0.76f, 0.14f, 7) ||
        Lettering(q, 1.3f, 1.7f, 0.34f, 0.44f, 0.1f, 8))
        return {0.98f, 0.97f, 0.93f};
    return {0.08f, 0.52f, 0.55f};
}

Color Sale(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    const Color white{0.99f, 0.98f, 0.95f};
    if (glm::length(q - Vec2(0.56f, 0.5f)) < 0.4f) {
        bool ring = glm::length(q - Vec2(0.43f, 0.64f)) < 0.075f ||
                    glm::length(q - Vec2(0.69f, 0.36f)) < 0.075f;
        // Two discs and a thick line make a percent sign; a distance below 0.04 gives a bar 0.08
        // wide.
        bool slash = paint::SegmentDistance(q, {0.42f, 0.3f}, {0.7f, 0.7f}) < 0.04f;
        return ring || slash ? white : Color{0.88f, 0.14f, 0.14f};
    }
    if (Lettering(q, 1.1f, 1.86f, 0.58f, 0.74f, 0.16f, 9) ||
        Lettering(q, 1.1f, 1.7f, 0.42f, 0.52f, 0.1f, 10))
        return {0.12f, 0.12f, 0.14f};
    if (Box(q, {1.1f, 0.24f}, {1.5f, 0.32f}))
        return {0.88f, 0.14f, 0.14f};
    return {0.97f, 0.96f, 0.9f};
}

Color Beach(Vec2 t) {
    Vec2 q{t.x * 2.0f, t.y};
    if (Lettering(q, 0.12f, 0.95f, 0.74f, 0.88f, 0.14f, 11))
        return {0.99f, 0.99f, 0.97f};
    // Sand, sea and sky are told apart by height alone, bottom up, so each test needs just its
    // upper limit. The sun's lowest point is 0.51, well above the horizon at 0.42.
    if (q.y < 0.22f)
        return {0.96f, 0.86f, 0.6f};
    if (q.y < 0.42f) {
        bool wave = std::abs(paint::Fract(q.x * 2.5f + q.y * 4.0f) - 0.5f) < 0.05f &&
                    paint::Fract(q.y * 14.0f) < 0.4f;
        return wave ? Color{0.85f, 0.93f, 0.98f} : Color{0.1f, 0.45f, 0.75f};
    }
    if (glm::length(q - Vec2(1.55f, 0.68f)) < 0.17f)
        return {1.0f, 0.86f, 0.3f};
    return Mix({0.85f, 0.93f, 0.98f}, {0.42f, 0.72f, 0.95f}, (q.y - 0.42f) / 0.58f);
}

/// Painted railings: a top rail and bars, with the shadow of the balcony between them.
Color Railing(Vec2 t) {
    const Color rail{0.93f, 0.93f, 0.9f};
    if (t.y > 0.84f || t.y < 0.08f || paint::Fract(t.x * 14.0f) < 0.3f)
        return rail;
    return {0.24f, 0.2f, 0.2f};
}

Color Solid(AtlasSlot slot) {
    switch (slot) {
    case AtlasSlot::TrimWhite:
        return {0.95f, 0.95f, 0.93f};
    case AtlasSlot::TrimCream:
        return {0.92f, 0.87f, 0.76f};
    case AtlasSlot::TrimConcrete:
        return {0.78f, 0.77f, 0.74f};
    case AtlasSlot::Metal:
        return {0.36f, 0.38f, 0.42f};
    case AtlasSlot::Dark:
        return {0.22f, 0.24f, 0.27f};
    case AtlasSlot::Lit:
        return paint::Glowing({1.0f, 0.93f, 0.72f}, 1.0f);
    case AtlasSlot::Glass:
        return {0.32f, 0.6f, 0.64f};
    case AtlasSlot::DarkGlass:
        return {0.13f, 0.17f, 0.25f};
    case AtlasSlot::Wood:
        return {0.55f, 0.4f, 0.28f};
    case AtlasSlot::SignalRed:
        return {0.95f, 0.16f, 0.1f};
    // Kerb has no case of its own, and PaintSlot sends every slot without a painter here, so a new
    // slot left out of both switches comes out in the kerb's colour.
    default:
        return {0.85f, 0.84f, 0.8f}; // kerb
    }
}

Color PaintSlot(AtlasSlot slot, Vec2 t) {
    switch (slot) {
    case AtlasSlot::GlassOfficeFacade:
        return GlassOfficeFacade(t);
    case AtlasSlot::BrickFacade:
        return BrickFacade(t);
    case AtlasSlot::ConcreteFacade:
        return ConcreteFacade(t);
    case AtlasSlot::ShopFacade:
        return ShopFacade(t);
    case AtlasSlot::TowerFacade:
        return TowerFacade(t);
    case AtlasSlot::Slab:
        return Slab(t);
    case AtlasSlot::Rubble:
        return Rubble(t);
    case AtlasSlot::RoofGravel:
        return RoofGravel(t);
    case AtlasSlot::Street:
        return Street(t);
    case AtlasSlot::Asphalt:
        return Asphalt(t);
    case AtlasSlot::Pavement:
        return Pavement(t);
    case AtlasSlot::Earth:
        return Earth(t);
    case AtlasSlot::AwningRed:
        return Awning(t, {0.82f, 0.2f, 0.18f});
    case AtlasSlot::AwningGreen:
        return Awning(t, {0.18f, 0.55f, 0.32f});
    case AtlasSlot::AwningBlue:
        return Awning(t, {0.2f, 0.38f, 0.72f});
    case AtlasSlot::Railing:
        return Railing(t);
    case AtlasSlot::BillboardCola:
        return Cola(t);
    case AtlasSlot::BillboardBurger:
        return Burger(t);
    case AtlasSlot::BillboardText:
        return TextBoard(t);
    case AtlasSlot::BillboardPizza:
        return Pizza(t);
    case AtlasSlot::BillboardSale:
        return Sale(t);
    case AtlasSlot::BillboardBeach:
        return Beach(t);
    default:
        return Solid(slot);
    }
}

/// Paints one region and its padding; padding texels repeat the nearest edge texel.
void PaintRegion(AtlasSlot slot, std::vector<uint8_t>& rgba) {
    // Needs the rectangle to sit at least kAtlasPadding from the atlas border, and twice that from
    // its neighbours, or padding would overwrite another region. The table leaves 8 and 16 texels.
    const AtlasRegion& r = Region(slot);
    for (int py = r.y - kAtlasPadding; py < r.y + r.h + kAtlasPadding; ++py) {
        // Samples at texel centres and clamps to the outermost ones. For a region at y = 8 with
        // height 240, rows 4 to 8 all get 0.5 / 240, which is how the padding copies the edge.
        float ty = math::Clamp(float(py - r.y) + 0.5f, 0.5f, float(r.h) - 0.5f) / float(r.h);
        for (int px = r.x - kAtlasPadding; px < r.x + r.w + kAtlasPadding; ++px) {
            float tx = math::Clamp(float(px - r.x) + 0.5f, 0.5f, float(r.w) - 0.5f) / float(r.w);
            paint::Put(rgba, size_t(py) * kAtlasSize + size_t(px), PaintSlot(slot, {tx, ty}));
        }
    }
}

} // namespace

// Local 0 and 1 land on the rectangle's outer edges, not on texel centres, so linear filtering
// there blends in half a texel of padding. The middle of brickFacade gives (264 / 1024, 128 /
// 1024).
Vec2 AtlasRegion::Uv(Vec2 local) const {
    return {(float(x) + math::Clamp01(local.x) * float(w)) / float(kAtlasSize),
            (float(y) + math::Clamp01(local.y) * float(h)) / float(kAtlasSize)};
}

bool AtlasRegion::Contains(Vec2 uv) const {
    // About a tenth of a texel, enough to absorb rounding in UVs that lie exactly on an edge.
    constexpr float kSlack = 1e-4f;
    Vec2 lo = Uv({0, 0}) - kSlack, hi = Uv({1, 1}) + kSlack;
    return uv.x >= lo.x && uv.y >= lo.y && uv.x <= hi.x && uv.y <= hi.y;
}

// The slot must be below Count, as the index is not checked. The reference is to a constant table
// and stays valid for the whole run.
const AtlasRegion& Region(AtlasSlot slot) {
    return kRegions[size_t(slot)];
}

std::span<const AtlasRegion> AtlasRegions() {
    return kRegions;
}

// Each call paints all the texels again and returns a new texture, so meshes that should be merged
// need to share one result.
std::shared_ptr<Texture> MakeCityAtlas() {
    // Texels no region claims stay a neutral grey, so a stray UV shows as a flat patch
    // rather than as black.
    std::vector<uint8_t> rgba(size_t(kAtlasSize) * kAtlasSize * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 128;
        rgba[i + 3] = 255;
    }
    // Must follow the grey fill, which would wipe the pictures. The order among slots does not
    // matter, since their padded rectangles do not overlap.
    for (size_t s = 0; s < size_t(AtlasSlot::Count); ++s)
        PaintRegion(AtlasSlot(s), rgba);
    // The buffer is moved into the texture, so rgba must not be used after this.
    auto atlas = std::make_shared<Texture>(kAtlasSize, kAtlasSize, std::move(rgba),
                                           TextureFilter::Linear, TextureWrap::Clamp);
    atlas->SetName("cityAtlas");
    return atlas;
}

} // namespace sm
