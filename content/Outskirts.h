#pragma once
// The land around the grid city, out to where the haze of the horizon hides its edge: the
// city's streets run on as country roads, a park rings the city (with trees but on its near
// side, -z, where the camera looks over it), fields lie in plots between hedges beyond it,
// and a river crosses the far side under the roads' bridges.
// The land lies on the grid of the city's streets (their centre lines `block` apart, the city
// square centred on the origin), its top at y = `ground`, where the ground collider's is.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>

namespace sm {

struct OutskirtsLayout {
    float block = 7;        ///< spacing of the streets' centre lines
    int cityBlocks = 5;     ///< blocks along each side of the city square, streets between
    float road = 2.5f;      ///< width of a road
    float ground = -0.2f;   ///< height of the land's top
    float roadRise = 0.05f; ///< a road lies this much above the land
    float extent = 210;     ///< half the side of the square the land covers
    int parkBlocks = 2;     ///< width of the park round the city, in blocks
    int riverFrom = 8;      ///< blocks beyond the city's far edge (+z) where the river begins
    int riverBlocks = 2;    ///< the river's width, in blocks
    float riverDepth = 0.5f;
    int treesPerBlock = 3; ///< trees on each block of the park, where the roads leave room
    uint32_t seed = 1;
};

/// Two sub-meshes: 0 the land (ground, roads, hedges, trees), 1 the river's water. Vertex
/// colours carry the looks; the UVs are unused. Throws std::invalid_argument for a layout
/// that does not fit together (no city, a road wider than a block, an extent that does not
/// reach past the park and the river).
std::shared_ptr<Mesh> MakeOutskirts(const OutskirtsLayout& layout = {});

} // namespace sm
