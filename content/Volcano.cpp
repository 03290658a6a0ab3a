#include "content/Volcano.h"

#include "engine/render/RenderService.h"

#include <cmath>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

namespace sm {

namespace {

struct ProfilePoint {
    float r, y;
};

// Foot to crater floor. The flanks are concave, steepest under the rim.
std::vector<ProfilePoint> Profile(const VolcanoConeSpec& s) {
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= s.rings; ++i) {
        const float t = float(i) / float(s.rings);
        p.push_back({s.crater + (s.radius - s.crater) * std::pow(1 - t, 1.7f), s.height * t});
    }
    p.push_back({s.crater * 0.85f, s.height + s.depth * 0.12f}); // the lip
    p.push_back({s.crater * 0.6f, s.height - s.depth * 0.6f});
    p.push_back({s.crater * 0.3f, s.height - s.depth});
    p.push_back({0, s.height - s.depth});
    return p;
}

// Distance along the profile from the rim (point `rim`), negative towards the foot.
std::vector<float> FromRim(const std::vector<ProfilePoint>& p, size_t rim) {
    std::vector<float> d(p.size(), 0);
    for (size_t i = rim; i-- > 0;)
        d[i] = d[i + 1] - std::hypot(p[i + 1].r - p[i].r, p[i + 1].y - p[i].y);
    for (size_t i = rim + 1; i < p.size(); ++i)
        d[i] = d[i - 1] + std::hypot(p[i].r - p[i - 1].r, p[i].y - p[i - 1].y);
    return d;
}

// Ridges and gullies round the cone, stronger low down where lava has piled up over time.
struct Bumps {
    explicit Bumps(uint32_t seed_) : seed(seed_) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> phase(0, 2 * math::kPi);
        for (float& p : phases)
            p = phase(random);
    }
    float At(float angle, float t) const {
        return 1 +
               (1 - t) * (0.05f * std::sin(3 * angle + phases[0]) +
                          0.03f * std::sin(7 * angle + phases[1])) +
               0.02f * std::sin(13 * angle + phases[2] + 4 * t);
    }
    /// From 0 to 1, the same for the same vertex of the grid.
    float Noise(size_t row, size_t column) const {
        uint32_t h = uint32_t(row) * 73856093u ^ uint32_t(column) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return float(h & 0xffffu) / 65535.0f;
    }
    float phases[3]{};
    uint32_t seed;
};

} // namespace

std::shared_ptr<Mesh> MakeVolcanoCone(const VolcanoConeSpec& s) {
    const std::vector<ProfilePoint> profile = Profile(s);
    const auto rim = size_t(s.rings);
    const std::vector<float> along = FromRim(profile, rim);
    const float toFlow = s.flowLength / -along.front();
    const Bumps bumps(s.seed);
    const size_t rows = profile.size(), columns = size_t(s.segments) + 1;
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    for (size_t i = 0; i < rows; ++i) {
        const float t = std::min(profile[i].y / s.height, 1.0f);
        const Color base = math::Lerp(s.color, s.topColor, t);
        for (size_t j = 0; j < columns; ++j) {
            // Rock of uneven shade; the seam's two copies of a vertex take one.
            const float shade = 0.88f + 0.24f * bumps.Noise(i, j % size_t(s.segments));
            const Color color(base.r * shade, base.g * shade, base.b * shade, base.a);
            const float u = float(j) / float(s.segments);
            const float angle = 2 * math::kPi * u;
            const float r = profile[i].r * (i <= rim ? bumps.At(angle, t) : 1);
            positions.push_back({r * std::cos(angle), profile[i].y, r * std::sin(angle)});
            uvs.push_back({u, along[i] * toFlow});
            colors.push_back(color);
        }
    }
    std::vector<uint32_t> indices;
    auto at = [&](size_t i, size_t j) { return uint32_t(i * columns + j); };
    for (size_t i = 0; i + 1 < rows; ++i)
        for (size_t j = 0; j < size_t(s.segments); ++j) {
            // Clockwise seen from above the surface (outside on the flanks, above in the
            // crater): towards growing angle is to the viewer's left going up the profile.
            const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    auto mesh = std::make_shared<Mesh>("VolcanoCone");
    mesh->SetPositions(positions);
    mesh->SetUvs(std::move(uvs));
    mesh->SetColors(std::move(colors));
    mesh->SetIndices(std::move(indices));
    mesh->RecalculateNormals();
    // The seam's two copies of each vertex share one normal, so no line shows where u wraps.
    std::vector<Vec3> normals = mesh->Normals();
    for (size_t i = 0; i < rows; ++i) {
        const Vec3 n = glm::normalize(normals[at(i, 0)] + normals[at(i, columns - 1)]);
        normals[at(i, 0)] = normals[at(i, columns - 1)] = n;
    }
    mesh->SetNormals(std::move(normals));
    return mesh;
}

ShaderSource LavaShader() {
    PropertySet defaults;
    defaults.SetVector("_FlowPos", Vec4(0));
    defaults.SetVector("_LavaColor", Vec4(2.4f, 0.55f, 0.1f, 1));
    return shaders::LitSurface(R"(
uniform vec4 _FlowPos;
uniform vec4 _LavaColor;
void Surface(inout vec4 albedo, inout vec3 emission) {
    float a = v_Uv.x * 6.2831853;
    float down = -v_Uv.y;
    // Six winding streams whose heads stop at different places on the way down.
    float wind = a * 6.0 + 0.8 * sin(a * 3.0) + 0.1 * down;
    float stream = smoothstep(0.45, 0.8, 0.5 + 0.5 * sin(wind) + 0.12 * sin(a * 11.0 + down));
    float reach = -_FlowPos.y * (0.72 + 0.28 * sin(a * 2.0 + 1.3));
    float head = 1.0 - smoothstep(reach - 0.9, reach, down);
    float crater = 1.0 - smoothstep(-0.1, 0.1, down);
    float lava = max(crater, stream * head);
    // Darker crust floats on the pool in the crater; the streams cool as they run down.
    float crust = 0.75 + 0.25 * sin(a * 9.0 + 4.0 * v_Uv.y) * sin(a * 5.0 - 6.0 * v_Uv.y);
    float heat = mix(0.4 + 0.6 * exp(-max(down, 0.0) * 0.12), crust, crater);
    albedo.rgb = mix(albedo.rgb, vec3(0.1, 0.04, 0.03), lava);
    emission += _LavaColor.rgb * (lava * heat);
}
)",
                               defaults);
}

void RegisterVolcanoShaders(RenderService& render) {
    render.RegisterShader("Lava", LavaShader());
}

} // namespace sm
