/*
 * Generates the mesh and collider box of one storey from a StoreySpec, and translates between
 * styles and their level-data names. MakeStoreyBody checks the spec, lays the plain walls from a
 * FacadeMap, then hands a Relief bundle to the function for the style, which adds bands, fins,
 * ledges or awnings to the same MeshBuilder. The bundle shares one generator seeded from the spec,
 * so the sequence of draws decides the result, and a draw added early changes the later ones.
 * MakeStorey joins the body to the roof made from the same spec.
 */
#include "content/Storeys.h"

#include "content/Facade.h"
#include "content/MeshBuilder.h"
#include "content/Numbers.h"
#include "content/Relief.h"
#include "engine/core/Random.h"

#include <stdexcept>

namespace sm {

namespace {

// Name parsing and the style lists run over this table, so a style missing here cannot be parsed
// from its name even if the enum and the switch in MakeStoreyBody know it.
constexpr StoreyStyle kStyles[] = {StoreyStyle::GlassOffice, StoreyStyle::BrickApartment,
                                   StoreyStyle::ConcreteBlock, StoreyStyle::ShopFront,
                                   StoreyStyle::TowerTop};
// The balcony draws follow this order, so changing it would move the balconies that an existing
// seed gives.
constexpr Wall kWalls[] = {Wall::Front, Wall::Right, Wall::Back, Wall::Left};

const AtlasRegion& R(AtlasSlot slot) {
    return Region(slot);
}

/// Everything the relief of one storey needs.
struct Relief {
    MeshBuilder& b;
    const FacadeMap& map;
    Random& random;
    Vec3 size;
    float k; ///< storey height / 3: the facade tiles are painted for 3-unit storeys

