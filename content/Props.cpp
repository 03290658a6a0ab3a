/*
 * Builds three props, one crate of plain boxes and two turned bodies, as meshes whose looks come
 * from vertex colours over regions of the atlas. Each maker checks its measures first, so a bad
 * one throws before any geometry exists, then fills a MeshBuilder of its own and returns what that
 * builds. The two round props describe their outline as rings from bottom to top, hand it to
 * Lathe, and add boxes for the fittings on the lid or neck.
 */
#include "content/Props.h"

#include "content/MeshBuilder.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace sm {

namespace {

// Sides and caps both use this count, so their rims meet corner to corner.
constexpr int kRoundSegments = 14;
const Color kWood{0.74f, 0.54f, 0.32f, 1};
const Color kWoodFrame{0.52f, 0.36f, 0.2f, 1};
const Color kSteel{0.3f, 0.31f, 0.33f, 1};
const Color kBrass{0.78f, 0.64f, 0.3f, 1};
const Color kBand{0.93f, 0.93f, 0.9f, 1};

void Require(bool ok, const char* message) {
    if (!ok)
        throw std::invalid_argument(message);
}

// The limits are written so that NaN fails them: NaN >= 0.05f is false, and Require throws. The
// tint need only be finite, so components outside 0 to 1 pass.
void RequireRound(float radius, float height, const Color& tint) {
    Require(radius >= 0.05f && radius <= 3, "a prop's radius must be from 0.05 to 3");
    Require(height >= 0.2f && height <= 6, "a prop's height must be from 0.2 to 6");
    Require(std::isfinite(tint.r) && std::isfinite(tint.g) && std::isfinite(tint.b) &&
                std::isfinite(tint.a),
            "a prop's tint must be a finite colour");
}

/// One ring of a body of revolution about y: its radius, its height and the colour of the band
/// from the ring before it up to this one.
struct Ring {
    float radius;
    float y;
    // The first ring has no band below it, so its colour shows only on the bottom cap.
    Color color;
};

/// The body turned from `rings` (bottom to top), closed by flat caps where the first and the
/// last ring have a radius.
void Lathe(MeshBuilder& b, const std::vector<Ring>& rings, const AtlasRegion& region) {
    auto at = [](float r, int s, float y) {
        float a = 2 * float(M_PI) * float(s) / kRoundSegments;
        return Vec3(std::cos(a) * r, y, std::sin(a) * r);
    };
    for (size_t i = 1; i < rings.size(); ++i) {
        const Ring &lo = rings[i - 1], &hi = rings[i];
        for (int s = 0; s < kRoundSegments; ++s) {
            Vec3 mid = at(1, s, 0) + at(1, s + 1, 0);
            // All four corners take the upper ring's colour, so colours change sharply at a ring
            // instead of blending along the band.
            const MeshVertex corners[4] = {{at(lo.radius, s, lo.y), region.Center(), hi.color},
                                           {at(lo.radius, s + 1, lo.y), region.Center(), hi.color},
                                           {at(hi.radius, s + 1, hi.y), region.Center(), hi.color},
                                           {at(hi.radius, s, hi.y), region.Center(), hi.color}};
            // Tilts the facing by the change in radius: a narrowing band looks partly up, a
            // widening one partly down. On a flat ledge between two rings of one height this term
            // alone tells up from down, as mid is horizontal: going from radius 1 to 1.04 gives
            // -0.04, so down.
            Vec3 outward = mid + Vec3(0, lo.radius - hi.radius, 0);
            // A ring of almost no radius is a point where two corners coincide, so one triangle
            // takes the place of the quad.
            if (hi.radius < 1e-4f)
                b.Triangle(corners[0].position, corners[1].position, corners[2].position, outward,
                           region, hi.color);
            else if (lo.radius < 1e-4f)
                b.Triangle(corners[0].position, corners[2].position, corners[3].position, outward,
                           region, hi.color);
            else
                b.Polygon(corners, outward);
        }
    }
    for (const Ring* cap : {&rings.front(), &rings.back()}) {
        if (cap->radius < 1e-4f)
            continue;
        std::vector<MeshVertex> rim;
        for (int s = 0; s < kRoundSegments; ++s)
            rim.push_back({at(cap->radius, s, cap->y), region.Center(), cap->color});
        b.Polygon(rim, {0, cap == &rings.front() ? -1.0f : 1.0f, 0});
    }
}

} // namespace

