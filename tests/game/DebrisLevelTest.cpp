// Debris by graphics level: a storey breaks into the cut of the level in force when it breaks,
// and on a level with a short life, pieces out of view or far from the camera leave physics
// sooner while those near it in view keep theirs.

#include "GameFixture.h"

#include "engine/render/Camera.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/CombineShatterMesh.h"
#include "game/city/PieceRigidbody.h"
#include "game/ui/Graphics.h"
#include "tests/support/LoadErrors.h"

#include <fstream>
#include <sstream>

namespace sm::test {
namespace {

/// One building of one storey at each x of `xs`, its storey cut into 24 pieces, and into the
/// storey call's `coarse` cuts (none when empty) on the levels they are for.
std::string Buildings(const std::vector<float>& xs, const std::string& coarse = "[9, 16]") {
    // Each building is written with a leading comma, because the list is spliced in right after
    // the two fixed objects, Pool and Registry. The name comes from the index, not the x: {0, 10}
    // gives B0 at x 0 and B1 at x 10.
    std::ostringstream objects;
    for (size_t i = 0; i < xs.size(); ++i)
        objects << R"(, {"name": "B)" << i << R"(", "position": [)" << xs[i]
                << R"(, 0, 0], "components": [{"type": "BuildingSpawner",
                     "_buildings": ["@Office"], "_maxStories": 2, "_noRoof": true}]})";
    // `coarse` goes in as raw JSON text, so a test can pass a malformed value such as "9" and have
    // the loader judge it. An empty string leaves the key out altogether.
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks"}},
      "resources": {"CityAtlas": {"kind": "texture", "generator": "cityAtlas"},
                    "City": {"kind": "material", "generator": "material",
                             "properties": {"_MainTex": "CityAtlas"}}},
      "templates": {"Dust": {"components": [{"type": "GfxEffect"}]},
                    "Office": {"generator": "storey", "material": "City", "dust": "@Dust",
                               "style": "brickApartment", "size": [5, 3, 4], "seed": 3,
                               "pieces": 24)" +
           (coarse.empty() ? "" : R"(, "coarse": )" + coarse) + R"(}},
      "objects": [{"name": "Pool", "components": [{"type": "PoolManager"}]},
                  {"name": "Registry", "components": [{"type": "DebrisManager"}]})" +
           objects.str() + "]}";
}

struct DebrisLevelFixture : GameFixture {
    // Goes from the spawner to the building it made and on to that building's storey. Nothing is
    // checked for null on the way, so the spawner must have set `_building` first; the tests run a
    // frame after Load before calling this.
    BuildingBlock& Block(const std::string& building) {
        return *BuildingSpawner::StoreyBlock(
            *Get(building).GetComponent<BuildingSpawner>()->_building);
    }
    // Sums the block's current list of bodies. Before a break that is the full cut; after a break
    // into a coarser cut it is the coarser pieces, so the two sums can be compared.
    static float Mass(const BuildingBlock& block) {
        float mass = 0;
        for (const Ref<Rigidbody>& body : block._childRigidbodies)
            mass += body->mass;
        return mass;
    }
};

