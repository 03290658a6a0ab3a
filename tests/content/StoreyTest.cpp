// Intact storeys and roofs: valid low-poly meshes on the atlas, in the frame the lead stacks
// them in, with a look of their own per style.

#include "MeshChecks.h"

#include "content/Facade.h"
#include "content/Fracture.h"
#include "content/Storeys.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>

namespace sm::test {
namespace {

/// Triangles of `mesh` lying on one of the storey box's four walls and facing out of it.
std::vector<Triangle> WallTriangles(const Mesh& mesh, const Vec3& size) {
    std::vector<Triangle> out;
    const auto& p = mesh.Positions();
    // The storey box is centred on x and z, so its walls lie at plus and minus half the size: a 6
    // x 3 x 5 storey has them at x = ±3 and z = ±2.5.
    Vec3 h = size * 0.5f;
    for (const Triangle& t : AllTriangles(mesh)) {
        // A sliver of zero area normalizes to NaN, which fails both comparisons below; its side
        // stays 0 and it is left out.
        Vec3 n = glm::normalize(FaceNormal(mesh, t));
        for (int axis : {0, 2}) {
            float side = n[axis] > 0.99f ? 1.0f : (n[axis] < -0.99f ? -1.0f : 0.0f);
            // Facing the right way isn't enough: the front of a balcony or a sill faces out too,
            // but stands before the wall's plane, so all three corners are tested against that
            // plane.
            auto on = [&](uint32_t v) { return std::abs(p[v][axis] - side * h[axis]) < 1e-4f; };
            if (side != 0 && on(t.a) && on(t.b) && on(t.c))
                out.push_back(t);
        }
    }
    return out;
}

// Every style in five sizes, among them a unit cube and a slab 12 wide but only 2 deep, so that
// rules about bays and relief are also tried where there is little room for them.
std::vector<StoreySpec> Specs() {
    std::vector<StoreySpec> specs;
    const Vec3 sizes[] = {{6, 3, 5}, {4, 3, 4}, {8, 3.5f, 7}, {1, 1, 1}, {12, 4, 2}};
    for (StoreyStyle style : AllStoreyStyles())
        for (const Vec3& size : sizes)
            specs.push_back({style, size, Color::White(), 3});
    return specs;
}

std::string Describe(const StoreySpec& s) {
    return std::string(StoreyStyleName(s.style)) + " " + std::to_string(s.size.x) + " x " +
           std::to_string(s.size.y) + " x " + std::to_string(s.size.z);
}

// The assertion leaves only this helper, so a mesh reports its first stray coordinate and the
// calling test goes on with its other checks.
void ExpectOnAtlas(const Mesh& mesh) {
    for (const Vec2& uv : mesh.Uvs())
        ASSERT_NE(RegionOf(uv), nullptr)
            << mesh.Name() << " samples outside every region at " << uv.x << ", " << uv.y;
}

TEST(Storey, EveryStyleMakesAValidLowPolyStoreyAndRoof) {
    for (const StoreySpec& spec : Specs()) {
        SCOPED_TRACE(Describe(spec));
        StoreyModel m = MakeStorey(spec);
        Vec3 h = spec.size * 0.5f;
        // Body and roof are held to the same rules; the null check comes first because everything
        // after it dereferences the mesh.
        for (const auto& mesh : {m.intact, m.roof}) {
            ASSERT_TRUE(mesh);
            EXPECT_EQ(mesh->Validate(), "");
            EXPECT_EQ(mesh->SubMeshCount(), 1);
            EXPECT_LE(mesh->VertexCount(), 600u) << mesh->Name();
            EXPECT_EQ(mesh->Normals().size(), mesh->VertexCount());
            EXPECT_EQ(mesh->Colors().size(), mesh->VertexCount());
            ExpectWindingMatchesNormals(*mesh);
            ExpectOnAtlas(*mesh);
        }
        EXPECT_EQ(m.height, spec.size.y);
        // The collider is the plain box without relief, standing on the origin: for a height of 3
        // its centre is at y = 1.5 and it spans 0 to 3, so storeys stacked by their height touch
        // without overlapping.
        EXPECT_EQ(m.colliderCenter, Vec3(0, h.y, 0));
        EXPECT_EQ(m.colliderSize, spec.size);

        // Origin at the bottom centre; relief stands out a little.
        const Bounds& b = m.intact->GetBounds();
        EXPECT_NEAR(b.Min().y, 0, 1e-4f);
        EXPECT_NEAR(b.Max().y, spec.size.y, 1e-4f);
        // Across the walls the mesh must reach the box and may pass it by at most 0.8: a storey 6
        // wide has its lowest x between -3.8 and -3.
        for (int axis : {0, 2}) {
            EXPECT_LE(b.Min()[axis], -h[axis] + 1e-4f);
            EXPECT_GE(b.Min()[axis], -h[axis] - 0.8f);
            EXPECT_GE(b.Max()[axis], h[axis] - 1e-4f);
            EXPECT_LE(b.Max()[axis], h[axis] + 0.8f);
        }
        // Every wall is covered, facing out.
        float wallArea = 0;
        // A face normal is as long as twice its triangle's area, hence the half. The sum must
        // equal the perimeter times the height, 2 * (6 + 5) * 3 = 66 for a 6 x 3 x 5 storey; a gap
        // or a panel facing inwards makes it too small, an overlap too large.
        for (const Triangle& t : WallTriangles(*m.intact, spec.size))
            wallArea += 0.5f * glm::length(FaceNormal(*m.intact, t));
        EXPECT_NEAR(wallArea, 2 * (spec.size.x + spec.size.z) * spec.size.y, 1e-3f);

        const Bounds& r = m.roof->GetBounds();
        EXPECT_NEAR(r.Min().y, 0, 1e-4f);
        EXPECT_NEAR(r.center.x, 0, 0.5f);
        EXPECT_LE(r.extents.x, h.x + 1e-4f) << "the roof stands inside the storey's cornice";
        EXPECT_LE(r.extents.z, h.z + 1e-4f);
        // Bounds takes half extents while the collider is given as a full size, so the size is
        // halved here.
        Bounds roofBox{m.roofColliderCenter, m.roofColliderSize * 0.5f};
        EXPECT_NEAR(roofBox.Min().y, 0, 1e-4f);
        EXPECT_LE(roofBox.Max().y, r.Max().y + 1e-4f);
        // The roof's collider covers the storey's whole footprint even though the visible roof may
        // be narrower, so its edge is as wide as the storey below.
        EXPECT_EQ(m.roofColliderSize.x, spec.size.x);
        EXPECT_EQ(m.roofColliderSize.z, spec.size.z);
    }
}

// Regions are told apart by address, which works because RegionOf returns pointers to the entries
// of AtlasRegions rather than copies. One set per style shows that its walls keep to one region,
// and the set across styles shows that no two share it.
TEST(Storey, EachStyleShowsAFacadeOfItsOwn) {
    std::set<const AtlasRegion*> seen;
    for (StoreyStyle style : AllStoreyStyles()) {
        SCOPED_TRACE(std::string(StoreyStyleName(style)));
        StoreySpec spec{style, {6, 3, 5}, Color::White(), 1};
        auto mesh = MakeStoreyBody(spec).mesh;
        std::set<const AtlasRegion*> regions;
        for (const Triangle& t : WallTriangles(*mesh, spec.size))
            for (uint32_t v : {t.a, t.b, t.c})
                regions.insert(RegionOf(mesh->Uvs()[v]));
        // This must hold before the first element is read below; an empty set has none.
        ASSERT_EQ(regions.size(), 1u) << "walls show one region";
        EXPECT_TRUE(seen.insert(*regions.begin()).second) << "shared with another style";
    }
}

TEST(Storey, TintColoursTheWallsAndTheirFootIsDarker) {
    const Color tint{1.0f, 0.5f, 0.25f};
    for (StoreyStyle style : AllStoreyStyles()) {
        SCOPED_TRACE(std::string(StoreyStyleName(style)));
        StoreySpec spec{style, {6, 3, 5}, tint, 1};
        auto mesh = MakeStoreyBody(spec).mesh;
        // Both start at the value that fails the checks below, so a wall with no vertices at its
        // foot or its top can't pass unnoticed.
        float foot = 1, top = 0;
        for (const Triangle& t : WallTriangles(*mesh, spec.size))
            for (uint32_t v : {t.a, t.b, t.c}) {
                const Color& c = mesh->Colors()[v];
                EXPECT_NEAR(c.g / c.r, 0.5f, 1e-4f);
                EXPECT_NEAR(c.b / c.r, 0.25f, 1e-4f);
                float y = mesh->Positions()[v].y;
                if (y < 1e-4f)
                    foot = std::min(foot, c.r);
                if (y > spec.size.y - 1e-4f)
                    top = std::max(top, c.r);
            }
        EXPECT_FLOAT_EQ(top, 1.0f);
        EXPECT_LT(foot, 0.9f) << "darker near the ground";
        EXPECT_GT(foot, 0.5f) << "but not black";
    }
}

TEST(Storey, StylesGoByTheirLevelDataNames) {
    std::string list = StoreyStyleList();
    for (StoreyStyle style : AllStoreyStyles()) {
        std::string_view name = StoreyStyleName(style);
        EXPECT_EQ(ParseStoreyStyle(name), style);
        EXPECT_NE(list.find(name), std::string::npos);
    }
    // Parsing is exact: neither the enumerator's spelling nor a space in the name is accepted, and
    // an unknown name gives nullopt instead of a default style.
    for (const char* bad : {"", "GlassOffice", "glass office", "tower"})
        EXPECT_EQ(ParseStoreyStyle(bad), std::nullopt) << bad;
}

TEST(Storey, RefusesSizesOutsideItsBoundsNamingTheSide) {
    struct Case {
        Vec3 size;
        const char* side;
    };
    const float nan = std::nanf("");
    // Each case breaks one side only, so the message can be matched to it. NaN needs its own case
    // because it compares false with every bound: a check that asks whether the size is too small
    // or too large would let it pass.
    const Case cases[] = {{{0.5f, 3, 5}, "width"}, {{41, 3, 5}, "width"},  {{nan, 3, 5}, "width"},
                          {{6, 0, 5}, "height"},   {{6, 13, 5}, "height"}, {{6, 3, -1}, "depth"},
                          {{6, 3, 1e9f}, "depth"}};
    // Body, roof and pieces are built by separate calls, and each has to refuse a bad size itself,
    // so all seven sizes go through all three.
    const std::pair<const char*, std::function<void(const StoreySpec&)>> makers[] = {
        {"storey", [](const StoreySpec& s) { MakeStoreyBody(s); }},
        {"roof", [](const StoreySpec& s) { MakeRoof(s); }},
        {"pieces", [](const StoreySpec& s) { FractureStorey(s, 30, 1); }}};
    for (const Case& c : cases)
        for (const auto& [what, make] : makers) {
            SCOPED_TRACE(std::string(what) + " " + c.side);
            StoreySpec spec{StoreyStyle::ConcreteBlock, c.size, Color::White(), 1};
            try {
                make(spec);
                // Reached only when nothing was thrown. An exception of another type isn't caught
                // here and fails the test through the framework.
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.side), std::string::npos) << e.what();
            }
        }
}

