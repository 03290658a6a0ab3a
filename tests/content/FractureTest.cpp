// A storey's pieces: they fill its box, each is a closed solid whose outside shows the facade
// the intact storey shows at the same place, and each has a box that holds it snugly.

#include "MeshChecks.h"

#include "content/Facade.h"
#include "content/Fracture.h"
#include "engine/core/Random.h"

#include <cmath>
#include <optional>

namespace sm::test {
namespace {

// One storey and how to break it. The count must be from 20 to 40, or FractureStorey throws.
struct Case {
    StoreySpec spec;
    int pieces;
    uint32_t seed;
};

// Between them the cases use five styles and both ends of the permitted range, 20 and 40 pieces.
// The last is only 1.2 deep, so its pieces are squeezed between two walls that lie close together.
const Case kCases[] = {
    {{StoreyStyle::GlassOffice, {6, 3, 5}, Color::White(), 1}, 30, 1},
    {{StoreyStyle::BrickApartment, {4, 3, 4}, {1, 0.9f, 0.8f}, 2}, 20, 2},
    {{StoreyStyle::ConcreteBlock, {8, 3, 6}, Color::White(), 3}, 40, 3},
    {{StoreyStyle::ShopFront, {5, 3.5f, 5}, Color::White(), 4}, 25, 4},
    {{StoreyStyle::TowerTop, {3, 3, 3}, Color::White(), 5}, 30, 5},
    {{StoreyStyle::BrickApartment, {12, 3, 1.2f}, Color::White(), 6}, 35, 6}, // a thin slab
};

std::string Describe(const Case& c) {
    return std::string(StoreyStyleName(c.spec.style)) + " in " + std::to_string(c.pieces) +
           " pieces, seed " + std::to_string(c.seed);
}

/// A piece's vertex in the storey's frame.
Vec3 InStorey(const Fragment& f, const Vec3& p) {
    // The turn comes first, then the shift. With a quarter turn about y and a position of (2, 1,
    // 0), the vertex (1, 0, 0) goes to (0, 0, -1) and then to (2, 1, -1). Swapping the steps would
    // turn the position as well.
    return f.position + f.rotation * p;
}

// A storey is centred on x and z but stands on y = 0, so half sizes count sideways and the full
// height upwards. For a size of (6, 3, 5) the planes are x = ±3, z = ±2.5, y = 0 and y = 3. A
// point beyond the box can still lie on one of these planes, so staying inside has to be checked
// separately.
bool OnBoundary(const Vec3& p, const Vec3& size, float tolerance = 1e-3f) {
    Vec3 h = size * 0.5f;
    return std::abs(std::abs(p.x) - h.x) < tolerance || std::abs(std::abs(p.z) - h.z) < tolerance ||
           std::abs(p.y) < tolerance || std::abs(p.y - size.y) < tolerance;
}

TEST(Fracture, PiecesFillTheStoreyExactly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        std::vector<Fragment> pieces = FractureStorey(c.spec, c.pieces, c.seed);
        ASSERT_EQ(int(pieces.size()), c.pieces);
        double total = 0;
        for (const Fragment& f : pieces) {
            EXPECT_GT(f.volume, 0);
            // Compares the volume the piece claims with the one its triangles enclose. The total
            // below adds up the claimed ones, so it is worth no more than this check.
            EXPECT_NEAR(SignedVolume(*f.mesh), f.volume, f.volume * 0.01) << f.mesh->Name();
            total += f.volume;
        }
        // A gap between pieces lowers the total and an overlap raises it. The first case has a box
        // of 6 * 3 * 5 = 90, so the sum must come within 0.9 of that.
        double box = double(c.spec.size.x) * c.spec.size.y * c.spec.size.z;
        EXPECT_NEAR(total, box, box * 0.01);
    }
}

TEST(Fracture, EveryPieceIsAClosedSolidFacingOutwards) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        for (const Fragment& f : FractureStorey(c.spec, c.pieces, c.seed)) {
            SCOPED_TRACE(f.mesh->Name());
            EXPECT_EQ(f.mesh->Validate(), "");
            // Sub-mesh 0 holds the faces that were the storey's outside, and sub-mesh 1 the broken
            // ones. The tests below rely on this order.
            EXPECT_EQ(f.mesh->SubMeshCount(), 2);
            EXPECT_LT(f.mesh->VertexCount(), Mesh::kMaxVertices16);
            EXPECT_EQ(OpenEdge(*f.mesh), "");
            EXPECT_GT(SignedVolume(*f.mesh), 0);
            ExpectWindingMatchesNormals(*f.mesh);
            // Turning a vector by a quaternion that isn't of unit length would distort the piece,
            // and its place in the storey with it.
            EXPECT_NEAR(glm::length(f.rotation), 1, 1e-5f);
        }
    }
}

