/*
 * Merges meshes in two passes: the first finds which attributes occur in the entries, the second
 * appends transformed vertices and shifted indices to shared arrays. An attribute that no entry
 * has stays empty in the result, while one that some entry has is filled for every vertex, keeping
 * the list lengths equal.
 */
#include "engine/render/MeshCombine.h"

namespace sm {

namespace {

struct Present {
    bool normals = false, uvs = false, colors = false;
};

Present AttributesOf(std::span<const CombineEntry> entries) {
    Present p;
    for (const CombineEntry& e : entries) {
        if (!e.mesh)
            continue;
        p.normals |= !e.mesh->Normals().empty();
        p.uvs |= !e.mesh->Uvs().empty();
        p.colors |= !e.mesh->Colors().empty();
    }
    return p;
}

void AppendIndices(const std::vector<uint32_t>& src, uint32_t base, bool flip,
                   std::vector<uint32_t>& out) {
    for (size_t i = 0; i + 2 < src.size(); i += 3) {
        out.push_back(base + src[i]);
        // Swapping the last two corners reverses the winding: with base 10, (0, 1, 2) becomes (10,
        // 12, 11).
        out.push_back(base + src[flip ? i + 2 : i + 1]);
        out.push_back(base + src[flip ? i + 1 : i + 2]);
    }
}

} // namespace

std::shared_ptr<Mesh> CombineMeshes(std::span<const CombineEntry> entries, std::string name) {
    Present present = AttributesOf(entries);
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    for (const CombineEntry& e : entries) {
        if (!e.mesh)
            continue;
        const Mesh& m = *e.mesh;
        // Taken before this entry's vertices are appended: after a first mesh of 24 vertices,
        // index 3 of the second becomes 27.
        auto base = uint32_t(positions.size());
        // The inverse transpose keeps normals perpendicular to their surfaces under non-uniform
        // scale, where the plain matrix would tilt them.
        Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(e.world)));
        // Copies all vertices even when one sub-mesh is chosen, so its indices need only the base
        // added. Non-empty attribute lists must match the vertex count, as they are read by vertex
        // index.
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            positions.push_back(math::TransformPoint(e.world, m.Positions()[i]));
            if (present.normals) {
                Vec3 n = m.Normals().empty() ? math::Up() : m.Normals()[i];
                normals.push_back(math::Normalized(normalMatrix * n));
            }
            if (present.uvs)
                uvs.push_back(m.Uvs().empty() ? Vec2(0) : m.Uvs()[i]);
            if (present.colors)
                colors.push_back(m.Colors().empty() ? Color::White() : m.Colors()[i]);
        }
        bool flip = glm::determinant(Mat3(e.world)) < 0;
        for (int s = 0; s < m.SubMeshCount(); ++s)
            if (e.subMesh < 0 || e.subMesh == s)
                AppendIndices(m.Indices(s), base, flip, indices);
    }
    auto out = std::make_shared<Mesh>(std::move(name));
    out->SetPositions(std::move(positions));
    out->SetNormals(std::move(normals));
    out->SetUvs(std::move(uvs));
    out->SetColors(std::move(colors));
    out->SetIndices(std::move(indices));
    return out;
}

} // namespace sm
