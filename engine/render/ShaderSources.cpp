#include "engine/render/ShaderSources.h"

namespace sm::shaders {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProj;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Color;
// Where the provoking vertex (each triangle's last) stands: one point for every triangle of a
// polygon the mesh builder fanned out, however the polygon lies on screen.
flat out vec3 v_Anchor;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Anchor = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
)";

const char* const kFullscreenVertex = R"(
out vec2 v_Uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_Uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

namespace {

// The lit surface in two halves, so that a shader of its own kind can put a Surface function
// between them (LitSurface).
const char* const kLitDeclarations = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
flat in vec3 v_Anchor;
layout(location = 0) out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _EmissionAmount;
uniform vec4 _EmissionColor;
uniform float _LightIntensity;
uniform float _WindowGlow;
uniform float _Opacity;
uniform float _NightLight;  // 0 by day, 1 at full night
uniform float _NightGlow;   // how far the albedo shines by itself at night (lamps)
uniform float _NightShade;  // what is left of the colour at night (clouds that darken)
uniform vec4 _WindowLight;  // the light in a lit window at night
uniform float _WindowsLit;  // the share of windows lit
// A repeatable value in [0, 1) for the place a window's wall quad starts: each storey of a
// city lights its own windows, and the same city lights the same ones.
float WindowHash(vec3 anchor) {
    uvec3 q = uvec3(ivec3(floor(anchor * 8.0 + 0.5)));
    uint h = q.x * 0x27d4eb2du + q.y * 0x165667b1u + q.z * 0x9e3779b9u;
    h ^= h >> 16u;
    h *= 0x7feb352du;
    h ^= h >> 15u;
    h *= 0x846ca68bu;
    h ^= h >> 16u;
    return float(h >> 8u) / 16777216.0;
}
uniform vec3 u_LightDir;   // towards the light
uniform vec3 u_LightColor; // colour times intensity
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
// The view and the weather: the eye, the haze the view fades into with distance (colour, and
// x..y the distances where it begins and where nothing else is left; none when y <= x), and
// how much snow lies and how wet it is on faces open to the sky, for materials that are
// (_WeatherCover).
uniform vec4 _CameraPos;
uniform vec4 _FogColor;
uniform vec4 _FogRange;
uniform float _Snow;
uniform float _Wetness;
uniform float _WeatherCover;
const vec3 kSnowColor = vec3(0.9, 0.93, 0.97);
float Fog() {
    if (_FogRange.y <= _FogRange.x)
        return 0.0;
    return smoothstep(_FogRange.x, _FogRange.y, distance(v_WorldPos, _CameraPos.xyz));
}
// Snow settles on what faces up; dark paving (roads) shows through it as slush.
vec3 Snowed(vec3 albedo, float open) {
    float luma = dot(albedo, vec3(0.2126, 0.7152, 0.0722));
    return mix(albedo, kSnowColor, _Snow * open * mix(0.45, 1.0, smoothstep(0.3, 0.5, luma)));
}
// Rain darkens what it wets and gives it a gloss: the key light's highlight, and the sky's
// colour mirrored at grazing angles.
vec3 WetSheen(vec3 n, float wet) {
    vec3 toEye = normalize(_CameraPos.xyz - v_WorldPos);
    float highlight = pow(max(dot(reflect(-u_LightDir, n), toEye), 0.0), 40.0);
    float mirror = pow(1.0 - max(dot(n, toEye), 0.0), 2.0);
    return wet * (u_LightColor * highlight * 0.7 + _FogColor.rgb * mirror * 0.6);
}
#ifdef SM_SHADOWS
uniform mat4 u_ShadowMatrix;
uniform sampler2DShadow u_ShadowMap;
uniform float u_ShadowStrength;
float Shadow(vec3 n) {
    // Normal offset keeps lit faces from shadowing themselves at grazing light.
    vec4 p = u_ShadowMatrix * vec4(v_WorldPos + n * 0.04, 1.0);
    vec3 c = p.xyz / p.w;
    if (c.z >= 1.0 || c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0)
        return 1.0;
    // One linear-filtered comparison already blends the four nearest texels.
    float s = texture(u_ShadowMap, c);
    return mix(1.0, s, u_ShadowStrength);
}
#endif
)";