TEST(Storey, TheSeedPlacesTheDetailsRepeatably) {
    auto positions = [](uint32_t seed) {
        StoreySpec spec{StoreyStyle::BrickApartment, {8, 3, 6}, Color::White(), seed};
        return std::pair{MakeStoreyBody(spec).mesh->Positions(), MakeRoof(spec).mesh->Positions()};
    };
    // Compared exactly, without a tolerance: the same seed has to give the same vertices in the
    // same order, for the body and the roof.
    EXPECT_EQ(positions(4), positions(4));
    std::vector<std::vector<Vec3>> looks;
    // Two seeds may happen on the same arrangement, so six seeds need to give only three different
    // bodies. The search is linear because Vec3 has no ordering for a set.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::vector<Vec3> look = positions(seed).first;
        if (std::find(looks.begin(), looks.end(), look) == looks.end())
            looks.push_back(look);
    }
    EXPECT_GT(looks.size(), 2u) << "balconies move with the seed";
}

// The night light picks a window by the point its wall quad ends on (each triangle's last
// vertex): both shade rows of a bay must end on the same point, or a window would light in
// halves; only the intact walls may light, never a piece.
TEST(Storey, EachBayOfAWallEndsItsTrianglesOnOnePointAndOnlyIntactWallsLight) {
    for (const StoreySpec& spec : Specs()) {
        SCOPED_TRACE(Describe(spec));
        FacadeMap map(spec);
        auto mesh = MakeStoreyBody(spec).mesh;
        const auto& p = mesh->Positions();
        const auto& c = mesh->Colors();
        std::set<std::tuple<int, int>> bays;
        size_t lighting = 0;
        for (const Triangle& t : AllTriangles(*mesh)) {
            // A vertex alpha below one half marks a surface that may light. The three corners must
            // agree, or the interpolated alpha would cross the threshold inside the triangle.
            bool lights = c[t.a].a < 0.5f;
            ASSERT_EQ(c[t.b].a < 0.5f, lights);
            ASSERT_EQ(c[t.c].a < 0.5f, lights);
            if (!lights)
                continue;
            ++lighting;
            std::optional<Wall> wall = FacadeMap::WallFacing(FaceNormal(*mesh, t));
            ASSERT_TRUE(wall.has_value()) << "only walls light";
            const Vec3& end = p[t.c];
            // The two shade rows meet at this height, which is why a corner here can be shared by
            // the triangles above and below it.
            EXPECT_NEAR(end.y, map.ShadeHeight(), 1e-5f);
            // Distance along the wall counted in bays, so a bay's edge gives a whole number: with
            // bays 2 wide, a point 4 along is at 2.
            float along = map.Along(*wall, end) / map.BayWidth(*wall);
            EXPECT_NEAR(along, std::round(along), 1e-4f) << "on a bay's left edge";
            // Rounded rather than truncated, since 1.99997 has to count as bay 2. The four
            // triangles of a bay fall together into one entry of the set.
            bays.insert({int(*wall), int(std::lround(along))});
        }
        size_t expected = 0;
        for (Wall w : {Wall::Front, Wall::Right, Wall::Back, Wall::Left})
            expected += size_t(map.Bays(w));
        EXPECT_EQ(bays.size(), expected) << "every bay of every wall";
        // The set can't show a missing or doubled triangle, as one is enough to enter a bay; the
        // total can. Ten bays need exactly 40.
        EXPECT_EQ(lighting, expected * 4) << "two rows of two triangles a bay";
        for (const Fragment& f : FractureStorey(spec, 20, 5))
            for (const Color& k : f.mesh->Colors())
                ASSERT_GE(k.a, 0.5f) << "a piece never lights";
    }
}

} // namespace
} // namespace sm::test
