#pragma once
// Drawing resources in level data, made by generators (every call may add "name"):
//
// Meshes ("kind": "mesh"); "color" is the vertex colour, "bottomColor" (optional) blends the
// vertex colours towards it at the bottom of the mesh:
//   {"generator": "box",      "size": [1, 1, 1], "color": "#ffffff", "bottomColor": ...}
//   {"generator": "quad",     "size": [1, 1]}                 (xy plane, facing -z)
//   {"generator": "sphere",   "radius": 0.5, "segments": 24, "rings": 12}
//   {"generator": "cylinder", "radius": 0.5, "height": 1, "segments": 24}
// Materials ("kind": "material"):
//   {"generator": "material", "shader": "Lit", "blend": "Opaque", "cull": "Back",
//    "color": "#ff0000",                                          (sets "_Color")
//    "properties": {"_EmissionAmount": 0.5, "_FlowPos": [0, 0, 0, 0], "_MainTex": "Clouds"}}
//   A property is a number (float), a colour or vector (three numbers take alpha 1, four are
//   taken as they are, "#rrggbb" is a colour), or a texture (a resource name or a call).
// Textures ("kind": "texture"), each with optional "filter" (Linear, Nearest) and "wrap"
// (Clamp, Repeat):
//   {"generator": "solid",    "color": "#808080"}
//   {"generator": "gradient", "top": "#4080ff", "bottom": "#ffffff", "height": 64}
//   {"generator": "checker",  "colors": ["#ffffff", "#c0c0c0"], "cells": [8, 8],
//    "cellSize": 8}
//   {"generator": "grid", "cells": [4, 6], "cellColor": "#4d5973", "lineColor": "#ffffff",
//    "lineWidth": [0.25, 0.25], "cellSize": 16}        panes in a frame (windows, tiles)
// Post-processing profiles ("kind": "postProfile"):
//   {"generator": "profile", "effects": "Rich", "toneKnee": 0.8, "bloomThreshold": 1,
//    "bloomIntensity": 1.5, "exposure": 1, "saturation": 1.08, "contrast": 1.04,
//    "tint": "#ffffff"}

#include "engine/data/LevelData.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace sm {

class RenderService;

/// What a post-processing volume applies over the application's render settings.
struct PostProcessProfile {
    std::string name;
    PostProfile effects = PostProfile::Light;
    float toneKnee = 0.8f;
    float bloomThreshold = 1.0f;
    float bloomIntensity = 1.5f;
    ColorGrading grading;

    /// `settings` with this profile's effects, tone curve, bloom and grading.
    RenderSettings AppliedTo(RenderSettings settings) const;
};

template <> struct ResourceTraits<Mesh> {
    static constexpr const char* kKind = "mesh";
    static const std::string& Name(const Mesh& m) { return m.Name(); }
};
template <> struct ResourceTraits<Material> {
    static constexpr const char* kKind = "material";
    static const std::string& Name(const Material& m) { return m.Name(); }
};
template <> struct ResourceTraits<Texture> {
    static constexpr const char* kKind = "texture";
    static const std::string& Name(const Texture& t) { return t.Name(); }
};
template <> struct ResourceTraits<PostProcessProfile> {
    static constexpr const char* kKind = "postProfile";
    static const std::string& Name(const PostProcessProfile& p) { return p.name; }
};

/// Registers the mesh, material, texture and profile generators. Material shaders are
/// checked against those `service` knows.
void RegisterRenderResources(LevelData& data, const RenderService& service);

} // namespace sm
