#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {

// Appends one face: a quad around `center` spanned by `u` and `v` (half sizes), facing
// `normal`, wound clockwise as seen from the side the normal points to.
void AddFace(const Vec3& center, const Vec3& u, const Vec3& v, std::vector<Vec3>& positions,
             std::vector<Vec3>& normals, std::vector<Vec2>& uvs, std::vector<uint32_t>& indices) {
    Vec3 normal = glm::normalize(glm::cross(v, u));
    auto base = uint32_t(positions.size());
    const Vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const Vec2& c : corners) {
        positions.push_back(center + u * c.x + v * c.y);
        normals.push_back(normal);
        uvs.push_back(c * 0.5f + 0.5f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(base + i);
}

std::shared_ptr<Mesh> Finish(std::string name, std::vector<Vec3> positions,
                             std::vector<Vec3> normals, std::vector<Vec2> uvs,
                             std::vector<uint32_t> indices, const Color& color) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    std::vector<Color> colors(positions.size(), color);
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetColors(std::move(colors));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

// The shapes below are convex around the origin: a triangle faces outwards when its
// clockwise normal, cross(b - a, c - a), points away from the origin. Triangles are added
// in any order of their corners and turned round where needed.
void AddOutward(const std::vector<Vec3>& positions, uint32_t a, uint32_t b, uint32_t c,
                std::vector<uint32_t>& indices) {
    const Vec3 &pa = positions[a], &pb = positions[b], &pc = positions[c];
    Vec3 normal = glm::cross(pb - pa, pc - pa);
    if (glm::dot(normal, pa + pb + pc) < 0)
        std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// Two triangles of the quad a b c d (corners in order around it).
void AddOutwardQuad(const std::vector<Vec3>& positions, uint32_t a, uint32_t b, uint32_t c,
                    uint32_t d, std::vector<uint32_t>& indices) {
    AddOutward(positions, a, b, c, indices);
    AddOutward(positions, a, c, d, indices);
}

} // namespace

std::shared_ptr<Mesh> MakeBox(const Vec3& size, const Color& color) {
    Vec3 h = size * 0.5f;
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    // Each face: centre, u, v with cross(v, u) pointing outwards.
    AddFace(-z, x, y, positions, normals, uvs, indices);  // front (-z)
    AddFace(z, -x, y, positions, normals, uvs, indices);  // back (+z)
    AddFace(x, z, y, positions, normals, uvs, indices);   // right (+x)
    AddFace(-x, -z, y, positions, normals, uvs, indices); // left (-x)
    AddFace(y, x, z, positions, normals, uvs, indices);   // top (+y)
    AddFace(-y, x, -z, positions, normals, uvs, indices); // bottom (-y)
    return Finish("Box", std::move(positions), std::move(normals), std::move(uvs),
                  std::move(indices), color);
}

std::shared_ptr<Mesh> MakeQuad(const Vec2& size, const Color& color) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    AddFace(Vec3(0), Vec3(size.x * 0.5f, 0, 0), Vec3(0, size.y * 0.5f, 0), positions, normals, uvs,
            indices);
    return Finish("Quad", std::move(positions), std::move(normals), std::move(uvs),
                  std::move(indices), color);
}

std::shared_ptr<Mesh> MakeSphere(float radius, int segments, int rings, const Color& color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    // Rows from the north pole down; each row repeats its first vertex for the texture seam.
    for (int r = 0; r <= rings; ++r) {
        float polar = math::kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            float azimuth = 2.0f * math::kPi * float(s) / float(segments);
            Vec3 n(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                   std::sin(polar) * std::sin(azimuth));
            positions.push_back(n * radius);
            normals.push_back(n);
            uvs.push_back({float(s) / float(segments), 1.0f - float(r) / float(rings)});
        }
    }
    auto at = [&](int r, int s) { return uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Next to a pole a quad folds into one triangle: the half on the pole is empty.
            if (r > 0)
                AddOutward(positions, at(r, s), at(r, s + 1), at(r + 1, s + 1), indices);
            if (r + 1 < rings)
                AddOutward(positions, at(r, s), at(r + 1, s + 1), at(r + 1, s), indices);
        }
    return Finish("Sphere", std::move(positions), std::move(normals), std::move(uvs),
                  std::move(indices), color);
}

std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments, const Color& color) {
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    auto ring = [&](int s) {
        float a = 2.0f * math::kPi * float(s) / float(segments);
        return Vec2(std::cos(a), std::sin(a));
    };
    // Sides: a bottom and a top vertex per step, the seam repeated.
    for (int s = 0; s <= segments; ++s) {
        Vec2 d = ring(s);
        for (float y : {-h, h}) {
            positions.push_back({d.x * radius, y, d.y * radius});
            normals.push_back({d.x, 0, d.y});
            uvs.push_back({float(s) / float(segments), y < 0 ? 0.0f : 1.0f});
        }
    }
    for (int s = 0; s < segments; ++s) {
        auto b = uint32_t(2 * s);
        AddOutwardQuad(positions, b, b + 1, b + 3, b + 2, indices);
    }
    // Caps: a centre and a rim of their own, for the flat normal.
    for (float y : {-h, h}) {
        auto center = uint32_t(positions.size());
        Vec3 normal(0, y < 0 ? -1.0f : 1.0f, 0);
        positions.push_back({0, y, 0});
        normals.push_back(normal);
        uvs.push_back({0.5f, 0.5f});
        for (int s = 0; s < segments; ++s) {
            Vec2 d = ring(s);
            positions.push_back({d.x * radius, y, d.y * radius});
            normals.push_back(normal);
            uvs.push_back(d * 0.5f + 0.5f);
        }
        for (int s = 0; s < segments; ++s)
            AddOutward(positions, center, center + 1 + uint32_t(s),
                       center + 1 + uint32_t((s + 1) % segments), indices);
    }
    return Finish("Cylinder", std::move(positions), std::move(normals), std::move(uvs),
                  std::move(indices), color);
}

} // namespace sm
