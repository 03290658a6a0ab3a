#pragma once
// Street lamps along a street, made at load time as one mesh so that a whole row draws in a
// call or two with the city: posts and arms on the city atlas, the lamp heads in a sub-mesh of
// their own (a material that shines at night feeds the bloom on the rich graphics level), and
// round halos around the heads in a third (an additive sprite material shown only at night:
// the cheap glow where there is no bloom).
//
// Frame: a row runs along x, centred on the origin, the posts standing on y = 0 at z = 0 (or
// at their row's z); the arms reach towards -z (the road of a side-on street).

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

constexpr int kLampPostSubMesh = 0;
constexpr int kLampHeadSubMesh = 1;
constexpr int kLampHaloSubMesh = 2;

struct StreetLampRow {
    float length = 40;  ///< the row's extent along x; lamps stand at every `spacing` within it
    float spacing = 10; ///< apart
    float height = 4.2f;
    float reach = 0.8f; ///< of the arm, towards -z
    float halo = 2.6f;  ///< width of the halo sprite
    /// Rows side by side, `rowSpacing` apart along z and centred on the origin: the parallel
    /// streets of a grid in one mesh.
    int rows = 1;
    float rowSpacing = 7;
    Color haloColor{1.0f, 0.78f, 0.45f, 0.55f};
};

/// How many lamps one row holds: every `spacing` along its length, the first at its left end.
int StreetLampCount(const StreetLampRow& row);

/// Throws std::invalid_argument for a length outside 1..1000, a spacing outside 1..length,
/// a height outside 1..20 or rows outside 1..20.
std::shared_ptr<Mesh> MakeStreetLamps(const StreetLampRow& row);

} // namespace sm