    // `share` reaches to both sides of the bay's middle, so it is half the part covered: 0.29 in
    // the first bay, 2 wide, gives 0.42 to 1.58.
    Vec2 BayAlong(Wall wall, int bay, float share) const {
        float w = map.BayWidth(wall), mid = (float(bay) + 0.5f) * w;
        return {mid - share * w, mid + share * w};
    }
    /// Thin upright fins between the bays of every wall, and posts on the corners.
    void Fins(float y0, float y1, float out, const AtlasRegion& region) const {
        // Starting at 1 leaves out the wall's ends, where the corner posts stand: four bays get
        // three fins, and a single bay gets none.
        for (Wall wall : kWalls)
            for (int bay = 1; bay < map.Bays(wall); ++bay) {
                float at = float(bay) * map.BayWidth(wall);
                WallBox(b, map, wall, {at - 0.05f, at + 0.05f}, {y0, y1}, {0, out}, region,
                        Color::White(), kWallOut | kWallEnds | kWallUp);
            }
        for (float x : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                b.Box({x * size.x, (y0 + y1) * 0.5f, z * size.z}, {out * 1.6f, y1 - y0, out * 1.6f},
                      region, Color::White(), kSideFaces);
    }
};

void GlassOfficeRelief(const Relief& r) {
    const Color white = Color::White();
    Band(r.b, r.size, 0, 0.14f, 0.05f, R(AtlasSlot::TrimWhite), white);
    // Walls draws no top, so the Slab region of this cornice is what closes the storey from above.
    Band(r.b, r.size, r.size.y - 0.16f, r.size.y, 0.1f, R(AtlasSlot::TrimWhite), white,
         &R(AtlasSlot::Slab));
    r.Fins(0.14f, r.size.y - 0.16f, 0.14f, R(AtlasSlot::TrimWhite));
}

void BrickRelief(const Relief& r) {
    const Color white = Color::White();
    Band(r.b, r.size, 0, 0.25f, 0.04f, R(AtlasSlot::TrimConcrete), white);
    Band(r.b, r.size, r.size.y - 0.2f, r.size.y, 0.12f, R(AtlasSlot::TrimCream), white,
         &R(AtlasSlot::Slab));
    // Scaled by k to stay in line with the painted facade: 0.72 to 0.82 on a 3-unit storey, 1.44
    // to 1.64 on a 6-unit one.
    Vec2 ledge{0.72f * r.k, 0.82f * r.k};
    for (Wall wall : kWalls) {
        // Balconies on the long walls only, never on every bay.
        bool longWall = wall == Wall::Front || wall == Wall::Back;
        int placed = 0;
        for (int bay = 0; bay < r.map.Bays(wall); ++bay) {
            // The draw stands last in the condition, so none is spent on side walls, on single-bay
            // walls or once the wall has its two balconies. Moving it forward would change the
            // storeys that existing seeds give.
            bool balcony =
                longWall && r.map.Bays(wall) > 1 && placed < 2 && r.random.Range(0, 100) < 45;
            if (!balcony) {
                WallBox(r.b, r.map, wall, r.BayAlong(wall, bay, 0.29f), ledge, {0, 0.1f},
                        R(AtlasSlot::TrimCream), white, kWallOut | kWallUp);
                continue;
            }
            ++placed;
            Vec2 along = r.BayAlong(wall, bay, 0.42f);
            Vec2 rail{ledge.y, ledge.y + 0.5f};
            WallBox(r.b, r.map, wall, along, ledge, {0, 0.6f}, R(AtlasSlot::TrimConcrete), white,
                    kWallOut | kWallEnds | kWallUp | kWallDown);
            // The front rail also shows its inner face, which is seen across the balcony. The side
            // rails below stop at 0.56, its back, so the pieces meet without overlapping.
            WallBox(r.b, r.map, wall, along, rail, {0.56f, 0.6f}, R(AtlasSlot::Railing), white,
                    kWallOut | kWallIn | kWallUp | kWallEnds);
            for (Vec2 end : {Vec2(along.x, along.x + 0.04f), Vec2(along.y - 0.04f, along.y)})
                WallBox(r.b, r.map, wall, end, rail, {0, 0.56f}, R(AtlasSlot::Railing), white,
                        kWallEnds | kWallUp);
        }
    }
}

void ConcreteRelief(const Relief& r) {
    const Color white = Color::White();
    const AtlasRegion& trim = R(AtlasSlot::TrimConcrete);
    Band(r.b, r.size, 0, 0.12f, 0.05f, trim, white);
    Band(r.b, r.size, 0.93f * r.k, 1.0f * r.k, 0.08f, trim, white);
    Band(r.b, r.size, r.size.y - 0.2f, r.size.y, 0.1f, trim, white, &R(AtlasSlot::Slab));
    // Centred on the corners, the posts stand 0.15 proud, further than the widest band's 0.1, so
    // the bands' corners end inside them.
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f})
            r.b.Box({x * r.size.x, r.size.y * 0.5f, z * r.size.z}, {0.3f, r.size.y, 0.3f}, trim,
                    white, kSideFaces);
}

/// A sloping awning over one bay: from the wall at height y out and down, with a hem.
void Awning(const Relief& r, Wall wall, Vec2 along, float y, const AtlasRegion& cloth) {
    const Color white = Color::White();
    Vec3 outward = FacadeMap::Outward(wall), right = FacadeMap::Rightward(wall);
    Vec3 span = right * (along.y - along.x);
    Vec3 wallEdge = r.map.At(wall, along.x, y);
    // With k = 1 and y = 2.08 the outer edge lies at 1.68 and the hem's foot at 1.54. The slope's
    // drop scales with k; the reach of 0.75 and the hem's 0.14 do not.
    Vec3 outerEdge = wallEdge + outward * 0.75f - Vec3(0, 0.4f * r.k, 0);
    Vec3 hem = outerEdge - Vec3(0, 0.14f, 0);
    r.b.Quad(outerEdge, span, wallEdge - outerEdge, cloth, white); // the striped top
    r.b.Quad(hem, span, outerEdge - hem, cloth, white);            // the hem in front
    // The second edge runs outward from the wall, against the direction used for the top, which
    // turns this face downward.
    r.b.Quad(wallEdge, span, hem - wallEdge, cloth, white);        // the underside
    for (float end : {0.0f, 1.0f}) {
        Vec3 shift = span * end;
        // The factor end * 2 - 1 is -1 at the left end and 1 at the right, so each side triangle
        // faces away from the awning.
        r.b.Triangle(wallEdge + shift, outerEdge + shift, hem + shift, right * (end * 2 - 1), cloth,
                     white);
    }
}

void ShopRelief(const Relief& r) {
    const Color white = Color::White();
    Band(r.b, r.size, 0, 0.25f, 0.05f, R(AtlasSlot::Dark), white);
    Band(r.b, r.size, r.size.y - 0.18f, r.size.y, 0.1f, R(AtlasSlot::TrimWhite), white,
         &R(AtlasSlot::Slab));
    const AtlasSlot cloths[] = {AtlasSlot::AwningRed, AtlasSlot::AwningGreen,
                                AtlasSlot::AwningBlue};
    // Drawn once, before the loops, so the awnings of one storey share a cloth.
    const AtlasRegion& cloth = R(cloths[r.random.Range(0, 3)]);
    // Front and back only: seen edge-on from the front, awnings on the side walls would
    // stick out of the corners like whiskers.
    for (Wall wall : {Wall::Front, Wall::Back})
        for (int bay = 0; bay < r.map.Bays(wall); ++bay)
            Awning(r, wall, r.BayAlong(wall, bay, 0.44f), 2.08f * r.k, cloth);
}

void TowerRelief(const Relief& r) {
    const Color white = Color::White();
    // Brighter than white: the crown keeps glowing through tone mapping and feeds the bloom.
    const Color glow{1.6f, 1.45f, 1.1f};
    // The lit band starts at this height and the fins end at it: 2.295 on a 3-unit storey.
    float crown = 0.765f * r.size.y;
    Band(r.b, r.size, 0, 0.1f, 0.04f, R(AtlasSlot::Metal), white);
    Band(r.b, r.size, crown, crown + 0.06f, 0.06f, R(AtlasSlot::Lit), glow);
    Band(r.b, r.size, r.size.y - 0.1f, r.size.y, 0.08f, R(AtlasSlot::Metal), white,
         &R(AtlasSlot::Slab));
    r.Fins(0.1f, crown, 0.08f, R(AtlasSlot::Metal));
}

/// The walls, one quad per bay and shade row, mapped as the pieces map them. Their vertex
/// alpha of 0 lets the intact storey's windows light up at night (the pieces keep 1 and stay
/// dark); both rows of a bay start at the bay's left edge at the shade height, the point the
/// night light hashes, so a window lights or stays dark as a whole.
void Walls(MeshBuilder& b, const FacadeMap& map) {
    const float rows[] = {0, map.ShadeHeight(), map.Size().y};
    for (Wall wall : kWalls)
        for (int bay = 0; bay < map.Bays(wall); ++bay)
            for (int row = 0; row < 2; ++row) {
                // s1 is computed just as the next bay computes its s0, so neighbouring quads share
                // exactly the same edge and rounding opens no crack.
                float s0 = float(bay) * map.BayWidth(wall),
                      s1 = float(bay + 1) * map.BayWidth(wall);
                float lo = rows[row], hi = rows[row + 1];
                // The rows need different corner orders to begin at their shared point: it is the
                // top left of the lower row and the bottom left of the upper. Both still go round
                // the quad in the same direction.
                const Vec3 lower[4] = {map.At(wall, s0, hi), map.At(wall, s1, hi),
                                       map.At(wall, s1, lo), map.At(wall, s0, lo)};
                const Vec3 upper[4] = {map.At(wall, s0, lo), map.At(wall, s0, hi),
                                       map.At(wall, s1, hi), map.At(wall, s1, lo)};
                const Vec3* corners = row == 0 ? lower : upper;
                MeshVertex v[4];
                for (int i = 0; i < 4; ++i) {
                    Color c = map.WallColor(corners[i].y);
                    c.a = 0;
                    v[i] = {corners[i], map.Uv(wall, bay, corners[i]), c};
                }
                b.Polygon(v, FacadeMap::Outward(wall));
            }
}

} // namespace

