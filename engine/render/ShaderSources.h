#pragma once
// GLSL for the built-in shaders. Sources carry no #version line: the renderer prefixes the
// context's header (GL 3.3 core or GLES 3.0 with precisions) and variant defines, so every
// shader here must stay inside the common subset of the two languages.
//
// Variants: the renderer defines SM_SHADOWS when the key light's shadow map is bound and
// SM_TEXTURED when the material has a "_MainTex" (an untextured draw skips the fetch,
// which is dear on a software rasteriser).
//
// Uniforms whose names start with '_' are material properties (or global values); those
// starting with "u_" are set by the renderer. Colours are in display space and lit as they
// are: the look is authored that way.

#include "engine/render/Material.h"

#include <string>

namespace sm {

struct ShaderSource {
    std::string vertex;
    std::string fragment;
    /// Values for properties that neither the material nor the globals set.
    PropertySet defaults;
};

namespace shaders {

/// The mesh vertex stage shared by the scene shaders (attributes at locations 0..3).
extern const char* const kMeshVertex;
/// The sprites' vertex stage: the mesh one, and the scene's light at each corner in v_Light.
extern const char* const kParticleVertex;
/// Full-screen triangle from gl_VertexID, v_Uv 0..1 from the bottom left.
extern const char* const kFullscreenVertex;

ShaderSource Lit();
/// Lit with a surface step of its own: `surface` defines
///   void Surface(inout vec4 albedo, inout vec3 emission)
/// which runs before the lighting and may read the lit shader's inputs (v_Uv, v_WorldPos,
/// v_Color ...) and uniforms of its own, whose values `defaults` gives. Register it by name
/// with RenderService::RegisterShader.
ShaderSource LitSurface(const std::string& surface, const PropertySet& defaults);
ShaderSource Unlit();
ShaderSource Particle();
ShaderSource Sky();
ShaderSource Background();

// Renderer-internal passes.
extern const char* const kDepthFragment;
extern const char* const kBloomPrefilterFragment;
extern const char* const kBloomDownFragment;
extern const char* const kBloomUpFragment;
extern const char* const kCompositeFragment;

} // namespace shaders
} // namespace sm
