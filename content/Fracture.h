#pragma once
// The shattered version of a storey: its box cut into convex Voronoi cells, one rigid-body
// piece per cell. Made once per storey template at load; the storey's clones share it.

#include "content/Storeys.h"

#include <memory>
#include <vector>

namespace sm {

struct Fragment {
    /// The piece object's pose in the storey's frame (origin at the storey's bottom centre).
    /// The position is the cell's centroid, so the piece tumbles about its centre of mass;
    /// the rotation is the orientation of the box that fits the cell best.
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    /// The cell relative to that pose. Sub-mesh 0: faces on the storey box's boundary, mapped
    /// as the intact storey maps the same wall point (its facade, windows and colours);
    /// sub-mesh 1: the broken faces, in the atlas's rubble region with rubble-grey colours.
    std::shared_ptr<Mesh> mesh;
    /// The piece's box collider in the piece's frame (axis-aligned there).
    Vec3 boxCenter{0};
    Vec3 boxSize{0};
    float volume = 0; ///< of the cell
};

constexpr int kMinPieces = 20;
constexpr int kMaxPieces = 40;
/// The fewest pieces of a coarser cut (FractureStoreyCoarse).
constexpr int kFewestPieces = 4;

/// Cuts the storey's box (size.x x size.y x size.z) into `pieces` cells around seeds drawn
/// from `seed`, a few clustered so that some pieces are small. The same arguments give the
/// same pieces. Throws std::invalid_argument for a piece count outside kMinPieces..kMaxPieces
/// and for a storey that CheckStoreySpec refuses.
std::vector<Fragment> FractureStorey(const StoreySpec& spec, int pieces, uint32_t seed);
/// The same cut in fewer, larger pieces, for machines that cannot take a storey's full count:
/// `pieces` from kFewestPieces to kMaxPieces, refused as FractureStorey refuses.
std::vector<Fragment> FractureStoreyCoarse(const StoreySpec& spec, int pieces, uint32_t seed);

} // namespace sm