const char* const kLitMain = R"(
void main() {
    vec4 albedo = v_Color * _Color;
    float glow = _NightGlow * _NightLight;
    vec3 windowLight = vec3(0.0);
#ifdef SM_TEXTURED
    vec4 texel = texture(_MainTex, v_Uv);
    albedo *= texel;
    // An opaque material's texture may mark what is lit from inside (windows) by an alpha
    // below 1; with _WindowGlow it shines as the light fades, so a night city glows.
    float pane = 1.0 - texel.a;
    glow += pane * _WindowGlow * clamp(1.0 - _LightIntensity, 0.0, 1.0);
    // A wall whose vertex alpha is 0 may light its windows at night, each as the hash of its
    // quad's anchor says; a broken storey's pieces keep their alpha (over a half) and go dark.
    float h = WindowHash(v_Anchor);
    float on = (1.0 - step(0.5, v_Color.a)) * step(h, _WindowsLit) * _NightLight;
    windowLight = _WindowLight.rgb * (pane * on * (0.6 + 0.8 * fract(h * 37.0)));
#endif
    vec3 emission = albedo.rgb * (_EmissionColor.rgb * _EmissionAmount + glow) + windowLight;
#ifdef SM_SURFACE
    Surface(albedo, emission);
#endif
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing)
        n = -n;
    // Most of what is drawn takes no weather, or the weather is dry: no work then.
    float open = _WeatherCover * smoothstep(0.6, 0.9, n.y);
    if (_Snow > 0.0 && open > 0.0)
        albedo.rgb = Snowed(albedo.rgb, open);
    float wet = _Wetness * open * (1.0 - _Snow);
    albedo.rgb *= 1.0 - 0.4 * wet;
    float key = max(dot(n, u_LightDir), 0.0);
#ifdef SM_SHADOWS
    key *= Shadow(n);
#endif
    vec3 ambient = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
    // The key light already carries its intensity, flashes included; the global one darkens
    // the ambient term with it at night. Above 1 it would wash every shadow out in a flash.
    vec3 light = ambient * min(_LightIntensity, 1.0) + u_LightColor * key;
    vec3 lit = albedo.rgb * light + emission;
    if (wet > 0.0)
        lit += WetSheen(n, wet);
    lit *= vec3(mix(1.0, _NightShade, _NightLight));
    o_Color = vec4(mix(lit, _FogColor.rgb, Fog()), albedo.a * _Opacity);
}
)";

const char* const kUnlitFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Opacity;
void main() {
    vec4 c = v_Color * _Color;
#ifdef SM_TEXTURED
    c *= texture(_MainTex, v_Uv);
#endif
    o_Color = vec4(c.rgb, c.a * _Opacity);
}
)";

} // namespace

// Sprites: the mesh vertex stage, and with _SceneLit the scene's light on smoke and dust as on
// the city, worked out at the corners (the normals lean out to them and round the flat sprite
// into a puff; light wraps around it as through a cloud) so that it costs the pixels nothing.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform float _SceneLit;
uniform float _LightIntensity;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
out vec2 v_Uv;
out vec4 v_Color;
out vec3 v_Light;
void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(u_NormalMatrix * a_Normal);
    float key = clamp(dot(n, u_LightDir) * 0.6 + 0.4, 0.0, 1.0);
    vec3 ambient = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
    vec3 light = ambient * min(_LightIntensity, 1.0) + u_LightColor * key;
    v_Light = mix(vec3(1.0), light, _SceneLit);
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
)";

namespace {

// A soft round sprite: uv spans the quad, alpha falls off towards its rim. What is brighter
// than white is fire and shines by itself, so young smoke glows and cools into lit grey.
// _Lumps frays the round edge.
const char* const kParticleFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
in vec3 v_Light;
layout(location = 0) out vec4 o_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Hardness;
uniform float _Lumps;
uniform float _NightLight;
uniform float _NightOnly; // 1: shown only at night (a lamp's halo)
void main() {
    vec4 c = v_Color * _Color * mix(1.0, _NightLight, _NightOnly);
#ifdef SM_TEXTURED
    c *= texture(_MainTex, v_Uv);
#endif
    vec2 d = v_Uv * 2.0 - 1.0;
    // A few bulges round the rim, turned with each sprite, so a cloud of puffs has a billowing
    // outline: Chebyshev's cos 3a and sin 2a, which inside the unit disc stay within -1..1
    // each, so the rim only ever moves inwards and the quad's edge never shows.
    float wobble = (4.0 * d.x * d.x - 3.0) * d.x + 2.0 * d.x * d.y + 2.0;
    float r = length(d) * (1.0 + _Lumps * wobble);
    c.a *= 1.0 - smoothstep(_Hardness, 1.0, r);
    // Nothing to blend beyond the rim: the software rasteriser skips the blending there.
    if (c.a < 0.002)
        discard;
    float heat = clamp(max(c.r, max(c.g, c.b)) - 1.0, 0.0, 1.0);
    c.rgb *= mix(v_Light, vec3(1.0), heat);
    o_Color = c;
}
)";

