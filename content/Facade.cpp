/*
 * Converts between points on a storey's walls and distances along them, and gives such points
 * their atlas UVs and vertex colours. Bays sets the whole number of bays, on which bay width, UVs
 * and cuts all rest, so a change there moves them together.
 */
#include "content/Facade.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {

// Rows must stay in the order of the StoreyStyle values: LookOf indexes by value and does not
// compare the style field.
constexpr StyleLook kLooks[] = {
    {StoreyStyle::GlassOffice, "glassOffice", AtlasSlot::GlassOfficeFacade, 2.0f},
    {StoreyStyle::BrickApartment, "brickApartment", AtlasSlot::BrickFacade, 2.0f},
    {StoreyStyle::ConcreteBlock, "concreteBlock", AtlasSlot::ConcreteFacade, 1.5f},
    {StoreyStyle::ShopFront, "shopFront", AtlasSlot::ShopFacade, 3.0f},
    {StoreyStyle::TowerTop, "towerTop", AtlasSlot::TowerFacade, 2.0f},
};

/// How dark the very foot of a storey is, against 1 above the shade height.
constexpr float kFootShade = 0.76f;

} // namespace

const StyleLook& LookOf(StoreyStyle style) {
    return kLooks[size_t(style)];
}

FacadeMap::FacadeMap(const StoreySpec& spec)
    : size_(spec.size), look_(LookOf(spec.style)), tint_(spec.tint) {}

// Ties go to y first, then x, so a face tilted by exactly 45 degrees counts as no wall.
std::optional<Wall> FacadeMap::WallFacing(const Vec3& normal) {
    Vec3 a = glm::abs(normal);
    if (a.y >= a.x && a.y >= a.z)
        return std::nullopt;
    if (a.x >= a.z)
        return normal.x > 0 ? Wall::Right : Wall::Left;
    return normal.z > 0 ? Wall::Back : Wall::Front;
}

Vec3 FacadeMap::Outward(Wall wall) {
    const Vec3 out[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    return out[size_t(wall)];
}

Vec3 FacadeMap::Rightward(Wall wall) {
    const Vec3 right[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    return right[size_t(wall)];
}

float FacadeMap::WallWidth(Wall wall) const {
    return wall == Wall::Front || wall == Wall::Back ? size_.x : size_.z;
}

// A wall 5 wide with bays of 2 gives 2.5, rounded to 3 bays of about 1.67. At least 1 keeps
// BayWidth from dividing by zero.
int FacadeMap::Bays(Wall wall) const {
    return std::max(1, int(std::lround(WallWidth(wall) / look_.bayWidth)));
}

float FacadeMap::Along(Wall wall, const Vec3& p) const {
    Vec3 h = size_ * 0.5f;
    switch (wall) {
    case Wall::Front:
        return p.x + h.x;
    case Wall::Right:
        return p.z + h.z;
    case Wall::Back:
        return h.x - p.x;
    default:
        return h.z - p.z;
    }
}

// The inverse of Along; the two switches must change together.
Vec3 FacadeMap::At(Wall wall, float along, float y) const {
    Vec3 h = size_ * 0.5f;
    switch (wall) {
    case Wall::Front:
        return {along - h.x, y, -h.z};
    case Wall::Right:
        return {h.x, y, along - h.z};
    case Wall::Back:
        return {h.x - along, y, h.z};
    default:
        return {-h.x, y, h.z - along};
    }
}

// The clamp matters at the right end: 6 along with bays of 2 gives 3, brought back to 2.
int FacadeMap::BayAt(Wall wall, float along) const {
    return math::Clamp(int(std::floor(along / BayWidth(wall))), 0, Bays(wall) - 1);
}

// The caller names the bay because a boundary point belongs to two: at 2 along with bays of 2, u
// is 1 in bay 0 and 0 in bay 1.
Vec2 FacadeMap::Uv(Wall wall, int bay, const Vec3& p) const {
    float b = BayWidth(wall);
    float u = (Along(wall, p) - float(bay) * b) / b;
    return Region(look_.facade).Uv({u, p.y / size_.y});
}

float FacadeMap::ShadeHeight() const {
    return std::min(1.2f, 0.4f * size_.y);
}

// Halfway up to the shade height this gives 0.88.
float FacadeMap::Darkening(float y) const {
    return math::Lerp(kFootShade, 1.0f, math::Clamp01(y / ShadeHeight()));
}

Color FacadeMap::WallColor(float y) const {
    float k = Darkening(y);
    return {tint_.r * k, tint_.g * k, tint_.b * k, tint_.a};
}

Vec2 FacadeMap::SlabUv(const Vec3& p) const {
    return Region(AtlasSlot::Slab).Uv({p.x / size_.x + 0.5f, p.z / size_.z + 0.5f});
}

// Only inner boundaries are cut, so k skips 0 and Bays, the wall's own ends.
std::vector<CutPlane> FacadeMap::Cuts(Wall wall) const {
    std::vector<CutPlane> cuts{{1, ShadeHeight()}};
    for (int k = 1; k < Bays(wall); ++k)
        cuts.push_back({AlongAxis(wall), BayEdge(wall, k)});
    return cuts;
}

} // namespace sm
