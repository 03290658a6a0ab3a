// Roofs: a slab with a parapet, and on it what the style's roofs carry (a penthouse, a water
// tank, air-conditioning boxes, a mast), placed by the seed.

#include "content/Relief.h"
#include "content/Storeys.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <vector>

namespace sm {

namespace {

// The slab's thickness, and so the height at which the parapet and the furniture of every style
// start.
constexpr float kSlab = 0.25f;
constexpr float kParapetThickness = 0.18f;

const AtlasRegion& R(AtlasSlot slot) {
    return Region(slot);
}

// Holds MakeRoof's builder and generator by reference, so it must not outlive that call. The
// furniture functions share `spots`: one that is taken is gone for those that follow.
struct Roof {
    MeshBuilder& b;
    Random& random;
    Vec3 size;
    std::vector<Vec2> spots; ///< free quarters of the roof, in random order

    /// The centre of a free quarter (the middle of the roof when none is left).
    Vec2 TakeSpot() {
        if (spots.empty())
            return Vec2(0);
        // Taking the last one is random enough, because MakeRoof has shuffled the list. The
        // concrete style uses up all four: penthouse, two air conditioners and mast.
        Vec2 s = spots.back();
        spots.pop_back();
        return s;
    }
    float Room() const { return std::min(size.x, size.z) * 0.5f; }
};

void Parapet(Roof& r, float height, const AtlasRegion& trim) {
    const Color white = Color::White();
    float t = kParapetThickness, y = kSlab + height * 0.5f;
    Vec3 h = r.size * 0.5f;
    uint8_t faces = kAllFaces & ~kFaceBottom;
    for (float z : {-1.0f, 1.0f})
        r.b.Box({0, y, z * (h.z - t * 0.5f)}, {r.size.x, height, t}, trim, white, faces);
    // These two walls are shorter by 2t so that they fit between the front and back ones instead
    // of overlapping them at the corners: a roof 5 deep gets sides of 5 - 0.36 = 4.64.
    for (float x : {-1.0f, 1.0f})
        r.b.Box({x * (h.x - t * 0.5f), y, 0}, {t, height, r.size.z - 2 * t}, trim, white, faces);
}

void AirConditioner(Roof& r) {
    Vec2 at = r.TakeSpot() + Vec2(r.random.Range(-0.2f, 0.2f), r.random.Range(-0.2f, 0.2f));
    // Room caps the box on small roofs: a shorter side of 2 gives Room 1 and s 0.5, while from 2.8
    // upwards s stays at 0.7.
    float s = std::min(0.7f, r.Room() * 0.5f);
    Vec3 base(at.x, kSlab, at.y);
    r.b.Box(base + Vec3(0, s * 0.32f, 0), {s, s * 0.64f, s * 0.8f}, R(AtlasSlot::Metal),
            Color::White(), kAllFaces & ~kFaceBottom);
    r.b.Box(base + Vec3(0, s * 0.66f, 0), {s * 0.6f, 0.04f, s * 0.6f}, R(AtlasSlot::Dark),
            Color::White(), kAllFaces & ~kFaceBottom);
}

void WaterTank(Roof& r) {
    Vec2 at = r.TakeSpot();
    float radius = std::min(0.55f, r.Room() * 0.4f), legs = 0.6f, height = 1.0f;
    for (float x : {-0.6f, 0.6f})
        for (float z : {-0.6f, 0.6f})
            r.b.Box({at.x + x * radius, kSlab + legs * 0.5f, at.y + z * radius},
                    {0.08f, legs, 0.08f}, R(AtlasSlot::Metal), Color::White(), kSideFaces);
    Vec3 base(at.x, kSlab + legs, at.y);
    Cylinder(r.b, base, radius, height, 8, R(AtlasSlot::Wood), Color::White());
    Cone(r.b, base + Vec3(0, height, 0), radius * 1.08f, 0.35f, 8, R(AtlasSlot::Metal),
         Color::White());
}

void Penthouse(Roof& r, const AtlasRegion& walls, const AtlasRegion& cap) {
    // A spot lies a quarter of the side from the middle, and 0.6 brings that to 0.15. With a half
    // width of 0.21 the walls reach 0.36 of the side, short of the roof's edge at 0.5.
    Vec2 at = r.TakeSpot() * 0.6f;
    Vec3 size(r.size.x * 0.42f, 1.1f, r.size.z * 0.42f);
    r.b.Box({at.x, kSlab + size.y * 0.5f, at.y}, size, walls, Color::White(), kSideFaces);
    r.b.Box({at.x, kSlab + size.y + 0.05f, at.y}, size + Vec3(0.12f, 0.1f - size.y, 0.12f), cap,
            Color::White(), kAllFaces);
}

void Mast(Roof& r, const Vec3& base, float height) {
    r.b.Box(base + Vec3(0, height * 0.5f, 0), {0.08f, height, 0.08f}, R(AtlasSlot::Metal),
            Color::White(), kSideFaces);
    // A warning light brighter than white, so it glows.
    r.b.Box(base + Vec3(0, height + 0.08f, 0), Vec3(0.16f), R(AtlasSlot::SignalRed),
            {2.0f, 0.5f, 0.4f}, kAllFaces);
}

void TowerCrown(Roof& r) {
    const Color glow{1.6f, 1.45f, 1.1f};
    float y = kSlab;
    Vec2 footprint(r.size.x, r.size.z);
    // A tier is 0.8 high and its glowing band, 0.06 thick, is centred on that height, so the band
    // ends at 0.83, where the next tier starts. Two tiers put the mast's foot at 0.25 + 1.66 =
    // 1.91.
    for (float share : {0.72f, 0.46f}) {
        Vec2 f = footprint * share;
        r.b.Box({0, y + 0.4f, 0}, {f.x, 0.8f, f.y}, R(AtlasSlot::DarkGlass), Color::White(),
                kSideFaces);
        r.b.Box({0, y + 0.8f, 0}, {f.x + 0.08f, 0.06f, f.y + 0.08f}, R(AtlasSlot::Lit), glow,
                kAllFaces);
        y += 0.83f;
    }
    r.b.Quad({-footprint.x * 0.23f, y, -footprint.y * 0.23f}, {footprint.x * 0.46f, 0, 0},
             {0, 0, footprint.y * 0.46f}, R(AtlasSlot::Metal), Color::White());
    Mast(r, {0, y, 0}, 2.4f);
}

} // namespace

StoreyPart MakeRoof(const StoreySpec& spec) {
    CheckStoreySpec(spec);
    MeshBuilder b;
    // The seed is scrambled so that the roof does not repeat the draws of the body, whose
    // generator takes spec.seed as it is. Unsigned overflow here simply wraps.
    Random random(spec.seed * 2654435761u + 17u);
    Roof r{b, random, spec.size, {}};
    Vec3 h = spec.size * 0.5f;
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f})
            r.spots.push_back({x * h.x, z * h.z});
    // Must run before the first TakeSpot. It relies on Range leaving out its upper bound: i = 4
    // swaps slot 3 with one of slots 0 to 3.
    for (size_t i = r.spots.size(); i > 1; --i)
        std::swap(r.spots[i - 1], r.spots[size_t(random.Range(0, int(i)))]);

    const AtlasRegion* trim = &R(AtlasSlot::TrimConcrete);
    float parapet = 0.45f;
    switch (spec.style) {
    case StoreyStyle::GlassOffice:
        trim = &R(AtlasSlot::TrimWhite);
        Penthouse(r, R(AtlasSlot::Glass), R(AtlasSlot::TrimWhite));
        AirConditioner(r);
        AirConditioner(r);
        break;
    case StoreyStyle::BrickApartment: {
        trim = &R(AtlasSlot::TrimCream);
        parapet = 0.35f;
        WaterTank(r);
        Vec2 chimney = r.TakeSpot();
        b.Box({chimney.x, kSlab + 0.4f, chimney.y}, {0.35f, 0.8f, 0.35f}, R(AtlasSlot::TrimCream),
              Color::White(), kAllFaces & ~kFaceBottom);
        break;
    }
    case StoreyStyle::ConcreteBlock: {
        Penthouse(r, R(AtlasSlot::TrimConcrete), R(AtlasSlot::Metal));
        AirConditioner(r);
        AirConditioner(r);
        Vec2 mast = r.TakeSpot();
        Mast(r, {mast.x, kSlab, mast.y}, 1.8f);
        break;
    }
    case StoreyStyle::ShopFront:
        trim = &R(AtlasSlot::TrimWhite);
        parapet = 0.3f;
        AirConditioner(r);
        if (random.Range(0, 2) == 1)
            AirConditioner(r);
        break;
    case StoreyStyle::TowerTop:
        trim = &R(AtlasSlot::Metal);
        TowerCrown(r);
        break;
    }
    // Comes after the switch, which chooses the trim. Only the sides are drawn, since the gravel
    // quad below forms the top.
    b.Box({0, kSlab * 0.5f, 0}, {spec.size.x, kSlab, spec.size.z}, *trim, Color::White(),
          kSideFaces);
    b.Quad({-h.x, kSlab, -h.z}, {spec.size.x, 0, 0}, {0, 0, spec.size.z}, R(AtlasSlot::RoofGravel),
           Color::White());
    Parapet(r, parapet, *trim);
    // The collider covers just the slab and parapet, 0.25 + 0.45 = 0.7 high unless the style
    // lowers the parapet; penthouses, tanks and masts rise above it.
    float top = kSlab + parapet;
    return {b.Build(std::string(StoreyStyleName(spec.style)) + " roof"), Vec3(0, top * 0.5f, 0),
            Vec3(spec.size.x, top, spec.size.z)};
}

} // namespace sm