// Dither by half a step of an 8-bit target hides banding in wide gradients (interleaved
// gradient noise: cheaper than a sine hash on a software rasteriser).
// A view that sees the horizon (_Horizon, its height on the screen) has the gradient rise from
// it, so the haze the far ground fades into meets a sky of its own colour.
const char* const kSkyFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform vec4 _Color1; // top of the screen
uniform vec4 _Color2; // bottom of the screen, or the horizon
uniform float _Horizon;
void main() {
    float h = min(_Horizon, 0.999);
    vec4 c = mix(_Color2, _Color1, clamp((v_Uv.y - h) / (1.0 - h), 0.0, 1.0));
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    o_Color = vec4(c.rgb + (noise - 0.5) / 255.0, 1.0);
}
)";

// The picture covers the viewport (cropped, never stretched); u_CoverScale says how much of
// the picture's width and height shows. A view that sees the horizon (_Horizon, its height on
// the screen) has the far land stand on it instead, flattened by distance into the band of
// sky above it and half lost in the haze the near land fades into (_FogColor).
const char* const kBackgroundFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _FogColor;
uniform vec2 u_CoverScale;
uniform float _Horizon;
void main() {
    vec2 uv = (v_Uv - 0.5) * u_CoverScale + 0.5;
    float haze = 0.0;
    if (_Horizon > 0.0) {
        float h = min(_Horizon, 0.999);
        if (v_Uv.y < h)
            discard;
        uv = vec2(v_Uv.x, (v_Uv.y - h) / (1.0 - h));
        haze = 0.55;
    }
    vec4 c = texture(_MainTex, uv) * _Color;
    o_Color = vec4(mix(c.rgb, _FogColor.rgb, haze), c.a);
}
)";

PropertySet Defaults(std::initializer_list<std::pair<const char*, PropertyValue>> values) {
    PropertySet p;
    for (const auto& [name, value] : values)
        p.Set(name, value);
    return p;
}

} // namespace

ShaderSource Lit() {
    return {kMeshVertex, std::string(kLitDeclarations) + kLitMain,
            Defaults({{"_CameraPos", Vec4(0, 0, 0, 1)},
                      {"_Color", Vec4(1)},
                      {"_EmissionAmount", 0.0f},
                      {"_EmissionColor", Vec4(1)},
                      {"_FogColor", Vec4(1)},
                      {"_FogRange", Vec4(0)},
                      {"_LightIntensity", 1.0f},
                      {"_Opacity", 1.0f},
                      {"_NightGlow", 0.0f},
                      {"_NightShade", 1.0f},
                      {"_Snow", 0.0f},
                      {"_WeatherCover", 0.0f},
                      {"_Wetness", 0.0f},
                      {"_WindowGlow", 0.0f},
                      {"_WindowLight", Vec4(0)},
                      {"_WindowsLit", 0.0f}})};
}

ShaderSource LitSurface(const std::string& surface, const PropertySet& defaults) {
    ShaderSource source = Lit();
    source.fragment =
        std::string(kLitDeclarations) + "#define SM_SURFACE\n" + surface + "\n" + kLitMain;
    for (const auto& [name, value] : defaults.All())
        source.defaults.Set(name, value);
    return source;
}

ShaderSource Unlit() {
    return {kMeshVertex, kUnlitFragment, Defaults({{"_Color", Vec4(1)}, {"_Opacity", 1.0f}})};
}

ShaderSource Particle() {
    return {kParticleVertex, kParticleFragment,
            Defaults({{"_Color", Vec4(1)},
                      {"_Hardness", 0.2f},
                      {"_LightIntensity", 1.0f},
                      {"_Lumps", 0.0f},
                      {"_NightOnly", 0.0f},
                      {"_SceneLit", 0.0f}})};
}

ShaderSource Sky() {
    return {kFullscreenVertex, kSkyFragment,
            Defaults({{"_Color1", Vec4(0.36f, 0.58f, 0.86f, 1)},
                      {"_Color2", Vec4(0.86f, 0.9f, 0.94f, 1)},
                      {"_Horizon", 0.0f}})};
}

