#pragma once
// The ground of the city: square blocks for the grid city and a long strip for the side-on
// city. The pavement's top is at y = 0, where buildings stand; the road lies a kerb lower.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

struct CityBlockLayout {
    float size = 7;           ///< side of the square tile; the grid places tiles this far apart
    float street = 1.25f;     ///< road along each edge: half of the street two tiles share
    float kerbHeight = 0.15f; ///< the road lies this far below the pavement
    float skirt = 1.0f;       ///< earth shown below the road at the tile's edges
};

/// One city block: a pavement square with a kerb, road all round it and plain crossings in
/// the corners. The road's centre line lies on the tile's edges, so tiles side by side make
/// a street grid whatever their turn by quarter turns. Origin at the tile's centre.
/// Throws std::invalid_argument for a layout with no pavement or a side not above 0.
std::shared_ptr<Mesh> MakeCityBlockTile(const CityBlockLayout& layout = {});

struct StreetStripLayout {
    float pavementFront = -2.5f; ///< z of the kerb
    float pavementBack = 2.5f;   ///< z of the pavement's back edge, where buildings stand
    float kerbHeight = 0.15f;
    float earth = 1.5f; ///< depth of earth shown below the road's front edge
    /// A second face of earth at z = `front`, nearer the camera than the road's front edge
    /// (0 for none). A side-on camera sees it where the road's own face would be, yet what
    /// falls off the road towards the camera goes behind it instead of down in front of it.
    float front = 0;
    float frontDrop = 0;   ///< its top this far below the road's front edge
    float frontDepth = 20; ///< how far down it reaches from its top
};

/// The ground of a side-on city, `length` along x centred on the origin: a pavement at the
/// back, a kerb, and in front of it (towards -z) `depth` of road with lane marks, over a
/// face of earth, and the layout's front face where it asks for one. Throws
/// std::invalid_argument for a length outside 1..1000, a depth outside 1..50, a layout whose
/// pavement has no depth or a front face that is not in front of the road.
std::shared_ptr<Mesh> MakeStreetStrip(float length, float depth,
                                      const StreetStripLayout& layout = {});

} // namespace sm