TEST_F(DebrisLevelFixture, AStoreyBreaksIntoTheCutOfTheLevelInForceWhenItBreaks) {
    // The storeys are 5 wide and stand 10 apart, which leaves a gap of 5 between neighbours, so
    // one breaking does not start inside the next.
    Load(Buildings({0, 10, 20, 30}));
    Frames(1);
    // Taken before anything breaks. The four buildings share one template and seed, so B0's weight
    // serves as the reference for the others too.
    const float standing = Mass(Block("B0"));
    // Built on a fresh install's level; the level changes before each storey breaks.
    struct Case {
        const char* building;
        int level;
        size_t pieces;
    };
    // Level 0 takes the first coarse cut, 9, and level 1 the second, 16. Level 2 is past the end
    // of the two-entry list and falls back to the full 24, as does level 5.
    const Case cases[] = {{"B0", 0, 9}, {"B1", 1, 16}, {"B2", 2, 24}, {"B3", 5, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        BuildingBlock& block = Block(c.building);
        // Kept from before the break, so that the check further down can tell whether Shatter
        // swapped in another object.
        GameObject* full = block._shatteredBlock.Get();
        EXPECT_EQ(full->GetComponentsInChildren<PieceRigidbody>(true).size(), 24u)
            << "every storey carries the full cut";
        EXPECT_EQ(Get(c.building).GetComponentsInChildren<PieceRigidbody>(true).size(), 24u)
            << "and no other: the coarser cuts are cloned only when one is wanted";
        // Must come before Shatter, which picks the cut. The storeys were built before this
        // change, so a cut chosen at load time would fail here.
        engine.Prefs().SetInt("Resolution", c.level);
        block.Shatter(0);
        Frames(1);
        EXPECT_EQ(size_t(block.PiecesReleased()), c.pieces);
        EXPECT_EQ(block._childRigidbodies.size(), c.pieces) << "what explosions push";
        // Both sides are booleans: with 24 pieces the block must still hold the same object, with
        // 9 or 16 it must hold a different one.
        EXPECT_EQ(block._shatteredBlock.Get() == full, c.pieces == 24u);
        for (const Ref<Rigidbody>& body : block._childRigidbodies) {
            EXPECT_TRUE(body->GetGameObject().ActiveInHierarchy());
            // The block's origin is at its base, so the middle of a 3 high storey is 1.5 up. Half
            // the diagonal of a 5 x 3 x 4 box is about 3.54, so 3.5 roughly bounds the storey
            // itself. A cut left at the world origin would fail for B1 to B3.
            EXPECT_LT(glm::distance(body->GetTransform().Position(),
                                    block.GetTransform().Position() + Vec3(0, 1.5f, 0)),
                      3.5f)
                << "where the storey stood";
        }
        EXPECT_NEAR(Mass(block), standing, standing * 0.02f) << "the same storey's weight";
    }
}

TEST_F(DebrisLevelFixture, TheFullCutIsTheSameWithOrWithoutCoarserOnes) {
    // Loads a fresh scene on each call. The returned shared pointers keep the first scene's meshes
    // alive while the second one is loaded for comparison.
    auto meshes = [&](const std::string& coarse) {
        Load(Buildings({0}, coarse));
        Frames(1);
        std::vector<std::shared_ptr<Mesh>> out;
        for (PieceRigidbody* p :
             Block("B0")._shatteredBlock->GetComponentsInChildren<PieceRigidbody>(true))
            out.push_back(p->GetGameObject().GetComponent<MeshFilter>()->SharedMesh());
        return out;
    };
    auto with = meshes("[9, 16]");
    // The storey call without coarser cuts, as before there were any.
    auto without = meshes("");
    // This has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // `i`.
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i)
        EXPECT_EQ(with[i]->Positions(), without[i]->Positions()) << "piece " << i;
}

TEST_F(DebrisLevelFixture, BadCoarserCutsAreRefused) {
    // With a full cut of 24 the allowed range is 4 to 23, so 24 and 2 fall just outside it. In the
    // second row the 9 is valid, and the error has to point at index 1.
    const BadCase cases[] = {
        {"as many pieces as the full cut",
         Buildings({0}, "[24]"),
         {"test.json", "/templates/Office/coarse/0", "fewer than the full cut's 24"}},
        {"too few pieces",
         Buildings({0}, "[9, 2]"),
         {"/templates/Office/coarse/1", "from 4 to 23"}},
        {"not a list of numbers", Buildings({0}, "9"), {"/templates/Office/coarse"}},
    };
    // The callback loads and runs no frames, so the refusal has to come from loading itself,
    // before a storey is broken.
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

/// A nuke over city 0 on graphics `level`, without drawing; the report 2 s in.
Json NukeOnLevel(int level) {
    TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before the run reads it. The button press comes 0.3 s before the tap that uses it.
    std::ofstream(dir / "run.json") << R"([{"t": 0.3, "do": "press", "name": "Nuke"},
                                          {"t": 0.6, "do": "tap", "at": [640, 300]}])";
    app::Options o;
    o.headless = true;
    o.noRender = true;
    // 120 frames at 60 a second; the tap at 0.6 s leaves about 1.4 s for the blast to break
    // storeys.
    o.frames = 2 * 60;
    o.city = 0;
    o.prefs["Resolution"] = level;
    o.scriptFile = dir / "run.json";
    return app::HeadlessRun(o).Run();
}

TEST(DebrisLevelRun, TheGamesOwnStoreysBreakCoarserOnLevelZeroOnly) {
    Json levels[3] = {NukeOnLevel(0), NukeOnLevel(1), NukeOnLevel(2)};
    // Average pieces per broken storey, which allows for runs that break different numbers of
    // them. It divides as doubles, and the assertion below makes sure the divisor is above 10
    // before it is used.
    auto perStorey = [](const Json& r) {
        return r["piecesReleased"].get<double>() / r["blocksShattered"].get<double>();
    };
    for (const Json& r : levels)
        ASSERT_GT(r["blocksShattered"].get<int>(), 10) << "the nuke breaks the street";
    EXPECT_LE(perStorey(levels[0]), 12);
    EXPECT_GE(perStorey(levels[1]), 20) << "a fresh install's level breaks as it always has";
    EXPECT_EQ(levels[1]["piecesReleased"], levels[2]["piecesReleased"]);
    // Equal counts could still hide different motion; the hash asks for the same end state on both
    // levels.
    EXPECT_EQ(levels[1]["stateHash"], levels[2]["stateHash"]);
}

// ---- life ------------------------------------------------------------------------------------