ShaderSource Background() {
    return {kFullscreenVertex, kBackgroundFragment,
            Defaults({{"_Color", Vec4(1)}, {"_FogColor", Vec4(1)}, {"_Horizon", 0.0f}})};
}

const char* const kDepthFragment = R"(
void main() {}
)";

// Bright parts (soft knee above the threshold), averaged over 4x4 source texels: the
// first bloom level is a quarter of the scene's size.
const char* const kBloomPrefilterFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform sampler2D u_Source;
uniform vec2 u_Texel;
uniform float u_Threshold;
vec3 Box(vec2 uv) {
    vec3 c = texture(u_Source, uv + u_Texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_Source, uv + u_Texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_Source, uv + u_Texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_Source, uv + u_Texel * vec2(1.0, 1.0)).rgb;
    return c * 0.25;
}
void main() {
    vec3 c = Box(v_Uv);
    float brightness = max(c.r, max(c.g, c.b));
    float knee = u_Threshold * 0.25;
    float soft = clamp(brightness - u_Threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float contribution = max(soft, brightness - u_Threshold) / max(brightness, 1e-5);
    o_Color = vec4(c * contribution, 1.0);
}
)";

const char* const kBloomDownFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform sampler2D u_Source;
uniform vec2 u_Texel;
void main() {
    vec3 c = texture(u_Source, v_Uv + u_Texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_Source, v_Uv + u_Texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_Source, v_Uv + u_Texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_Source, v_Uv + u_Texel * vec2(1.0, 1.0)).rgb;
    o_Color = vec4(c * 0.25, 1.0);
}
)";

// 3x3 tent from the smaller level (taps 1.5 texels apart, for a wider glow from few levels),
// mixed into the larger one by the blend state.
const char* const kBloomUpFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform sampler2D u_Source;
uniform vec2 u_Texel;
void main() {
    vec2 d = u_Texel * 1.5;
    vec3 c = texture(u_Source, v_Uv).rgb * 4.0;
    c += texture(u_Source, v_Uv + vec2(-d.x, 0.0)).rgb * 2.0;
    c += texture(u_Source, v_Uv + vec2(d.x, 0.0)).rgb * 2.0;
    c += texture(u_Source, v_Uv + vec2(0.0, -d.y)).rgb * 2.0;
    c += texture(u_Source, v_Uv + vec2(0.0, d.y)).rgb * 2.0;
    c += texture(u_Source, v_Uv + vec2(-d.x, -d.y)).rgb;
    c += texture(u_Source, v_Uv + vec2(d.x, -d.y)).rgb;
    c += texture(u_Source, v_Uv + vec2(-d.x, d.y)).rgb;
    c += texture(u_Source, v_Uv + vec2(d.x, d.y)).rgb;
    o_Color = vec4(c / 16.0, 1.0);
}
)";

// Scene (any resolution) -> target: bloom, exposure, tone mapping, grading, dither.
// The tone curve is the identity below the knee and rolls off smoothly to 1 above it, so
// authored colours keep their values and only highlights (explosions, flashes) compress.
const char* const kCompositeFragment = R"(
in vec2 v_Uv;
layout(location = 0) out vec4 o_Color;
uniform sampler2D u_Scene;
uniform sampler2D u_Bloom;
uniform float u_BloomIntensity;
uniform float u_Exposure;
uniform float u_Tonemap;
uniform float u_ToneKnee;
uniform float u_Saturation;
uniform float u_Contrast;
uniform vec3 u_Tint;
uniform float u_Dither;
vec3 ToneMap(vec3 c) {
    float k = u_ToneKnee;
    vec3 over = max(c - k, 0.0);
    vec3 rolled = k + (1.0 - k) * (1.0 - exp(-over / (1.0 - k)));
    return mix(c, rolled, step(k, c));
}
void main() {
    vec3 c = texture(u_Scene, v_Uv).rgb;
    c += texture(u_Bloom, v_Uv).rgb * u_BloomIntensity;
    c *= u_Exposure;
    if (u_Tonemap > 0.5)
        c = ToneMap(max(c, 0.0));
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, u_Saturation);
    c = (c - 0.5) * u_Contrast + 0.5;
    c *= u_Tint;
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    o_Color = vec4(c + (noise - 0.5) * u_Dither, 1.0);
}
)";

} // namespace sm::shaders