TEST(Fracture, OutsideFacesLieOnTheStoreyBoxAndBrokenFacesShowRubble) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        // Kept for the whole storey and not for each piece, because a piece from the middle may
        // have no outside face. It stops the loop over sub-mesh 0 from passing without having seen
        // a vertex.
        bool anyOutside = false;
        for (const Fragment& f : FractureStorey(c.spec, c.pieces, c.seed)) {
            SCOPED_TRACE(f.mesh->Name());
            const Mesh& m = *f.mesh;
            Vec3 h = c.spec.size * 0.5f;
            for (const Vec3& p : m.Positions()) {
                Vec3 s = InStorey(f, p);
                ASSERT_TRUE(std::abs(s.x) <= h.x + 1e-3f && std::abs(s.z) <= h.z + 1e-3f &&
                            s.y >= -1e-3f && s.y <= c.spec.size.y + 1e-3f)
                    << "outside the storey at " << s.x << ", " << s.y << ", " << s.z;
            }
            for (uint32_t v : m.Indices(0)) {
                anyOutside = true;
                ASSERT_TRUE(OnBoundary(InStorey(f, m.Positions()[v]), c.spec.size));
                // Two regions are allowed: the slab, or the facade that belongs to the storey's
                // style. RegionOf may give null, which the message allows for.
                const AtlasRegion* r = RegionOf(m.Uvs()[v]);
                ASSERT_TRUE(r == &Region(AtlasSlot::Slab) ||
                            r == &Region(LookOf(c.spec.style).facade))
                    << (r ? r->name : "no region");
            }
            for (uint32_t v : m.Indices(1)) {
                ASSERT_EQ(RegionOf(m.Uvs()[v]), &Region(AtlasSlot::Rubble));
                const Color& col = m.Colors()[v];
                // This is the vertex colour, not the texel: its channels must nearly agree,
                // whatever tint the storey has. The brick case is tinted (1, 0.9, 0.8), a gap of
                // 0.2 that would fail here.
                ASSERT_LT(std::max({col.r, col.g, col.b}) - std::min({col.r, col.g, col.b}), 0.06f)
                    << "rubble is grey";
            }
        }
        EXPECT_TRUE(anyOutside);
    }
}

/// UV and colour that the intact storey shows at wall point p, from its wall triangles.
struct WallLook {
    Vec2 uv;
    Color color;
};

std::optional<WallLook> IntactLookAt(const Mesh& intact, const Vec3& size, const Vec3& p,
                                     const Vec3& outward) {
    // axis is the one the wall faces along and across is the horizontal one within the wall. An
    // outward x gives 0 and 2, an outward z gives 2 and 0. Floors and ceilings have no place in
    // this scheme, so the caller leaves them out.
    int axis = std::abs(outward.x) > 0.5f ? 0 : 2, across = 2 - axis;
    const auto& pos = intact.Positions();
    for (const Triangle& t : AllTriangles(intact)) {
        Vec3 n = glm::normalize(FaceNormal(intact, t));
        // Lets through normals up to about 2.5 degrees off the outward direction.
        if (glm::dot(n, outward) < 0.999f)
            continue;
        const uint32_t v[3] = {t.a, t.b, t.c};
        // A matching normal isn't enough, since a face set back from the wall or standing proud of
        // it can be parallel to it. All three corners must lie in the wall's plane: with a depth
        // of 5 and outward z of -1, that is z = -2.5.
        bool onWall = true;
        for (uint32_t i : v)
            onWall = onWall && std::abs(pos[i][axis] - outward[axis] * size[axis] * 0.5f) < 1e-4f;
        if (!onWall)
            continue;
        auto flat = [&](const Vec3& q) { return Vec2(q[across], q.y); };
        Vec2 a = flat(pos[t.a]), b = flat(pos[t.b]), c = flat(pos[t.c]), q = flat(p);
        // d is twice the triangle's signed area, and each weight is a part of that area over the
        // whole. With corners (0, 0), (2, 0) and (0, 2), the point (0.5, 0.5) gives d = 4, wb =
        // 0.25, wc = 0.25 and so wa = 0.5. The winding doesn't matter, as its sign cancels in the
        // division.
        float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        float wb = ((q.x - a.x) * (c.y - a.y) - (c.x - a.x) * (q.y - a.y)) / d;
        float wc = ((b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y)) / d;
        float wa = 1 - wb - wc;
        // A negative weight means that the point is outside. The small slack keeps a point on the
        // edge shared by two triangles from being turned down by both.
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f)
            continue;
        const auto& uv = intact.Uvs();
        const auto& col = intact.Colors();
        return WallLook{uv[t.a] * wa + uv[t.b] * wb + uv[t.c] * wc,
                        col[t.a] * wa + col[t.b] * wb + col[t.c] * wc};
    }
    return std::nullopt;
}