/// A perspective camera at the origin looking along +z, a merger whose far pieces live
/// `farLife` seconds by level and are far beyond `farDistance`, and the objects of `pieces`.
std::string Loose(const std::string& pieces, const std::string& farLife = "[1]",
                  const std::string& farDistance = "30") {
    // `pieces` must be empty or start with a comma, as Piece's output does, because it follows the
    // Merger object directly.
    return R"({
      "resources": {"Box": {"kind": "mesh", "generator": "box"},
                    "M": {"kind": "material", "generator": "material"}},
      "objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
                                                              {"type": "CameraInstance"}]},
        {"name": "Merger", "components": [{"type": "CombineShatterMesh",
           "_shatteredBuildingMF": "Merger/mesh", "_farLife": )" +
           farLife + R"(, "_farDistance": )" + farDistance + R"(}],
         "children": [{"name": "mesh", "components": [{"type": "MeshFilter"},
                                                     {"type": "MeshRenderer", "materials": ["M"]}]}]})" +
           pieces + "]}";
}

// Gravity is off so that a piece stays where it was put, and its distance from the camera remains
// the one its case names.
std::string Piece(const std::string& name, const Vec3& at) {
    std::ostringstream o;
    o << R"(, {"name": ")" << name << R"(", "layer": 9, "position": [)" << at.x << ", " << at.y
      << ", " << at.z << R"(], "components": [{"type": "Rigidbody", "useGravity": false},
          {"type": "BoxCollider"}, {"type": "MeshFilter", "mesh": "Box"},
          {"type": "MeshRenderer", "materials": ["M"]}, {"type": "PieceRigidbody"}]})";
    return o.str();
}

// Read off the piece after the run: Kept still has its body, Merged has lost the body but still
// exists, and Discarded is gone altogether.
enum class Fate { Kept, Merged, Discarded };

TEST_F(DebrisLevelFixture, FarAndUnseenPiecesLeavePhysicsSoonerOnALevelThatAsksForIt) {
    struct Case {
        const char* name;
        Vec3 at;
        bool spinning; ///< never comes to rest
        Fate level0, level2;
    };
    // The camera looks along +z and far starts at 30, so z 10 is near, 45 is far and -10 is behind
    // it. Resting pieces that are far or unseen merge; a spinning one is dropped if unseen but
    // kept if in view, however far. The life list "[1]" has an entry for level 0 and none for
    // level 2, where everything stays.
    const Case cases[] = {
        {"NearResting", {0, 0, 10}, false, Fate::Kept, Fate::Kept},
        {"NearSpinning", {2, 0, 10}, true, Fate::Kept, Fate::Kept},
        {"FarResting", {0, 0, 45}, false, Fate::Merged, Fate::Kept},
        {"FarSpinning", {4, 0, 45}, true, Fate::Kept, Fate::Kept},
        {"UnseenResting", {0, 0, -10}, false, Fate::Merged, Fate::Kept},
        {"UnseenSpinning", {3, 0, -10}, true, Fate::Discarded, Fate::Kept},
    };
    std::string pieces;
    for (const Case& c : cases)
        pieces += Piece(c.name, c.at);
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        engine.Prefs().SetInt("Resolution", level);
        Load(Loose(pieces));
        Frames(1);
        // Held as Ref because a discarded piece is destroyed during the run; the check below
        // relies on the reference then reading as null.
        std::vector<Ref<PieceRigidbody>> loose;
        for (const Case& c : cases) {
            auto* piece = Get(c.name).GetComponent<PieceRigidbody>();
            // These pieces belong to no storey, so the test releases them and enters them in the
            // merger's static list itself.
            piece->Release();
            CombineShatterMesh::_pieceRigidbodies.emplace_back(piece);
            if (c.spinning) {
                // Without drag the spin does not fade, so the body cannot settle and fall asleep
                // during the 5 s.
                piece->_rigidbody->SetAngularDrag(0);
                piece->_rigidbody->SetAngularVelocity({0, 3, 0});
            }
            loose.emplace_back(piece);
        }
        // Long enough for resting bodies to fall asleep and a merge pass to follow.
        Frames(5 * 60);
        for (size_t i = 0; i < loose.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const Fate want = level == 0 ? c.level0 : c.level2;
            PieceRigidbody* piece = loose[i].Get();
            // The null test comes first, since `_rigidbody` can be read only on a piece that still
            // exists.
            Fate got = !piece ? Fate::Discarded : piece->_rigidbody ? Fate::Kept : Fate::Merged;
            EXPECT_EQ(int(got), int(want));
            if (got == Fate::Merged) {
                EXPECT_FALSE(piece->GetGameObject().ActiveSelf()) << "drawn in the combined mesh";
            }
        }
    }
}

TEST_F(DebrisLevelFixture, BadPieceLivesAreRefused) {
    // In the second row the 2 is a valid life, so the error must name index 1. The scenes hold no
    // pieces: the merger's own fields are enough to refuse the load.
    const BadCase cases[] = {
        {"a life of nothing", Loose("", "[0]"), {"test.json", "_farLife/0", "above 0 seconds"}},
        {"a negative life", Loose("", "[2, -1]"), {"_farLife/1"}},
        {"a distance of nothing", Loose("", "[1]", "0"), {"_farDistance", "a distance above 0"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
