#pragma once
// The face of a portal: a flat ring that glows in two colours (its rim outside, its glow
// inside, both fading out softly at their edges) around a swirl of curved arms that thin out
// towards the centre. It faces -z, centred on the origin, for an additive unlit material.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

struct PortalRingSpec {
    float radius = 2;   ///< the rim's outer edge
    float width = 0.4f; ///< the rim's width
    Color rim{1, 0.55f, 0.1f, 1};
    Color glow{1, 0.9f, 0.4f, 1};
    int arms = 5;
    /// Turns each arm makes from the rim to the centre.
    float twist = 0.6f;
    int segments = 64;
};

/// Throws std::invalid_argument for a width not below the radius, or a count out of range.
std::shared_ptr<Mesh> MakePortalRing(const PortalRingSpec& spec);

} // namespace sm