TEST(Fracture, FreshPiecesShowTheFacadeTheIntactStoreyShowsThere) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        auto intact = MakeStoreyBody(c.spec).mesh;
        int compared = 0;
        for (const Fragment& f : FractureStorey(c.spec, c.pieces, c.seed)) {
            const Mesh& m = *f.mesh;
            for (const Triangle& t : Triangles(m, 0)) {
                // The face normal is in the piece's own frame and is turned into the storey's, so
                // it can be compared with the intact walls.
                Vec3 outward = f.rotation * glm::normalize(FaceNormal(m, t));
                if (std::abs(outward.y) > 0.5f)
                    continue; // floor and ceiling
                // The triangle's middle, where its UV and colour are the corners' average.
                Vec3 middle = InStorey(
                    f, (m.Positions()[t.a] + m.Positions()[t.b] + m.Positions()[t.c]) / 3.0f);
                Vec2 uv = (m.Uvs()[t.a] + m.Uvs()[t.b] + m.Uvs()[t.c]) / 3.0f;
                Color color = (m.Colors()[t.a] + m.Colors()[t.b] + m.Colors()[t.c]) * (1 / 3.0f);
                // Rounding removes the small errors the turn leaves: (0.9999, 0, 0.0001) becomes
                // (1, 0, 0). IntactLookAt multiplies by this component to find the wall's plane,
                // so it should be a whole 1 or -1.
                std::optional<WallLook> look =
                    IntactLookAt(*intact, c.spec.size, middle, glm::round(outward));
                ASSERT_TRUE(look) << "no intact wall at " << middle.x << ", " << middle.y << ", "
                                  << middle.z;
                ASSERT_NEAR(uv.x, look->uv.x, 1e-4f) << f.mesh->Name();
                ASSERT_NEAR(uv.y, look->uv.y, 1e-4f) << f.mesh->Name();
                ASSERT_NEAR(color.r, look->color.r, 1e-3f);
                ASSERT_NEAR(color.g, look->color.g, 1e-3f);
                ASSERT_NEAR(color.b, look->color.b, 1e-3f);
                ++compared;
            }
        }
        // Without a count, a cut that showed no wall triangles would pass. 30 pieces have to yield
        // at least 31 comparisons.
        EXPECT_GT(compared, c.pieces) << "pieces show the walls";
    }
}

