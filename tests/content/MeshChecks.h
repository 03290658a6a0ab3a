#pragma once
// Checks on meshes that hold whatever built them: closed surfaces, outward faces, UVs in
// atlas regions.

#include "content/CityAtlas.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace sm::test {

struct Triangle {
    uint32_t a, b, c;
};

inline std::vector<Triangle> Triangles(const Mesh& mesh, int subMesh) {
    const std::vector<uint32_t>& idx = mesh.Indices(subMesh);
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        out.push_back({idx[i], idx[i + 1], idx[i + 2]});
    return out;
}

inline std::vector<Triangle> AllTriangles(const Mesh& mesh) {
    std::vector<Triangle> out;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        std::vector<Triangle> t = Triangles(mesh, s);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

/// Front-face normal by the engine's convention: cross(b - a, c - a) points at the viewer.
inline Vec3 FaceNormal(const Mesh& mesh, const Triangle& t) {
    const auto& p = mesh.Positions();
    return glm::cross(p[t.b] - p[t.a], p[t.c] - p[t.a]);
}

/// Volume enclosed, positive when the faces look outwards.
inline double SignedVolume(const Mesh& mesh) {
    double v = 0;
    const auto& p = mesh.Positions();
    for (const Triangle& t : AllTriangles(mesh))
        v += double(glm::dot(p[t.a], glm::cross(p[t.b], p[t.c])));
    return v / 6.0;
}

/// Empty when every edge, with vertices welded by position, is used by exactly two
/// triangles running along it in opposite directions (a closed, consistently wound surface);
/// otherwise the first edge that is not.
inline std::string OpenEdge(const Mesh& mesh, float weld = 1e-4f) {
    const auto& p = mesh.Positions();
    std::vector<int> id(p.size(), -1);
    std::vector<Vec3> welded;
    for (size_t i = 0; i < p.size(); ++i) {
        for (size_t w = 0; w < welded.size() && id[i] < 0; ++w)
            if (glm::distance(welded[w], p[i]) < weld)
                id[i] = int(w);
        if (id[i] < 0) {
            id[i] = int(welded.size());
            welded.push_back(p[i]);
        }
    }
    std::map<std::pair<int, int>, int> directed;
    for (const Triangle& t : AllTriangles(mesh)) {
        const int v[3] = {id[t.a], id[t.b], id[t.c]};
        for (int k = 0; k < 3; ++k)
            ++directed[{v[k], v[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        int opposite = back == directed.end() ? 0 : back->second;
        if (count != 1 || opposite != 1) {
            const Vec3 &a = welded[size_t(edge.first)], &b = welded[size_t(edge.second)];
            return "edge (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " +
                   std::to_string(a.z) + ") - (" + std::to_string(b.x) + ", " +
                   std::to_string(b.y) + ", " + std::to_string(b.z) + ") used " +
                   std::to_string(count) + " times this way, " + std::to_string(opposite) +
                   " the other";
        }
    }
    return {};
}

/// The atlas region holding uv, or nullptr.
inline const AtlasRegion* RegionOf(Vec2 uv) {
    for (const AtlasRegion& r : AtlasRegions())
        if (r.Contains(uv))
            return &r;
    return nullptr;
}

/// Every triangle's stored normals agree with its winding (slivers too thin to have a
/// direction are let be).
inline void ExpectWindingMatchesNormals(const Mesh& mesh) {
    for (const Triangle& t : AllTriangles(mesh)) {
        Vec3 n = FaceNormal(mesh, t);
        if (glm::length(n) < 1e-6f)
            continue;
        for (uint32_t v : {t.a, t.b, t.c})
            ASSERT_GT(glm::dot(n, mesh.Normals()[v]), 0)
                << mesh.Name() << ": triangle at " << mesh.Positions()[t.a].x << ", "
                << mesh.Positions()[t.a].y << ", " << mesh.Positions()[t.a].z;
    }
}

} // namespace sm::test
