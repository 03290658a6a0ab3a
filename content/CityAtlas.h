#pragma once
// The one texture every city mesh samples: storey facades, roofs, rubble, streets, awnings,
// billboard pictures and a few solid swatches for trim. Sharing it is what lets the merger
// fold pieces of many storeys into one mesh that draws in one call with one material and
// still shows every piece's facade.
//
// Each look has a rectangle in the table below; mesh code maps its local coordinates
// (0..1 across the rectangle) into atlas UVs with AtlasRegion::Uv. Every rectangle is
// painted a few texels beyond its edges with its own edge colours, so linear filtering at a
// region's border never picks up its neighbour.

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>

namespace sm {

enum class AtlasSlot : uint8_t {
    // One window bay by one storey of each storey style (see Storeys.h).
    GlassOfficeFacade,
    BrickFacade,
    ConcreteFacade,
    ShopFacade,
    TowerFacade,
    Slab,       ///< floor and ceiling of a storey
    Rubble,     ///< broken concrete: the inner faces of pieces
    RoofGravel, ///< flat roof surface
    Street,     ///< 4 units of road along u, kerb to kerb across v, centre dashes at v = 0.5
    Asphalt,    ///< road without marks (crossings)
    Pavement,   ///< 2 x 2 units of paving slabs
    Earth,      ///< soil under the street, top at v = 1
    AwningRed,  ///< stripes along u
    AwningGreen,
    AwningBlue,
    // Solid swatches.
    TrimWhite,
    TrimCream,
    TrimConcrete,
    Metal,
    Dark,
    Lit,
    Glass,
    DarkGlass,
    Wood,
    SignalRed,
    Kerb,
    Railing, ///< white bars and rail over shadow
    // Billboard pictures, 2:1.
    BillboardCola,
    BillboardBurger,
    BillboardText,
    BillboardPizza,
    BillboardSale,
    BillboardBeach,
    Count
};

constexpr int kAtlasSize = 1024;
/// Texels painted around each region with its edge colours.
constexpr int kAtlasPadding = 4;
constexpr int kBillboardPictureCount = 6;

/// A rectangle of the atlas in texels, x and y from the bottom left (the texture's rows run
/// bottom-up, as GL reads them).
struct AtlasRegion {
    const char* name;
    int x, y, w, h;

    /// The atlas UV of a point given in the region's own 0..1 coordinates (clamped into it).
    Vec2 Uv(Vec2 local) const;
    Vec2 Center() const { return Uv({0.5f, 0.5f}); }
    /// Whether an atlas UV falls inside the rectangle (with a small tolerance).
    bool Contains(Vec2 uv) const;
};

const AtlasRegion& Region(AtlasSlot slot);
/// Every region, in AtlasSlot order.
std::span<const AtlasRegion> AtlasRegions();

/// Paints the atlas: kAtlasSize x kAtlasSize RGBA, linear filtering, clamped; alpha 255.
std::shared_ptr<Texture> MakeCityAtlas();

} // namespace sm
