#pragma once
// The city's procedural resources for level data (every call may add "name"):
//
// Textures ("kind": "texture"):
//   {"generator": "cityAtlas"}                      the one atlas every city mesh samples
// Meshes ("kind": "mesh"):
//   {"generator": "storey", "style": "glassOffice", "size": [6, 3, 5], "tint": "#ffffff",
//    "seed": 1}                                     an intact storey (Storeys.h); style one of
//                                                   glassOffice, brickApartment, concreteBlock,
//                                                   shopFront, towerTop
//   {"generator": "roof", ...the storey's arguments} the roof for a building of such storeys
//   {"generator": "billboard", "seed": 1, "size": [3, 1.5], "frames": 4, "frame": 0}
//                                                   one frame of a flip-book sign
//   {"generator": "cityBlock", "size": 7, "street": 1.25, "kerb": 0.15, "skirt": 1}
//   {"generator": "streetStrip", "length": 60, "depth": 5, "pavementFront": -2.5,
//    "pavementBack": 2.5, "kerb": 0.15, "earth": 1.5, "front": -29, "frontDrop": 0,
//    "frontDepth": 20}                              "front" is optional (no front face)
// Every argument has the default shown except "style", which a storey and a roof need.
// Background pictures and their previews: Backgrounds.h.

#include "engine/data/LevelData.h"

namespace sm {

void RegisterContent(LevelData& data);

} // namespace sm
