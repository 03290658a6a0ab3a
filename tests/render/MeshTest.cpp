/*
 * Checks the mesh container, the box and quad builders and the merging of several meshes into one,
 * without drawing anything. Meshes come from a builder or are filled in by hand, are changed
 * through their setters, and are read back through their bounds, version and index format and
 * through Validate, which returns an empty string when it finds nothing wrong. The combining tests
 * pass entries of mesh, matrix and optional sub-mesh, and compare the result with values worked
 * out here. Triangles are wound clockwise seen from the front, and the signs expected of normals
 * rest on that.
 */
#include "engine/render/Mesh.h"
#include "engine/render/MeshCombine.h"
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

// Lays the points out in rows of 300, so vertex 301 lands at (1, 1, 0). It needs at least one
// vertex, as `vertices - 1` would wrap round at zero.
std::shared_ptr<Mesh> Grid(size_t vertices) {
    auto mesh = std::make_shared<Mesh>("grid");
    std::vector<Vec3> positions(vertices);
    for (size_t i = 0; i < vertices; ++i)
        positions[i] = Vec3(float(i % 300), float(i / 300), 0);
    mesh->SetPositions(std::move(positions));
    // The triangle uses the last vertex, so the highest index really is vertices - 1.
    mesh->SetIndices({0, 1, uint32_t(vertices - 1)});
    return mesh;
}

TEST(Mesh, IndexWidthFollowsVertexCountUnlessChosen) {
    struct Case {
        size_t vertices;
        IndexFormat requested;
        IndexFormat resolved;
        bool valid;
    };
    // What counts is the highest index: 65536 vertices end at index 65535, which still fits 16
    // bits, and one vertex more needs 32. In the last row the chosen 16 bits are kept although too
    // narrow, and Validate has to report it.
    const Case cases[] = {
        {3, IndexFormat::Auto, IndexFormat::UInt16, true},
        {65536, IndexFormat::Auto, IndexFormat::UInt16, true},
        {65537, IndexFormat::Auto, IndexFormat::UInt32, true},
        {3, IndexFormat::UInt32, IndexFormat::UInt32, true},
        {65537, IndexFormat::UInt16, IndexFormat::UInt16, false},
    };
    for (const Case& c : cases) {
        auto mesh = Grid(c.vertices);
        mesh->SetIndexFormat(c.requested);
        EXPECT_EQ(mesh->ResolvedIndexFormat(), c.resolved) << c.vertices;
        EXPECT_EQ(mesh->Validate().empty(), c.valid) << c.vertices << ": " << mesh->Validate();
    }
}

TEST(Mesh, ValidateNamesTheFirstProblem) {
    struct Case {
        const char* expected;
        void (*spoil)(Mesh&);
    };
    const Case cases[] = {
        {"2 normals for 4 positions",
         [](Mesh& m) {
             m.SetNormals({Vec3(0), Vec3(0)});
         }},
        {"1 uvs for 4 positions", [](Mesh& m) { m.SetUvs({Vec2(0)}); }},
        {"uses vertex 4 of 4",
         [](Mesh& m) {
             m.SetIndices({0, 1, 4});
         }},
        {"not a multiple of 3",
         [](Mesh& m) {
             m.SetIndices({0, 1});
         }},
        {"non-finite position",
         [](Mesh& m) {
             // Still four positions, so the other counts match and the NaN is the one thing wrong.
             m.SetPositions({Vec3(0), Vec3(1), Vec3(2), Vec3(std::nanf(""))});
         }},
    };
    for (const Case& c : cases) {
        auto mesh = MakeQuad();
        EXPECT_EQ(mesh->Validate(), "");
        c.spoil(*mesh);
        EXPECT_NE(mesh->Validate().find(c.expected), std::string::npos) << mesh->Validate();
    }
    Mesh mesh;
    // A new mesh has no sub-mesh 1 until SetSubMeshCount makes one. Both setters throw at once
    // instead of leaving the problem to Validate.
    EXPECT_THROW(mesh.SetIndices({0, 1, 2}, 1), std::out_of_range);
    EXPECT_THROW(mesh.SetSubMeshCount(0), std::invalid_argument);
}

