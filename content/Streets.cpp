#include "content/Streets.h"

#include "content/CityAtlas.h"
#include "content/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sm {

namespace {

constexpr float kRim = 0.18f; ///< the kerb stones' top along the pavement's edge
const Vec3 kUp(0, 1, 0);

/// A rectangle laid with copies of a region that covers `tile` units (along `right`, along
/// `up`), split where the copies meet; the last row and column show part of a copy.
void Tiles(MeshBuilder& b, const Vec3& origin, const Vec3& right, const Vec3& up, Vec2 tile,
           const AtlasRegion& region) {
    float lr = glm::length(right), lu = glm::length(up);
    Vec3 dr = right / lr, du = up / lu;
    for (float s = 0; s < lr - 1e-3f; s += tile.x) {
        float s1 = std::min(lr, s + tile.x);
        for (float t = 0; t < lu - 1e-3f; t += tile.y) {
            float t1 = std::min(lu, t + tile.y);
            b.QuadPart(origin + dr * s + du * t, dr * (s1 - s), du * (t1 - t), region, {0, 0},
                       {(s1 - s) / tile.x, (t1 - t) / tile.y}, Color::White());
        }
    }
}

void Require(bool ok, const std::string& what) {
    if (!ok)
        throw std::invalid_argument(what);
}

/// The front face of a street strip: right under the road's edge it starts as the road's own
/// face does; lower down (and all the way when it starts lower) it is soil only, darkening
/// with depth so that its bottom edge never draws the eye.
void FrontFace(MeshBuilder& b, float length, const StreetStripLayout& l) {
    constexpr float kSoil = 0.78f; // the soil's share of the earth region, from its bottom
    constexpr float kDarkest = 0.45f;
    const AtlasRegion& earth = Region(AtlasSlot::Earth);
    const Vec3 x(length, 0, 0), back(0, 0, -1);
    float h = length * 0.5f, top = -l.kerbHeight - l.frontDrop, bottom = top - l.frontDepth;
    float y = top;
    if (l.frontDrop == 0) {
        float band = std::min(l.earth, l.frontDepth);
        Tiles(b, {-h, top - band, l.front}, x, kUp * band, {4, band}, earth);
        y -= band;
    }
    auto shade = [&](float at) {
        float t = (top - at) / l.frontDepth;
        return Color::White() * (1 - (1 - kDarkest) * t);
    };
    const float row = l.earth * kSoil;
    for (float x0 = -h; x0 < h - 1e-3f; x0 += 4)
        for (float y1 = y; y1 > bottom + 1e-3f; y1 -= row) {
            float x1 = std::min(h, x0 + 4), y0 = std::max(bottom, y1 - row);
            float u = (x1 - x0) / 4, v = (y1 - y0) / row * kSoil;
            const MeshVertex quad[4] = {{{x0, y0, l.front}, earth.Uv({0, 0}), shade(y0)},
                                        {{x1, y0, l.front}, earth.Uv({u, 0}), shade(y0)},
                                        {{x1, y1, l.front}, earth.Uv({u, v}), shade(y1)},
                                        {{x0, y1, l.front}, earth.Uv({0, v}), shade(y1)}};
            b.Polygon(quad, back);
        }
}

} // namespace

