#pragma once
// The volcano's cone and its lava.
//
// The cone is turned about the y axis from a profile: concave flanks from a wide foot (its
// pivot, at y = 0) up to a lipped rim, then down into a shallow crater. Its texture
// coordinates carry the lava's way: u once round the cone, v the distance from the rim along
// the surface, negative down the flanks (the foot at -flowLength) and positive into the crater.
//
// The "Lava" shader is the lit surface with glowing streams: the crater always glows, and each
// stream runs down from the rim as far as -_FlowPos.y (its y is 0 at the crater and falls as the
// lava runs; each stream reaches a little less far than the last), hottest near the top.
//
// Level data:
//   {"kind": "mesh", "generator": "volcanoCone", "radius": 9, "height": 6, "crater": 2.2,
//    "depth": 1.2, "flowLength": 14, "segments": 48, "rings": 16, "seed": 1,
//    "color": "#4d423a", "topColor": "#2c2826"}
//   {"kind": "material", "generator": "material", "shader": "Lava",
//    "properties": {"_FlowPos": [0, 0, 0, 0], "_LavaColor": [2.4, 0.55, 0.1, 1]}}

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderSources.h"

#include <cstdint>
#include <memory>

namespace sm {

class RenderService;

struct VolcanoConeSpec {
    float radius = 9;
    float height = 6;
    float crater = 2.2f;
    float depth = 1.2f;
    float flowLength = 14;
    int segments = 48;
    int rings = 16;
    uint32_t seed = 1;
    Color color{0.30f, 0.26f, 0.23f, 1};
    Color topColor{0.17f, 0.16f, 0.15f, 1};
};

std::shared_ptr<Mesh> MakeVolcanoCone(const VolcanoConeSpec& spec);
ShaderSource LavaShader();

void RegisterVolcanoShaders(RenderService& render);

} // namespace sm
