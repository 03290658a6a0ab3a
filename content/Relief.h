#pragma once
// Boxes and shapes placed against a storey's walls: the relief of storeys and the furniture
// of roofs, in the storey's frame.

#include "content/Facade.h"
#include "content/MeshBuilder.h"

namespace sm {

/// Faces of a box that stands against a wall, named from the wall's point of view.
enum WallFace : uint8_t {
    kWallOut = 1,  ///< the face looking away from the wall
    kWallIn = 2,   ///< the face against the wall
    kWallEnds = 4, ///< the two faces across the wall's direction
    kWallUp = 8,
    kWallDown = 16,
    kWallAll = 31,
};

/// A box against `wall`: from `along0` to `along1` along it, `y0` to `y1` up, and from `out0`
/// to `out1` away from it.
void WallBox(MeshBuilder& b, const FacadeMap& map, Wall wall, Vec2 along, Vec2 height, Vec2 out,
             const AtlasRegion& region, const Color& color, uint8_t faces);

/// A band all round the storey from y0 to y1, standing `out` proud of the walls. A band that
/// reaches the top is a cornice: its top shows `top` over the whole footprint.
void Band(MeshBuilder& b, const Vec3& size, float y0, float y1, float out,
          const AtlasRegion& region, const Color& color, const AtlasRegion* top = nullptr);

/// An upright prism of `segments` flat sides standing on `base`, with a flat top.
void Cylinder(MeshBuilder& b, const Vec3& base, float radius, float height, int segments,
              const AtlasRegion& region, const Color& color);

/// A cone of flat facets standing on `base`.
void Cone(MeshBuilder& b, const Vec3& base, float radius, float height, int segments,
          const AtlasRegion& region, const Color& color);

} // namespace sm
