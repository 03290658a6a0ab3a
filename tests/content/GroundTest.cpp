// Billboards and the ground: signs that flip pictures on one unchanging sign, city-block
// tiles that join into a street grid whatever their turn, and the side-on street strip.

#include "MeshChecks.h"

#include "content/Billboards.h"
#include "content/Outskirts.h"
#include "content/StreetLamps.h"
#include "content/Streets.h"

#include <functional>
#include <set>

namespace sm::test {
namespace {

// Measures generated billboards, ground, outskirts and lamps from their finished vertices and
// triangles, without looking into how they were built. RegionOf turns a vertex's UV into the atlas
// region it lies on, which tells the tests what a face shows; AreaFacing adds up the faces turned
// one way, which reveals gaps and doubled faces that bounds would miss. Most expected sizes are
// computed from the layout passed in, so they follow its defaults if those change. The last test
// feeds layouts beyond the limits and wants std::invalid_argument for each.
bool IsPicture(const AtlasRegion* r) {
    // Relies on the picture slots following BillboardCola without a break in the enum. Regions are
    // compared by address, so r has to point at the atlas's own region and not at a copy.
    for (int i = 0; i < kBillboardPictureCount; ++i)
        if (r == &Region(AtlasSlot(int(AtlasSlot::BillboardCola) + i)))
            return true;
    return false;
}

/// A region's own 0..1 coordinates of an atlas UV.
Vec2 Local(const AtlasRegion& r, Vec2 uv) {
    // Undoes the region's mapping by measuring from its 0,0 corner and dividing by the span to its
    // 1,1 corner. The span keeps its sign, so a region whose coordinates run backwards still gives
    // 0..1.
    return (uv - r.Uv({0, 0})) / (r.Uv({1, 1}) - r.Uv({0, 0}));
}

/// Area of the triangles whose normal lies within a few degrees of `direction`.
float AreaFacing(const Mesh& mesh, const Vec3& direction) {
    // The direction must have unit length for the 0.99 limit to mean an angle, about 8 degrees.
    // FaceNormal's length is twice the triangle's area, hence the half. A triangle without area
    // normalizes to NaN, fails the comparison and adds nothing.
    float area = 0;
    for (const Triangle& t : AllTriangles(mesh)) {
        Vec3 n = FaceNormal(mesh, t);
        if (glm::dot(glm::normalize(n), direction) > 0.99f)
            area += 0.5f * glm::length(n);
    }
    return area;
}

TEST(Billboard, FramesShareOneSignAndShowDifferentPictures) {
    // Both ends of the allowed range are included, each with several seeds, because the seed must
    // not be able to make two frames share a picture.
    for (int frames = kMinBillboardFrames; frames <= kMaxBillboardFrames; ++frames)
        for (uint32_t seed : {1u, 2u, 99u}) {
            SCOPED_TRACE(std::to_string(frames) + " frames, seed " + std::to_string(seed));
            Vec2 size(3, 1.5f);
            auto meshes = BillboardFrames(frames, seed, size);
            ASSERT_EQ(int(meshes.size()), frames);
            std::set<const AtlasRegion*> shown;
            for (const auto& m : meshes) {
                EXPECT_EQ(m->Validate(), "");
                ExpectWindingMatchesNormals(*m);
                EXPECT_EQ(m->Positions(), meshes[0]->Positions()) << "the same sign";
                // The picture: one quad, facing the side-on camera, the size asked for.
                std::vector<Vec3> panel;
                // Null until the first picture vertex is met; each later one must lie on the same
                // region, so a frame can't mix two pictures.
                const AtlasRegion* picture = nullptr;
                for (size_t v = 0; v < m->VertexCount(); ++v) {
                    const AtlasRegion* r = RegionOf(m->Uvs()[v]);
                    ASSERT_NE(r, nullptr);
                    // Vertices on other regions belong to the rest of the sign and are left out of
                    // the panel's measurements.
                    if (!IsPicture(r))
                        continue;
                    EXPECT_TRUE(!picture || picture == r);
                    picture = r;
                    panel.push_back(m->Positions()[v]);
                    EXPECT_EQ(m->Normals()[v], Vec3(0, 0, -1));
                }
                // Stops here on a wrong count, since the next line reads panel[0], which an empty
                // panel doesn't have.
                ASSERT_EQ(panel.size(), 4u);
                // The box starts as a point at the first corner. Starting from an empty box at the
                // origin could stretch it down to the ground and spoil the height.
                Bounds b = Bounds::FromMinMax(panel[0], panel[0]);
                for (const Vec3& p : panel)
                    b.Encapsulate(p);
                EXPECT_NEAR(b.Size().x, size.x, 1e-4f);
                EXPECT_NEAR(b.Size().y, size.y, 1e-4f);
                // The set holds addresses, so a picture shown twice is counted once and leaves the
                // set smaller than the number of frames.
                shown.insert(picture);
            }
            EXPECT_EQ(int(shown.size()), frames) << "no picture twice";
            // The first frame can stand for all of them, as every frame was found to have the same
            // positions.
            const Bounds& all = meshes[0]->GetBounds();
            EXPECT_NEAR(all.Min().y, 0, 1e-4f) << "stands on its origin";
            EXPECT_NEAR(all.center.x, 0, 1e-4f);
        }
}

TEST(CityBlock, TilesJoinIntoAStreetGridWhateverTheirTurn) {
    CityBlockLayout layout;
    auto tile = MakeCityBlockTile(layout);
    EXPECT_EQ(tile->Validate(), "");
    ExpectWindingMatchesNormals(*tile);
    float half = layout.size * 0.5f;
    const Bounds& b = tile->GetBounds();
    EXPECT_NEAR(b.Max().y, 0, 1e-5f) << "pavement top at 0";
    // Axes 0 and 2 are x and z: the tile is centred on its origin, so a quarter turn leaves it on
    // the same square.
    for (int axis : {0, 2}) {
        EXPECT_NEAR(b.Min()[axis], -half, 1e-4f);
        EXPECT_NEAR(b.Max()[axis], half, 1e-4f);
    }
    // Ground and road cover the square once, with nothing facing down.
    EXPECT_NEAR(AreaFacing(*tile, {0, 1, 0}), layout.size * layout.size, 1e-3f);
    // An exact zero is right here: the sum starts at 0 and a mesh without downward faces adds
    // nothing to it.
    EXPECT_EQ(AreaFacing(*tile, {0, -1, 0}), 0);

    // Each edge seen from outside: the same heights at the same places, so turned tiles meet.
    const Vec3 outwards[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    // One profile for each edge: the set of places along the edge and heights where the tile has
    // vertices, in thousandths of a unit.
    std::vector<std::set<std::pair<int, int>>> profiles;
    const AtlasRegion& street = Region(AtlasSlot::Street);
    for (const Vec3& o : outwards) {
        // Turns together with the outward direction, so every edge is read in the same sense as
        // seen from outside. For outward +x it is -z, and for outward -z it is -x.
        Vec3 along = glm::cross(Vec3(0, 1, 0), o);
        std::set<std::pair<int, int>> profile;
        for (size_t v = 0; v < tile->VertexCount(); ++v) {
            const Vec3& p = tile->Positions()[v];
            // Keeps just the vertices lying in this edge's outer plane.
            if (std::abs(glm::dot(p, o) - half) > 1e-4f)
                continue;
            // Rounding to whole thousandths makes the values comparable exactly, as -0.15 becomes
            // -150 whatever the float noise, and the set merges vertices that several faces have
            // at one spot.
            profile.insert(
                {int(std::lround(glm::dot(p, along) * 1000)), int(std::lround(p.y * 1000))});
            // Halfway across the street picture at the tile's edge means the tile carries half a
            // road, and its neighbour brings the other half.
            if (RegionOf(tile->Uvs()[v]) == &street) {
                EXPECT_NEAR(Local(street, tile->Uvs()[v]).y, 0.5f, 1e-4f)
                    << "the road's centre line runs along the tile's edge";
            }
        }
        profiles.push_back(profile);
    }
    for (size_t i = 1; i < profiles.size(); ++i)
        EXPECT_EQ(profiles[i], profiles[0]) << "edge " << i;
    // The road edge is a kerb lower than the pavement.
    EXPECT_TRUE(profiles[0].count({0, int(std::lround(-layout.kerbHeight * 1000))}));
}

TEST(StreetStrip, PavementBehindKerbAndRoadInFrontOverEarth) {
    StreetStripLayout l;
    // 1 and 1000 are the shortest and longest strips the loader accepts, and 7.5 is a length that
    // isn't whole.
    for (float length : {1.0f, 7.5f, 60.0f, 1000.0f}) {
        SCOPED_TRACE(length);
        float depth = 5;
        auto strip = MakeStreetStrip(length, depth, l);
        EXPECT_EQ(strip->Validate(), "");
        // Holds for the longest strip too, so tiles along x can't be made so short that 1000 units
        // go past the limit.
        EXPECT_LT(strip->VertexCount(), Mesh::kMaxVertices16);
        ExpectWindingMatchesNormals(*strip);
        const Bounds& b = strip->GetBounds();
        // The road's front edge. Depth is measured from the pavement's front towards the camera,
        // down the z axis: a pavement front of -2.5 with depth 5 puts it at -7.5.
        float road = l.pavementFront - depth;
        EXPECT_NEAR(b.Min().x, -length * 0.5f, 1e-3f);
        EXPECT_NEAR(b.Max().x, length * 0.5f, 1e-3f);
        EXPECT_NEAR(b.Min().z, road, 1e-4f);
        EXPECT_NEAR(b.Max().z, l.pavementBack, 1e-4f);
        EXPECT_NEAR(b.Max().y, 0, 1e-5f);
        EXPECT_NEAR(b.Min().y, -l.kerbHeight - l.earth, 1e-4f);
        // The area error grows with the strip, so the allowance does too: 0.0001 at length 1, and
        // 0.1 at length 1000.
        float tolerance = length * 1e-4f;
        // The kerb step doesn't change the area seen from above, so pavement and road together
        // must fill the whole rectangle once.
        EXPECT_NEAR(AreaFacing(*strip, {0, 1, 0}), length * (l.pavementBack - road), tolerance);
        EXPECT_NEAR(AreaFacing(*strip, {0, 0, -1}), length * (l.kerbHeight + l.earth), tolerance)
            << "the kerb and the earth under the road's front edge";

        std::set<int> dashes; // where the road's tiles start and end along x
        for (size_t v = 0; v < strip->VertexCount(); ++v) {
            const Vec3& p = strip->Positions()[v];
            const AtlasRegion* r = RegionOf(strip->Uvs()[v]);
            ASSERT_NE(r, nullptr);
            // Kerb faces, earth and other sides are skipped, leaving the surfaces one could stand
            // on.
            if (strip->Normals()[v].y < 0.99f)
                continue;
            // Height decides which surface a vertex belongs to: at 0 it is pavement or kerb top
            // and must lie behind the pavement's front, otherwise it is road, one kerb lower and
            // in front of it.
            if (p.y > -1e-5f) {
                EXPECT_GE(p.z, l.pavementFront - 1e-4f);
                EXPECT_TRUE(r == &Region(AtlasSlot::Pavement) || r == &Region(AtlasSlot::Kerb));
            } else {
                EXPECT_NEAR(p.y, -l.kerbHeight, 1e-5f);
                EXPECT_LE(p.z, l.pavementFront + 1e-4f);
                EXPECT_EQ(r, &Region(AtlasSlot::Street));
                // The near and far corners of a tile have the same x and become one entry.
                dashes.insert(int(std::lround(p.x * 1000)));
            }
        }
        // A set is already sorted, so neighbours in this list are neighbours along the road.
        std::vector<int> xs(dashes.begin(), dashes.end());
        for (size_t i = 1; i < xs.size(); ++i) {
            // Each x was rounded by itself, so a gap can be off by 1 and two gaps can differ by 2
            // without the tiles being uneven.
            EXPECT_NEAR(xs[i] - xs[i - 1], xs[1] - xs[0], 2) << "one rhythm of lane marks";
            EXPECT_LE(xs[i] - xs[i - 1], 4000);
        }
    }
}

TEST(StreetStrip, AFrontFaceHangsFromItsTopBeforeTheRoad) {
    // Right under the road's edge, as the side-on street has it, and lower, under water.
    for (float drop : {0.0f, 1.35f}) {
        SCOPED_TRACE(drop);
        StreetStripLayout l;
        // Earth 6 deep gives the road a tall face of its own, which has to stay in place behind
        // the separate front face at z -29.6.
        l.earth = 6;
        l.front = -29.6f;
        l.frontDrop = drop;
        l.frontDepth = 20;
        const float length = 90, depth = 6;
        auto strip = MakeStreetStrip(length, depth, l);
        EXPECT_EQ(strip->Validate(), "");
        EXPECT_LT(strip->VertexCount(), Mesh::kMaxVertices16);
        ExpectWindingMatchesNormals(*strip);
        const Bounds& b = strip->GetBounds();
        EXPECT_NEAR(b.Min().z, l.front, 1e-4f);
        // The front face starts below the road by the drop and reaches down from there: with a
        // drop of 1.35 and a depth of 20 its foot is 21.35 under the road.
        EXPECT_NEAR(b.Min().y, -l.kerbHeight - drop - l.frontDepth, 1e-3f);
        // Starts far below anything in the mesh, so the highest vertex in the front plane wins. If
        // no vertex lay in that plane, the value would stay and fail the check.
        float top = -1e9f;
        for (const Vec3& p : strip->Positions())
            if (std::abs(p.z - l.front) < 1e-4f)
                top = std::max(top, p.y);
        EXPECT_NEAR(top, -l.kerbHeight - drop, 1e-4f);
        // Two faces look at the camera, and both must be there in full: the front one alone is 90
        // x 20 = 1800. An overlap or a gap would change the sum.
        EXPECT_NEAR(AreaFacing(*strip, {0, 0, -1}),
                    length * (l.kerbHeight + l.earth) + length * l.frontDepth, length * 1e-3f)
            << "the road's own face and the whole front face, in one piece";
    }
}

// The land round the grid city leaves the city's square to the city, lies flush with the
// ground collider's top up to its extent, runs every street line on out as a road on both
// sides, and sinks a river below it.
TEST(Outskirts, LandRoundTheCityRoadsOnItsStreetLinesAndARiverBelowIt) {
    OutskirtsLayout l;
    auto mesh = MakeOutskirts(l);
    // Sub-mesh 0 holds the land and roads, sub-mesh 1 the river's water.
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->Validate(), "");
    ExpectWindingMatchesNormals(*mesh);
    // Half the width of the city's square. A street line runs along its border, so half a road is
    // added beyond the blocks: 4 blocks of 7 with roads 2 wide would give 14 + 1 = 15. The cast
    // comes before the division so that an odd count keeps its half block.
    const float city = float(l.cityBlocks) / 2 * l.block + l.road / 2;
    const auto& p = mesh->Positions();
    // Street lines found with a road, by number: the first set for roads running along x, the
    // second for those along z.
    std::set<int> roadLines[2];
    float landArea = 0, reach = 0;
    for (const Triangle& t : Triangles(*mesh, 0)) {
        Vec3 centre = (p[t.a] + p[t.b] + p[t.c]) / 3.0f;
        ASSERT_FALSE(std::abs(centre.x) < city - 1e-3f && std::abs(centre.z) < city - 1e-3f)
            << "inside the city at " << centre.x << ", " << centre.z;
        for (uint32_t v : {t.a, t.b, t.c})
            ASSERT_LE(std::max(std::abs(p[v].x), std::abs(p[v].z)), l.extent + 1e-3f);
        Vec3 n = FaceNormal(*mesh, t);
        // Slopes and sides count for the bounds above but are neither land area nor road surface.
        if (glm::normalize(n).y < 0.99f)
            continue;
        // Level faces are told apart by height alone: land at the ground's height, roads higher by
        // roadRise.
        if (std::abs(centre.y - l.ground) < 1e-4f) {
            landArea += 0.5f * glm::length(n);
            reach = std::max(reach, std::max(std::abs(centre.x), std::abs(centre.z)));
        }
        // Road faces: their centre lies on a street line, across the road's width.
        if (std::abs(centre.y - (l.ground + l.roadRise)) < 1e-4f) {
            // Roads run on out of the city only: one beyond it along x runs along x.
            bool alongX = std::abs(centre.x) > city;
            // A road is placed by the coordinate it doesn't run along.
            float across = alongX ? centre.z : centre.x;
            float line = (across + float(l.cityBlocks) / 2 * l.block) / l.block;
            EXPECT_NEAR(line, std::round(line), 0.2f) << "a road off the street lines";
            roadLines[alongX ? 0 : 1].insert(int(std::lround(line)));
        }
    }
    // N blocks have N + 1 street lines each way, so 4 blocks would need 10 in all. The sets count
    // a line once however many faces its roads have.
    EXPECT_EQ(roadLines[0].size() + roadLines[1].size(), size_t(2 * (l.cityBlocks + 1)))
        << "every street line, both ways";
    // Reach is taken from triangle centres, which lie inside the outer edge, so it may fall short
    // by up to a block.
    EXPECT_GT(reach, l.extent - l.block) << "the land goes on to its extent";
    // The whole square is 2 x extent on a side. The missing fifth leaves room for the city, the
    // roads and the river.
    EXPECT_GT(landArea, 0.8f * 4 * l.extent * l.extent) << "and covers it";
    // Without this, a mesh with no water would pass the loop below by having nothing to check.
    ASSERT_FALSE(mesh->Indices(1).empty());
    for (const Triangle& t : Triangles(*mesh, 1))
        for (uint32_t v : {t.a, t.b, t.c})
            EXPECT_NEAR(p[v].y, l.ground - l.riverDepth, 1e-4f) << "the water lies low";
}

// A row of lamps (or a few side by side) is one mesh: posts on the atlas, heads that shine at
// night and a halo round each head, every lamp standing on the ground within the row.
TEST(StreetLamps, ARowStandsItsLampsEvenlyAlongItWithAHeadAndAHaloEach) {
    struct Case {
        const char* name;
        StreetLampRow row;
        int perRow;
    };
    // A row has one lamp more than the whole gaps that fit: 84 / 7 is 12 gaps and 13 lamps, while
    // 30 / 7 leaves a rest and gives 4 gaps and 5 lamps. The last case counts 5 for each of its 4
    // rows, 20 in all.
    const Case cases[] = {
        {"side-on street", {.length = 84, .spacing = 7}, 13},
        {"spacing past the end", {.length = 30, .spacing = 7}, 5},
        {"one at each end", {.length = 10, .spacing = 10}, 2},
        {"grid streets", {.length = 28, .spacing = 7, .rows = 4, .rowSpacing = 8}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StreetLampCount(c.row), c.perRow);
        const size_t lamps = size_t(c.perRow * c.row.rows);
        auto mesh = MakeStreetLamps(c.row);
        ASSERT_EQ(mesh->SubMeshCount(), 3);
        // The head's glass: four sides and a bottom; the halo: two crossed quads.
        EXPECT_EQ(mesh->TriangleCount(kLampHeadSubMesh), lamps * 10);
        EXPECT_EQ(mesh->TriangleCount(kLampHaloSubMesh), lamps * 4);
        // Rounding to whole units draws the corners of one post's foot together into one entry, so
        // the size of the set is the number of posts.
        std::set<std::pair<long, long>> posts;
        for (const Vec3& p : mesh->Positions()) {
            EXPECT_GE(p.y, -1e-4f);
            // The halo of a lamp at the row's end may stick out past it, which is why its size is
            // added to half the length.
            EXPECT_LE(std::abs(p.x), c.row.length * 0.5f + c.row.halo);
            if (p.y < 1e-4f)
                posts.insert({std::lround(p.x), std::lround(p.z)});
        }
        EXPECT_EQ(posts.size(), lamps) << "each post on the ground at its own place";
    }
}

TEST(Ground, RefusesLayoutsItCannotBuild) {
    // Each layout goes beyond one limit. The calls are wrapped in functions so that nothing is
    // built, or thrown, before the loop below runs them.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no frames",
         [] {
             BillboardFrames(2, 1, {3, 1.5f});
         }},
        {"too many frames",
         [] {
             BillboardFrames(7, 1, {3, 1.5f});
         }},
        {"a tiny panel",
         [] {
             // Just the width is at fault: panel sides may be 0.5 to 20, and the height of 1 is
             // allowed.
             BillboardFrames(3, 1, {0.1f, 1});
         }},
        {"a huge panel",
         [] {
             BillboardFrames(3, 1, {3, 50});
         }},
        {"a block all street",
         [] {
             MakeCityBlockTile({7, 3.4f, 0.15f, 1});
         }},
        {"a block of no size",
         [] {
             MakeCityBlockTile({0, 1, 0.15f, 1});
         }},
        {"a block with no kerb",
         [] {
             MakeCityBlockTile({7, 1.25f, 0, 1});
         }},
        {"lamps further apart than their row",
         [] {
             // Spacing 12 on a length of 10. Equal values are still fine, as the lamp row with one
             // at each end shows.
             MakeStreetLamps({10, 12});
         }},
        {"a lamp row of no length",
         [] {
             MakeStreetLamps({0, 1});
         }},
        {"a strip of no length", [] { MakeStreetStrip(0, 5); }},
        {"a strip too long", [] { MakeStreetStrip(5000, 5); }},
        {"a strip with no road", [] { MakeStreetStrip(60, 0.2f); }},
        {"a pavement turned round",
         [] {
             MakeStreetStrip(60, 5, {2, -2, 0.15f, 1.5f});
         }},
        {"a strip on no earth",
         [] {
             MakeStreetStrip(60, 5, {-2.5f, 2.5f, 0.15f, 0});
         }},
        {"a front face behind the road's edge",
         [] {
             // The road's edge lies at -2.5 - 5 = -7.5, and z grows away from the camera, so a
             // front face at -3 would stand behind it.
             MakeStreetStrip(60, 5, {-2.5f, 2.5f, 0.15f, 1.5f, -3});
         }},
        {"a front face above the road",
         [] {
             // A place of -20 is allowed; the negative drop is what would lift the face's top over
             // the road.
             MakeStreetStrip(60, 5, {-2.5f, 2.5f, 0.15f, 1.5f, -20, -1});
         }},
        {"a front face reaching nowhere",
         [] {
             MakeStreetStrip(60, 5, {-2.5f, 2.5f, 0.15f, 1.5f, -20, 0, 0});
         }},
        {"outskirts of no city",
         [] {
             OutskirtsLayout l;
             l.cityBlocks = 0;
             MakeOutskirts(l);
         }},
        {"outskirts roads wider than a block",
         [] {
             OutskirtsLayout l;
             l.road = 8;
             MakeOutskirts(l);
         }},
        {"a river inside the park",
         [] {
             OutskirtsLayout l;
             // Equality is refused as well: the river has to begin further out than the park ends.
             l.riverFrom = l.parkBlocks;
             MakeOutskirts(l);
         }},
        {"outskirts that end before the river",
         [] {
             OutskirtsLayout l;
             l.extent = 50;
             MakeOutskirts(l);
         }},
    };
    // An EXPECT lets the remaining rows run after a failure. Another type of exception fails the
    // row just as no exception does.
    for (const auto& [name, make] : cases)
        EXPECT_THROW(make(), std::invalid_argument) << name;
}

} // namespace
} // namespace sm::test