std::shared_ptr<Mesh> MakeCityBlockTile(const CityBlockLayout& l) {
    Require(l.size > 0 && l.size <= 100, "a city block's size must be above 0 and at most 100");
    Require(l.street > 0 && l.street <= l.size * 0.5f - 0.5f,
            "a city block's street must be above 0 and leave a pavement at least 1 wide");
    Require(l.kerbHeight > 0 && l.kerbHeight <= 1,
            "a city block's kerb must be above 0 and at most 1");
    Require(l.skirt > 0 && l.skirt <= 10, "a city block's skirt must be above 0 and at most 10");
    MeshBuilder b;
    float half = l.size * 0.5f, p = half - l.street, k = l.kerbHeight;
    const Vec3 outwards[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (const Vec3& o : outwards) {
        Vec3 along = glm::cross(kUp, o); // on the ground, to the right when looking out
        Vec3 facing = -along;            // on an upright face, to the right when looking in
        // The road from the kerb out to the tile's edge: the near half of a street.
        Tiles(b, o * p - along * p - kUp * k, along * (2 * p), o * l.street, {p, 2 * l.street},
              Region(AtlasSlot::Street));
        b.Quad(o * p - facing * p - kUp * k, facing * (2 * p), kUp * k, Region(AtlasSlot::Kerb),
               Color::White());
        Tiles(b, o * half - facing * half - kUp * (k + l.skirt), facing * l.size, kUp * l.skirt,
              {half, l.skirt}, Region(AtlasSlot::Earth));
        // The kerb stones' top, running in from the edge; each side leaves one corner to the
        // next, so no two strips lie over each other.
        b.Quad(o * p + along * p, along * -(2 * p - kRim), o * -kRim, Region(AtlasSlot::Kerb),
               Color::White());
        // The crossing in the corner to this side's right.
        b.Quad(o * p + along * p - kUp * k, along * l.street, o * l.street,
               Region(AtlasSlot::Asphalt), Color::White());
    }
    float inner = p - kRim;
    Tiles(b, {-inner, 0, -inner}, {2 * inner, 0, 0}, {0, 0, 2 * inner}, {2, 2},
          Region(AtlasSlot::Pavement));
    return b.Build("city block");
}

std::shared_ptr<Mesh> MakeStreetStrip(float length, float depth, const StreetStripLayout& l) {
    Require(length >= 1 && length <= 1000, "a street strip's length must be from 1 to 1000");
    Require(depth >= 1 && depth <= 50, "a street strip's depth must be from 1 to 50");
    Require(l.pavementBack - l.pavementFront >= 0.5f,
            "a street strip's pavement must be at least 0.5 deep (back behind front)");
    Require(l.kerbHeight > 0 && l.kerbHeight <= 1,
            "a street strip's kerb must be above 0 and at most 1");
    Require(l.earth > 0 && l.earth <= 20, "a street strip's earth must be above 0 and at most 20");
    MeshBuilder b;
    float h = length * 0.5f, k = l.kerbHeight, front = l.pavementFront, back = l.pavementBack;
    float road = front - depth, bottom = -k - l.earth;
    if (l.front != 0) {
        Require(l.front < road, "a street strip's front face must stand in front of its road");
        Require(l.frontDrop >= 0 && l.frontDepth > 0 && l.frontDepth <= 100,
                "a street strip's front face must start at or below the road and reach down "
                "above 0 and at most 100");
        FrontFace(b, length, l);
    }
    // Whole road tiles, so the dashes keep one rhythm along the strip.
    float segment = length / std::ceil(length / 4.0f);
    const Vec3 x(1, 0, 0), z(0, 0, 1);

    Tiles(b, {-h, 0, front + kRim}, x * length, z * (back - front - kRim), {2, 2},
          Region(AtlasSlot::Pavement));
    b.Quad({-h, 0, front}, x * length, z * kRim, Region(AtlasSlot::Kerb), Color::White());
    b.Quad({-h, -k, front}, x * length, kUp * k, Region(AtlasSlot::Kerb), Color::White());
    Tiles(b, {-h, -k, road}, x * length, z * depth, {segment, depth}, Region(AtlasSlot::Street));
    Tiles(b, {-h, bottom, road}, x * length, kUp * l.earth, {4, l.earth}, Region(AtlasSlot::Earth));
    Tiles(b, {h, bottom, back}, -x * length, kUp * (l.earth + k), {4, l.earth + k},
          Region(AtlasSlot::Earth));
    // The two ends: the pavement's block and the road's lower one.
    for (float side : {-1.0f, 1.0f}) {
        Vec3 facing = side < 0 ? -z : z; // rightwards for someone looking at this end
        float zFrom = side < 0 ? back : road;
        Vec3 start(side * h, bottom, zFrom);
        float span = back - road, roadSpan = front - road;
        if (side < 0) {
            Tiles(b, start, facing * (back - front), kUp * (l.earth + k), {4, l.earth + k},
                  Region(AtlasSlot::Earth));
            Tiles(b, start + facing * (back - front), facing * roadSpan, kUp * l.earth,
                  {4, l.earth}, Region(AtlasSlot::Earth));
        } else {
            Tiles(b, start, facing * roadSpan, kUp * l.earth, {4, l.earth},
                  Region(AtlasSlot::Earth));
            Tiles(b, start + facing * roadSpan, facing * (span - roadSpan), kUp * (l.earth + k),
                  {4, l.earth + k}, Region(AtlasSlot::Earth));
        }
    }
    return b.Build("street strip");
}

} // namespace sm
