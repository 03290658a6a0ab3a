#pragma once
// How a storey's walls map into the atlas. The intact storey and its pieces both go through
// this one map, so a fresh piece shows exactly the facade, windows included, of the wall it
// was cut from, and in the same colours.
//
// Each wall is divided into whole bays of about the style's bay width; a bay shows the
// style's facade region once, u across it as seen from outside and v up the storey. Below
// ShadeHeight() the walls darken towards the foot of the storey; a face that crosses a bay
// boundary or that height is split there, so that UVs and vertex colours, which only vary
// linearly across a triangle, follow the map exactly.

#include "content/CityAtlas.h"
#include "content/Storeys.h"

#include <optional>
#include <vector>

namespace sm {

/// The four walls, by the direction they look: -z, +x, +z, -x.
enum class Wall : uint8_t { Front, Right, Back, Left };

struct StyleLook {
    StoreyStyle style;
    const char* name;
    AtlasSlot facade;
    float bayWidth;
};
const StyleLook& LookOf(StoreyStyle style);

/// An axis-aligned plane: points whose coordinate `axis` (0 x, 1 y, 2 z) equals `value`.
struct CutPlane {
    int axis;
    float value;
};

class FacadeMap {
public:
    explicit FacadeMap(const StoreySpec& spec);

    const Vec3& Size() const { return size_; }

    /// The wall whose outward direction `normal` is (nearest of the four), or nothing for a
    /// face that looks up or down.
    static std::optional<Wall> WallFacing(const Vec3& normal);
    static Vec3 Outward(Wall wall);
    /// The direction along the wall to the right of someone looking at it from outside.
    static Vec3 Rightward(Wall wall);

    float WallWidth(Wall wall) const;
    int Bays(Wall wall) const;
    float BayWidth(Wall wall) const { return WallWidth(wall) / float(Bays(wall)); }
    /// Distance of p along the wall from its left end (as seen from outside).
    float Along(Wall wall, const Vec3& p) const;
    /// The point of the wall at `along` and height y.
    Vec3 At(Wall wall, float along, float y) const;
    /// The bay that holds `along` (the ends count to the first and last bay).
    int BayAt(Wall wall, float along) const;
    /// The coordinate (x or z) that runs along the wall: 0 for x, 2 for z.
    static int AlongAxis(Wall wall) { return wall == Wall::Front || wall == Wall::Back ? 0 : 2; }
    /// Where bay boundary k (0 to Bays) lies on the wall's AlongAxis.
    float BayEdge(Wall wall, int k) const {
        return At(wall, float(k) * BayWidth(wall), 0)[AlongAxis(wall)];
    }

    /// Atlas UV of a wall point that lies in bay `bay`.
    Vec2 Uv(Wall wall, int bay, const Vec3& p) const;
    /// Tint, darkened towards the storey's foot.
    Color WallColor(float y) const;
    /// The darkening alone (1 above ShadeHeight()).
    float Darkening(float y) const;
    float ShadeHeight() const;

    /// Floor and ceiling faces: the slab region over the whole footprint.
    Vec2 SlabUv(const Vec3& p) const;
    Color SlabColor(float y) const { return Color::White() * Darkening(y); }

    /// Planes where faces on this wall must be split: between bays and at ShadeHeight().
    std::vector<CutPlane> Cuts(Wall wall) const;

private:
    Vec3 size_;
    const StyleLook& look_;
    Color tint_;
};

} // namespace sm