TEST(Mesh, ChangesMoveTheVersionAndBoundsFollowPositions) {
    Mesh mesh;
    uint64_t v = mesh.Version();
    mesh.SetPositions({{-1, 2, 3}, {4, -5, 6}});
    EXPECT_GT(mesh.Version(), v);
    // Taken axis by axis: y runs from -5 to 2, so neither corner is one of the two points.
    EXPECT_EQ(mesh.GetBounds().Min(), Vec3(-1, -5, 3));
    EXPECT_EQ(mesh.GetBounds().Max(), Vec3(4, 2, 6));
    v = mesh.Version();
    mesh.SetColors({Color::White(), Color::Black()});
    EXPECT_GT(mesh.Version(), v);
}

TEST(Mesh, RecalculatedNormalsFaceOutOfAClockwiseBox) {
    auto box = MakeBox(Vec3(2));
    // A copy, since RecalculateNormals replaces what Normals() shows.
    std::vector<Vec3> built = box->Normals();
    box->RecalculateNormals();
    ASSERT_EQ(box->Normals().size(), built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_NEAR(glm::dot(box->Normals()[i], built[i]), 1, 1e-5f) << i;
        // Outward: same side as the vertex is from the centre.
        EXPECT_GT(glm::dot(built[i], box->Positions()[i]), 0) << i;
    }
}

TEST(CombineMeshes, KeepsWorldPositionsNormalsAndFacing) {
    auto box = MakeBox(Vec3(1), {0.5f, 0.2f, 0.1f});
    auto bare = std::make_shared<Mesh>("bare"); // no normals, uvs or colours
    bare->SetPositions({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    bare->SetIndices({0, 1, 2});
    Mat4 turned = math::TRS({10, 0, 0}, math::Euler(0, 90, 0), Vec3(2));
    Mat4 mirrored = math::TRS({0, 5, 0}, math::Identity(), Vec3(-1, 1, 1));
    // The null entry must be passed over, so that the bare mesh's vertices follow straight after
    // the box's.
    std::vector<CombineEntry> entries{{box, turned}, {nullptr, Mat4(1)}, {bare, mirrored}};
    auto combined = CombineMeshes(entries);

    ASSERT_EQ(combined->SubMeshCount(), 1);
    ASSERT_EQ(combined->VertexCount(), box->VertexCount() + 3);
    EXPECT_EQ(combined->ResolvedIndexFormat(), IndexFormat::UInt16);
    EXPECT_EQ(combined->Validate(), "");
    for (size_t i = 0; i < box->VertexCount(); ++i) {
        Vec3 expected = math::TransformPoint(turned, box->Positions()[i]);
        EXPECT_NEAR(glm::distance(combined->Positions()[i], expected), 0, 1e-4f);
        // Turning the normal like a direction is right only because the scale is the same on all
        // axes.
        Vec3 normal = glm::normalize(math::TransformVector(turned, box->Normals()[i]));
        EXPECT_NEAR(glm::dot(combined->Normals()[i], normal), 1, 1e-4f);
        EXPECT_EQ(combined->Colors()[i], box->Colors()[i]);
    }
    size_t b = box->VertexCount();
    // (1, 0, 0) has its x mirrored and is then lifted by 5.
    EXPECT_EQ(combined->Positions()[b + 2], Vec3(-1, 5, 0));
    EXPECT_EQ(combined->Colors()[b], Color::White()); // filled in for the bare mesh
    EXPECT_EQ(combined->Normals()[b], math::Up());
    // The mirrored triangle is rewound so that it still faces the same way.
    const auto& idx = combined->Indices();
    auto at = [&](size_t k) { return combined->Positions()[idx[k]]; };
    size_t t = idx.size() - 3;
    // The bare triangle gives a cross product with z = -1. Mirrored in x without swapping two
    // indices it would come out as +1.
    Vec3 normal = glm::cross(at(t + 1) - at(t), at(t + 2) - at(t));
    EXPECT_LT(normal.z, 0); // the original faces -z (clockwise seen from an identity camera)
    // The box is 1 wide, doubled by the scale and centred on x = 10.
    EXPECT_EQ(combined->GetBounds().Max().x, 11);
}

TEST(CombineMeshes, TakesOneSubMeshWhenAsked) {
    auto two = MakeQuad();
    two->SetSubMeshCount(2);
    two->SetIndices({0, 2, 1}, 1);
    std::vector<CombineEntry> entries{{two, Mat4(1), 1}};
    EXPECT_EQ(CombineMeshes(entries)->Indices(), (std::vector<uint32_t>{0, 2, 1}));
    // -1 takes every sub-mesh: the quad's two triangles and the one added.
    entries[0].subMesh = -1;
    EXPECT_EQ(CombineMeshes(entries)->TriangleCount(), 3u);
}

} // namespace
} // namespace sm