std::span<const StoreyStyle> AllStoreyStyles() {
    return kStyles;
}

std::string_view StoreyStyleName(StoreyStyle style) {
    return LookOf(style).name;
}

std::optional<StoreyStyle> ParseStoreyStyle(std::string_view name) {
    for (StoreyStyle s : kStyles)
        if (StoreyStyleName(s) == name)
            return s;
    return std::nullopt;
}

std::string StoreyStyleList() {
    std::string list;
    for (StoreyStyle s : kStyles)
        list += (list.empty() ? "" : ", ") + std::string(StoreyStyleName(s));
    return list;
}

void CheckStoreySpec(const StoreySpec& spec) {
    auto check = [](const char* side, float v, float most) {
        // Written as a negated range so that a NaN, which fails both comparisons, is refused;
        // testing for v below or above the bounds would let it through.
        if (!(v >= kStoreyMinSide && v <= most))
            throw std::invalid_argument("a storey's " + std::string(side) + " must be from " +
                                        FormatNumber(kStoreyMinSide) + " to " + FormatNumber(most) +
                                        ", not " + FormatNumber(v));
    };
    check("width", spec.size.x, kStoreyMaxWidth);
    check("height", spec.size.y, kStoreyMaxHeight);
    check("depth", spec.size.z, kStoreyMaxWidth);
    if (!math::IsFinite(Vec3(spec.tint.r, spec.tint.g, spec.tint.b)) ||
        !math::IsFinite(spec.tint.a))
        throw std::invalid_argument("a storey's tint must be finite");
}

StoreyPart MakeStoreyBody(const StoreySpec& spec) {
    CheckStoreySpec(spec);
    FacadeMap map(spec);
    MeshBuilder b;
    // The walls go in before the shade is set, because that shade is meant for the relief; the
    // walls take their colours from WallColor.
    Walls(b, map);
    // Relief keeps its own colours, darkened like the walls near the foot.
    b.SetShade([&map](const Vec3& p, const Color& c) { return c * map.Darkening(p.y); });
    Random random(spec.seed);
    Relief relief{b, map, random, spec.size, spec.size.y / 3.0f};
    switch (spec.style) {
    case StoreyStyle::GlassOffice:
        GlassOfficeRelief(relief);
        break;
    case StoreyStyle::BrickApartment:
        BrickRelief(relief);
        break;
    case StoreyStyle::ConcreteBlock:
        ConcreteRelief(relief);
        break;
    case StoreyStyle::ShopFront:
        ShopRelief(relief);
        break;
    case StoreyStyle::TowerTop:
        TowerRelief(relief);
        break;
    }
    return {b.Build(std::string(StoreyStyleName(spec.style)) + " storey"),
            Vec3(0, spec.size.y * 0.5f, 0), spec.size};
}

StoreyModel MakeStorey(const StoreySpec& spec) {
    StoreyPart body = MakeStoreyBody(spec);
    StoreyPart roof = MakeRoof(spec);
    // The fields are filled by position, and the meshes and the four vectors share types, so a
    // swapped pair would still compile.
    return {body.mesh,           roof.mesh,         body.colliderCenter, body.colliderSize,
            roof.colliderCenter, roof.colliderSize, spec.size.y};
}

} // namespace sm
