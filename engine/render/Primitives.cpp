#include "engine/render/Primitives.h"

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

} // namespace sm