std::shared_ptr<Mesh> MakeCrate(float size) {
    Require(size >= 0.2f && size <= 5, "a crate's edge must be from 0.2 to 5");
    MeshBuilder b;
    const AtlasRegion& wood = Region(AtlasSlot::Wood);
    // For size 1 a beam is 0.12 thick and the box of boards 0.94 wide: the boards end at 0.47 from
    // the centre, the beams at 0.5.
    float h = size / 2, beam = size * 0.12f;
    b.Box(Vec3(0), Vec3(size - beam * 0.5f), wood, kWood);
    // The twelve edge beams, standing a little proud of the boards.
    for (int axis = 0; axis < 3; ++axis)
        for (float u : {-1.0f, 1.0f})
            for (float v : {-1.0f, 1.0f}) {
                // A beam runs the full size along `axis`, while u and v choose one of the four
                // edges parallel to it. Its centre lies half a beam inside, which keeps its outer
                // faces at the crate's size.
                Vec3 centre(0), extent(beam);
                centre[(axis + 1) % 3] = u * (h - beam / 2);
                centre[(axis + 2) % 3] = v * (h - beam / 2);
                extent[axis] = size;
                b.Box(centre, extent, wood, kWoodFrame);
            }
    // A diagonal brace across each side face, as shipping crates are nailed.
    float brace = size * 1.2f, depth = beam * 0.5f;
    // For size 1 the brace spans 0.455 to 0.515 from the centre, sunk into the boards and just
    // outside the frame, so it shares a plane with neither.
    for (int side = 0; side < 4; ++side) {
        Quat turn = math::Euler(0, 90.0f * float(side), 0);
        Vec3 face = turn * Vec3(0, 0, -(h - depth * 0.25f));
        // The roll acts first, in the plane of the front face, and `turn` then carries it round.
        // The other order would tip the braces on the x sides out of their faces.
        Quat tilt = turn * math::Euler(0, 0, 45);
        b.Box(face, Vec3(brace, beam * 0.8f, depth), wood, kWoodFrame, kAllFaces, tilt);
    }
    return b.Build("crate");
}

std::shared_ptr<Mesh> MakeBarrel(float radius, float height, const Color& tint) {
    RequireRound(radius, height, tint);
    MeshBuilder b;
    // Two rings at one height, r and hoop, make each flat ledge of the middle hoop, which stands
    // 4% outside the staves.
    float h = height / 2, r = radius, hoop = radius * 1.04f;
    Color paint = tint, hoopColor = kSteel;
    // Bulging staves between three hoops.
    Lathe(b,
          {{r * 0.9f, -h, paint},
           {hoop * 0.92f, -h + height * 0.04f, hoopColor},
           {hoop * 0.95f, -h + height * 0.1f, hoopColor},
           {r * 0.97f, -h + height * 0.12f, paint},
           {r, -height * 0.04f, paint},
           {hoop, -height * 0.04f, hoopColor},
           {hoop, height * 0.04f, hoopColor},
           {r, height * 0.04f, paint},
           {r * 0.97f, h - height * 0.12f, paint},
           {hoop * 0.95f, h - height * 0.1f, hoopColor},
           {hoop * 0.92f, h - height * 0.04f, hoopColor},
           {r * 0.9f, h, paint}},
          Region(AtlasSlot::TrimWhite));
    // The bung on the lid.
    b.Box(Vec3(r * 0.5f, h + radius * 0.04f, 0),
          Vec3(radius * 0.22f, radius * 0.08f, radius * 0.22f), Region(AtlasSlot::TrimWhite),
          kSteel);
    return b.Build("barrel");
}

std::shared_ptr<Mesh> MakeGasTank(float radius, float height, const Color& tint) {
    RequireRound(radius, height, tint);
    MeshBuilder b;
    float h = height / 2, r = radius;
    // With radius 0.3 and height 1.3, h is 0.65, the dome starts at 0.38 and the pale band runs
    // from -0.195 to -0.065.
    float shoulder = h - radius * 0.9f, neck = radius * 0.28f;
    const AtlasRegion& plain = Region(AtlasSlot::TrimWhite);
    Lathe(b,
          {{r * 0.92f, -h, kSteel},
           {r, -h + radius * 0.08f, kSteel},
           {r, -h + height * 0.35f, tint},
           {r, -h + height * 0.45f, kBand},
           {r, shoulder, tint},
           {r * 0.88f, shoulder + radius * 0.45f, tint},
           {r * 0.6f, shoulder + radius * 0.75f, tint},
           {neck, h - radius * 0.1f, tint},
           {neck, h, kBrass}},
          plain);
    // The valve and its hand wheel above the neck.
    b.Box(Vec3(0, h + radius * 0.12f, 0), Vec3(neck * 1.1f, radius * 0.24f, neck * 1.1f), plain,
          kBrass);
    // Two crossed bars at one height make the wheel. Its top is 0.34 radius above h, beyond the
    // height passed in.
    b.Box(Vec3(0, h + radius * 0.3f, 0), Vec3(radius * 0.9f, radius * 0.08f, radius * 0.18f), plain,
          kSteel);
    b.Box(Vec3(0, h + radius * 0.3f, 0), Vec3(radius * 0.18f, radius * 0.08f, radius * 0.9f), plain,
          kSteel);
    return b.Build("gasTank");
}

} // namespace sm