TEST(Fracture, EachPieceSitsSnuglyInTheBestBoxThereIs) {
    // A fixed seed, so each run tries the same turns and a failure can be repeated.
    Random turns(77);
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        double ratios = 0;
        std::vector<Fragment> pieces = FractureStorey(c.spec, c.pieces, c.seed);
        for (const Fragment& f : pieces) {
            SCOPED_TRACE(f.mesh->Name());
            // Bounds takes a centre and half the size. The added 1e-4 forgives rounding at
            // vertices that lie exactly on the box's sides.
            Bounds box{f.boxCenter, f.boxSize * 0.5f + Vec3(1e-4f)};
            for (const Vec3& p : f.mesh->Positions())
                ASSERT_TRUE(box.Contains(p)) << "pokes out of its box";
            // The box is aligned to the axes of the piece's mesh, so its sides can be compared
            // directly with the mesh's bounds. Holding all vertices and being no larger than they
            // need means that it touches on each side.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(f.mesh->GetBounds().Size()[axis], f.boxSize[axis], 1e-3f)
                    << "each side of the box touches the piece";
            float boxVolume = f.boxSize.x * f.boxSize.y * f.boxSize.z;
            ratios += boxVolume / f.volume;
            // No box at any other turn holds the piece in clearly less room.
            for (int i = 0; i < 300; ++i) {
                glm::mat3 axes = glm::mat3_cast(turns.Rotation());
                Bounds around = Bounds::FromMinMax(Vec3(1e9f), Vec3(-1e9f));
                bool first = true;
                for (const Vec3& p : f.mesh->Positions()) {
                    // The transpose of a rotation is its inverse, so this gives the vertex as seen
                    // along the axes of the turned box. The bounds of these points are then the
                    // smallest box at that turn.
                    Vec3 q = glm::transpose(axes) * p;
                    // The first vertex replaces the placeholder range with a box of no size, and
                    // the vertices after it widen that.
                    if (first)
                        around = Bounds{q, Vec3(0)};
                    first = false;
                    around.Encapsulate(q);
                }
                Vec3 s = around.Size();
                // The margin of 5 percent leaves room for a turn that does slightly better:
                // against a box of volume 1, a volume of 0.96 passes and one of 0.94 fails.
                ASSERT_GT(s.x * s.y * s.z, boxVolume * 0.95f) << "a better box exists";
            }
        }
        // An average over the storey, so a single thin splinter may fill its box poorly as long as
        // the others make up for it.
        EXPECT_LT(ratios / double(pieces.size()), 3.0) << "boxes are not much bigger than pieces";
    }
}

TEST(Fracture, TheSameSeedGivesTheSamePieces) {
    const Case& c = kCases[0];
    auto a = FractureStorey(c.spec, c.pieces, 9), b = FractureStorey(c.spec, c.pieces, 9);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without tolerance: the same seed must lead through the same arithmetic
        // to the same bits.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].rotation, b[i].rotation);
        EXPECT_EQ(a[i].boxSize, b[i].boxSize);
        EXPECT_EQ(a[i].mesh->Positions(), b[i].mesh->Positions());
        EXPECT_EQ(a[i].mesh->Uvs(), b[i].mesh->Uvs());
    }
    // The counterpart: a cut that ignored its seed would pass everything above.
    auto other = FractureStorey(c.spec, c.pieces, 10);
    EXPECT_NE(other[0].position, a[0].position);
}

TEST(Fracture, ACoarserCutFillsTheSameStoreyInFewerPieces) {
    for (const Case& c : kCases) {
        // 8 and 12 lie below the 20 that FractureStorey insists on, so the coarse cut has limits
        // of its own, from kFewestPieces to kMaxPieces.
        for (int pieces : {kFewestPieces, 8, 12}) {
            SCOPED_TRACE(Describe(c) + ", cut coarser into " + std::to_string(pieces));
            std::vector<Fragment> cut = FractureStoreyCoarse(c.spec, pieces, c.seed);
            ASSERT_EQ(int(cut.size()), pieces);
            double total = 0;
            for (const Fragment& f : cut) {
                EXPECT_NEAR(SignedVolume(*f.mesh), f.volume, f.volume * 0.01) << f.mesh->Name();
                total += f.volume;
            }
            double box = double(c.spec.size.x) * c.spec.size.y * c.spec.size.z;
            EXPECT_NEAR(total, box, box * 0.01);
        }
    }
    const StoreySpec spec = kCases[0].spec;
    for (int pieces : {0, kFewestPieces - 1, kMaxPieces + 1})
        EXPECT_THROW(FractureStoreyCoarse(spec, pieces, 1), std::invalid_argument) << pieces;
}

TEST(Fracture, RefusesPieceCountsOutsideTwentyToForty) {
    const StoreySpec spec{StoreyStyle::GlassOffice, {6, 3, 5}, Color::White(), 1};
    // 19 and 41 sit right beside the limits, where a comparison that is off by one would show.
    for (int pieces : {-5, 0, 19, 41, 1000}) {
        // Caught by hand and not with EXPECT_THROW, because the message is examined too: it must
        // name the permitted range and the count that was given.
        try {
            FractureStorey(spec, pieces, 1);
            // Reached when nothing was thrown. It records the failure without leaving the test, so
            // the remaining counts are still tried.
            ADD_FAILURE() << pieces << " accepted";
        } catch (const std::invalid_argument& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("20 to 40"), std::string::npos) << msg;
            EXPECT_NE(msg.find(std::to_string(pieces)), std::string::npos) << msg;
        }
    }
}

} // namespace
} // namespace sm::test
