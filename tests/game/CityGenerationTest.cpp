// The city generators in small scenes: what each one draws, in which order, and what it
// builds from the draws. Expected draws come from a second generator seeded as the shared one
// was, so a draw made out of order or left out shows up as a different city.

#include "GameFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/city/Billboard.h"
#include "game/city/BillboardSpawner.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"
#include "game/city/CitySpawner.h"
#include "game/city/OrthoCitySpawner.h"
#include "game/traffic/CarManager.h"
#include "tests/support/LoadErrors.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace sm::test {
namespace {

// A storey whose block stands on a child, its top section `height` up, and its broken version
// beside it (off to +z, so that its world placement can be told from the storey's).
std::string Storey(const std::string& name, float height) {
    // The height is spliced into the JSON twice, as the collider's size and as the local y of the
    // top section, so the next storey stands a full block height up. std::to_string writes a plain
    // decimal such as 3.000000, which JSON reads as a number.
    std::string h = std::to_string(height);
    return "\"" + name + R"(": {"name": ")" + name + R"(", "children": [
      {"name": "Block", "layer": 10, "components": [
        {"type": "BoxCollider", "size": [4, )" +
           h + R"(, 4], "center": [0, 1, 0]},
        {"type": "BuildingBlock", "_shatteredBlock": "Broken", "_damagedPSPrefab": "@Dust",
         "_nextSection": "Block/Top", "_roofPrefab": "@Roof"}],
       "children": [{"name": "Top", "position": [0, )" +
           h + R"(, 0]}]},
      {"name": "Broken", "position": [0, 0, 2]}]})";
}

// Template entries shared by every document here. StoreyA and StoreyB differ in height, so a
// chain's spacing shows which template it came from. Flat has a BuildingBlock but no _nextSection,
// and Roof has no BuildingBlock, which the refusal cases need. Shop's walls are 2 by 0.8 around
// its spot, twice the half-sizes in _dimensions, and reach from 0.01 below the pivot to 1.19 above
// it.
const std::string kTemplates = Storey("StoreyA", 3) + "," + Storey("StoreyB", 2.5f) + R"(,
  "Dust": {"name": "Dust", "components": [{"type": "GfxEffect"}]},
  "Roof": {"name": "Roof"},
  "Flat": {"name": "Flat", "components": [{"type": "BuildingBlock",
    "_shatteredBlock": "@Dust", "_damagedPSPrefab": "@Dust"}]},
  "LotA": {"name": "LotA"},
  "LotB": {"name": "LotB"},
  "SignA": {"name": "SignA"},
  "SignB": {"name": "SignB"},
  "Shop": {"name": "Shop", "components": [{"type": "BuildingToSpawn", "_dimensions": [1, 0.4]}],
    "children": [{"name": "Walls", "position": [0, 0.59, 0],
                  "components": [{"type": "BoxCollider", "size": [2, 1.2, 0.8]}]}]},
  "Hut": {"name": "Hut", "layer": 10, "components": [{"type": "BoxCollider"}]},
  "Taxi": {"name": "Taxi", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
                                          {"type": "Car"}]})";

// Wraps objects and templates into a whole level document. The extra templates are appended
// straight after kTemplates, so a non-empty string has to begin with its own comma. The objects
// string stands alone in its array and may be empty, which loads the templates and nothing else.
std::string Doc(const std::string& objects, const std::string& extraTemplates = "") {
    return R"({
  "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground"}},
  "resources": {"M0": {"kind": "mesh", "generator": "box", "size": [1, 1, 1]},
                "M1": {"kind": "mesh", "generator": "box", "size": [2, 1, 1]},
                "M2": {"kind": "mesh", "generator": "box", "size": [3, 1, 1]}},
  "templates": {)" +
           kTemplates + extraTemplates + R"(},
  "objects": [)" +
           objects + "]}";
}

// One root object with a single component. The fields are JSON members without a leading comma,
// because the comma is added here when there are any. The yaw is in degrees about the vertical,
// and tests pass an odd one to show whether a generator takes its own turn into account.
std::string Object(const std::string& name, Vec3 at, const std::string& component,
                   const std::string& fields, float yaw = 0) {
    char pose[128];
    // The %g format keeps whole numbers short and writes six significant digits at most, so
    // positions passed here should be simple values if a test compares them closely.
    std::snprintf(pose, sizeof pose, R"("position": [%g, %g, %g], "rotation": [0, %g, 0])", at.x,
                  at.y, at.z, yaw);
    return R"({"name": ")" + name + "\", " + pose + R"(, "components": [{"type": ")" + component +
           "\"" + (fields.empty() ? "" : ", " + fields) + "}]}";
}

// Looks at direct children only, which is what lets CheckBuilding tell a storey hung from the
// spawner from one hung from another storey. The result keeps the child order.
std::vector<GameObject*> ChildrenNamed(const GameObject& o, const std::string& name) {
    std::vector<GameObject*> out;
    for (Transform* t : o.GetTransform().Children())
        if (t->GetGameObject().Name() == name)
            out.push_back(&t->GetGameObject());
    return out;
}

// Keeps the scene's root order, which the strip test relies on to match shops with attempts in the
// order they were drawn.
std::vector<GameObject*> RootsNamed(const Scene& scene, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* o : scene.Roots())
        if (o->Name() == name)
            out.push_back(o);
    return out;
}

// The tolerance of a tenth of a millimetre at one unit per metre absorbs the rounding of chained
// transforms, yet is far below the distances the tests tell apart.
bool Near(Vec3 a, Vec3 b) {
    return glm::distance(a, b) < 1e-4f;
}
// Compares by the angle between the turns, not by components, since q and -q stand for the same
// rotation.
bool SameTurn(Quat a, Quat b) {
    return math::Angle(a, b) < 1e-3f;
}
Quat Yaw(float degrees) {
    return math::Euler({0, degrees, 0});
}

struct CityGenFixture : GameFixture {
    /// Seeds the shared generator and the local clock, then loads and creates the scene.
    Scene& LoadAt(uint64_t seed, const std::string& doc, int64_t ticks = 1'000'003,
                  int64_t tickStep = SteppingClock::kDefaultStep) {
        // The clock and the seed must be in place before Load, because generators run while the
        // scene is being created. A tickStep of 0 makes the clock stand still, so that all
        // building spawners read the same time.
        engine.SetClock(std::make_unique<SteppingClock>(ticks, tickStep));
        engine.GetRandom().Seed(seed);
        return Load(doc);
    }
    /// The next draw of the shared generator matches `ref`'s: both made the same number.
    void ExpectSameDrawsAs(Random& ref) {
        // Takes one more number from each generator, so it belongs at the end of a replay. A draw
        // too many or too few on either side leaves the two at different points in the sequence
        // and the numbers differ.
        EXPECT_EQ(engine.GetRandom().NextU32(), ref.NextU32()) << "as many draws as expected";
    }
};

// ---- buildings ------------------------------------------------------------------------------

struct Building {
    // The last entry is the storey that carries the roof, if there is one.
    std::vector<GameObject*> storeys; // bottom up
    float yaw = 0;
};

// Finds the point where the next storey, or the roof, is to stand. The path is the one Storey
// writes, so this works for storeys made from those templates and not for Flat, which has no such
// child.
Transform& Top(const GameObject& storey) {
    return *storey.GetTransform().Find("Block/Top");
}

/// Walks a spawner's building and checks how it hangs together: each storey on the one below
/// at its top section, one template and one yaw, the broken versions and the roof under the
/// spawner, every block told the street's traffic.
Building CheckBuilding(BuildingSpawner& spawner, bool roofWanted) {
    GameObject& root = spawner.GetGameObject();
    Building b;
    // Either template may have been drawn, so the candidates of both names are gathered and their
    // sum must be one. A second storey wrongly hung from the spawner would also be caught here.
    auto firsts = ChildrenNamed(root, "StoreyA");
    for (GameObject* o : ChildrenNamed(root, "StoreyB"))
        firsts.push_back(o);
    EXPECT_EQ(firsts.size(), 1u) << "only the first storey hangs from the spawner";
    // The check above does not stop the test, so an empty result has to leave here before
    // firsts[0] is read.
    if (firsts.empty())
        return b;
    const std::string name = firsts[0]->Name();
    // Climbs the chain by looking for a child of the same name in each storey. A storey of the
    // other template further up would not be followed, so a mixed building comes out too short.
    for (GameObject* s = firsts[0]; s;) {
        b.storeys.push_back(s);
        auto above = ChildrenNamed(*s, name);
        EXPECT_LE(above.size(), 1u);
        s = above.empty() ? nullptr : above[0];
    }
    // Rounding removes the small error of going through a quaternion, so that yaws can be compared
    // exactly and kept in a set.
    b.yaw = std::round(math::ToEuler(firsts[0]->GetTransform().Rotation()).y);
    // A yaw of zero can come back as 359.99, which rounds to 360. It is folded to 0 so that one
    // direction does not count as two.
    if (b.yaw >= 359.5f)
        b.yaw = 0;
    // The spawner's _building field moves up with the chain and ends on the topmost storey.
    EXPECT_EQ(spawner._building.Get(), b.storeys.back()) << "the storey placed last";

    // The first storey stands on the spawner itself. For three storeys of StoreyA on a spawner at
    // height 0.5, the expected heights are 0.5, 3.5 and 6.5, and the roof comes at 9.5.
    Vec3 expectedAt = root.GetTransform().Position();
    for (GameObject* s : b.storeys) {
        Transform& t = s->GetTransform();
        EXPECT_TRUE(Near(t.Position(), expectedAt)) << "on the top section below it";
        EXPECT_TRUE(SameTurn(t.Rotation(), Yaw(b.yaw))) << "one yaw for every storey";
        BuildingBlock& block = *s->GetComponentInChildren<BuildingBlock>(true);
        EXPECT_EQ(block.CarManager.Get(), spawner._carManager.Get());
        // The block's reference must lead to this storey's own copy of the broken version, which
        // has left the storey and now hangs from the spawner.
        GameObject& broken = *block._shatteredBlock;
        EXPECT_EQ(broken.Parent(), &root) << "broken versions hang from the spawner";
        // In the template the broken version is 2 along z from the storey, so the offset turns
        // with the building: at a yaw of 330 it is about 1.73 along z and 1 along x. Had only the
        // local position been kept on reparenting, it would be measured from the spawner, which
        // has a different turn and height.
        EXPECT_TRUE(
            Near(broken.GetTransform().Position(), t.Position() + Yaw(b.yaw) * Vec3(0, 0, 2)))
            << "its world placement kept";
        // Carries the height on to the next pass. After the last pass it holds the top of the
        // whole building, where the roof is expected.
        expectedAt = Top(*s).Position();
    }
    // One broken version per storey, so none was left behind in a storey and none was made twice.
    EXPECT_EQ(ChildrenNamed(root, "Broken").size(), b.storeys.size());
    auto roofs = ChildrenNamed(root, "Roof");
    EXPECT_EQ(roofs.size(), roofWanted ? 1u : 0u);
    if (!roofs.empty()) {
        EXPECT_TRUE(Near(roofs[0]->GetTransform().Position(), expectedAt)) << "on the top storey";
        EXPECT_TRUE(SameTurn(roofs[0]->GetTransform().Rotation(), Yaw(b.yaw)));
    }
    return b;
}

// The street the buildings stand on: a manager that level data accepts, switched off so that
// its traffic draws nothing from the generator these tests replay.
const std::string kStreet = R"({"name": "Street", "children": [{"name": "L"}, {"name": "R"}],
  "components": [{"type": "CarManager", "enabled": false, "_leftSpawnNode": "Street/L",
                  "_rightSpawnNode": "Street/R", "_carObjects": ["@Taxi"]}]})";

// A row of spawners 10 apart after the street, each turned by 7 degrees. No building yaw is 7 or a
// multiple of 15 away from it, so a building that took over its spawner's turn would show. Extra
// fields go last in the component and need no leading comma.
std::string Buildings(int count, const std::string& fields) {
    std::string objects = kStreet;
    for (int i = 0; i < count; ++i)
        objects +=
            "," + Object("Spawner" + std::to_string(i), {10.0f * float(i), 0.5f, 3},
                         "BuildingSpawner",
                         R"("_buildings": ["@StoreyA", "@StoreyB"], "_carManager": "Street")" +
                             (fields.empty() ? "" : ", " + fields),
                         7);
    return objects;
}

TEST_F(CityGenFixture, EveryBuildingIsAChainOfOneStoreyTemplateAtOneYaw) {
    // The storeys and yaws are collected over many buildings and compared as whole sets, so a
    // value that never comes up fails as surely as one that should not.
    struct Case {
        const char* name;
        std::string fields;
        std::set<int> storeys;
        bool roof;
    };
    // The upper bound is left out of the draw: the defaults give 1 or 2 storeys, and bounds of 2
    // and 4 give 2 or 3. Equal bounds leave no range to draw from and give that very number, here
    // 3.
    const Case cases[] = {
        {"defaults", "", {1, 2}, true},
        {"equal bounds", R"("_minStories": 3, "_maxStories": 3)", {3}, true},
        {"no roof", R"("_noRoof": true, "_minStories": 2, "_maxStories": 4)", {2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty buildings are enough for each storey count, yaw and template to turn up. The clock
        // moves on between readings here, so the buildings differ, and its fixed start makes the
        // outcome repeatable.
        LoadAt(5, Doc(Buildings(40, c.fields)));
        std::set<int> storeys;
        std::set<float> yaws;
        std::set<std::string> templates;
        for (BuildingSpawner* spawner : S().FindObjectsOfType<BuildingSpawner>()) {
            Building b = CheckBuilding(*spawner, c.roof);
            storeys.insert(int(b.storeys.size()));
            yaws.insert(b.yaw);
            templates.insert(b.storeys.at(0)->Name());
        }
        EXPECT_EQ(storeys, c.storeys);
        // Turned by 0, -15, -30 or -45 degrees about the vertical.
        EXPECT_EQ(yaws, (std::set<float>{0, 315, 330, 345})) << "the spawner's own turn ignored";
        EXPECT_EQ(templates.size(), 2u);
    }
}

TEST_F(CityGenFixture, SpawnersWithinOneClockTickBuildAlikeFromItsLowBits) {
    // The low 32 bits hold 4242 and the 7 lies above them. A seed taken from the whole number, or
    // from the upper half, would not match the reference generator seeded with 4242.
    const int64_t ticks = (int64_t{7} << 32) + 4242;
    Random ref(4242);
    // The three draws have to be made in this order: template, storey count, then yaw. Integer
    // ranges leave out their upper end, so this one gives 0 or 1, the index into _buildings.
    const std::string name = ref.Range(0, 2) ? "StoreyB" : "StoreyA";
    // The lower bound is the default of 1 and the upper is the 5 set below, so the result is 1 to
    // 4.
    const size_t storeys = size_t(ref.Range(1, 5));
    const int turns = ref.Range(0, 4);
    // The building turns backwards in steps of 15 degrees, while CheckBuilding reports yaws from 0
    // up to 360. Two steps, for example, are -30 degrees and are read as 330.
    const float yaw = turns == 0 ? 0.0f : 360.0f - 15.0f * float(turns);

    // With a step of 0 all six spawners read the same tick and reseed alike. The seed of 5 given
    // here has no effect on the buildings.
    LoadAt(5, Doc(Buildings(6, R"("_maxStories": 5)")), ticks, 0);
    for (BuildingSpawner* spawner : S().FindObjectsOfType<BuildingSpawner>()) {
        Building b = CheckBuilding(*spawner, true);
        ASSERT_EQ(b.storeys.size(), storeys);
        EXPECT_EQ(b.storeys[0]->Name(), name);
        EXPECT_EQ(b.yaw, yaw);
    }
    // The last spawner's reseed is followed by just the three draws replayed above, so placing
    // storeys and the roof takes nothing from the generator.
    ExpectSameDrawsAs(ref);
}

TEST_F(CityGenFixture, ABuildingWithoutAStreetLeavesItsBlocksWithout) {
    LoadAt(5,
           Doc(Object("Spawner", {0, 0, 0}, "BuildingSpawner", R"("_buildings": ["@StoreyA"])")));
    // CheckBuilding compares each block's manager with the spawner's, and both are empty here. The
    // loop below then makes sure that they are empty and not merely equal.
    Building b = CheckBuilding(*Get("Spawner").GetComponent<BuildingSpawner>(), true);
    for (GameObject* s : b.storeys)
        EXPECT_FALSE(s->GetComponentInChildren<BuildingBlock>(true)->CarManager);
}

// ---- the grid -------------------------------------------------------------------------------

TEST_F(CityGenFixture, TheGridLaysOutFiveRowsOfFiveAlongTheWorldAxes) {
    // An origin off zero and a turn of 30 degrees show which part of the spawner's pose counts:
    // the blocks start from its position but ignore its rotation.
    const Vec3 origin(3, 1, 4);
    LoadAt(99,
           Doc(Object("Grid", origin, "CityBlockSpawner", R"("_nodes": ["@LotA", "@LotB"])", 30)));
    Random ref(99);
    GameObject& grid = Get("Grid");
    ASSERT_EQ(grid.GetTransform().ChildCount(), 25u);
    std::set<float> yaws;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
            // For each block the yaw is drawn before the template. Swapping the two draws would
            // give another city from the same seed.
            float yaw = 90.0f * float(ref.Range(0, 4));
            const char* name = ref.Range(0, 2) ? "LotB" : "LotA";
            // Children are in row order, five to a row. Row 4, column 2 is child 22, and it stands
            // at (3 + 14, 1, 4 - 28), which is (17, 1, -24).
            Transform& block = grid.GetTransform().Child(size_t(r * 5 + c));
            EXPECT_EQ(block.GetGameObject().Name(), name);
            EXPECT_TRUE(Near(block.Position(), origin + Vec3(7 * c, 0, -7 * r)));
            EXPECT_TRUE(SameTurn(block.Rotation(), Yaw(yaw)));
            yaws.insert(yaw);
        }
    // Confirms that this seed brings up all four quarter turns, so the comparison above was not
    // passed on a single yaw.
    EXPECT_EQ(yaws.size(), 4u);
    ExpectSameDrawsAs(ref);
}

TEST_F(CityGenFixture, BuildingsInsideABlockAreBuiltBeforeTheNextBlockIsDrawn) {
    // Each block's building reseeds the shared generator from a clock that stands still, so
    // every block after the first is drawn from that seed, three draws in.
    const std::string lots = R"(,
      "BuiltA": {"name": "BuiltA", "children": [{"name": "Spawner", "components": [
        {"type": "BuildingSpawner", "_buildings": ["@StoreyA"]}]}]},
      "BuiltB": {"name": "BuiltB", "children": [{"name": "Spawner", "components": [
        {"type": "BuildingSpawner", "_buildings": ["@StoreyB"]}]}]})";
    // The clock is fixed at 1234 and the grid starts from seed 99, so the blocks show which of the
    // two seeds they were drawn from.
    LoadAt(99,
           Doc(Object("Grid", {0, 0, 0}, "CityBlockSpawner", R"("_nodes": ["@BuiltA", "@BuiltB"])"),
               lots),
           1234, 0);
    // Only block 0 comes from the original seed, since its building reseeds the generator before
    // block 1 is drawn.
    Random first(99);
    float firstYaw = 90.0f * float(first.Range(0, 4));
    const char* firstName = first.Range(0, 2) ? "BuiltB" : "BuiltA";
    Random rest(1234);
    // With one template in the list this can only give 0, but the call stays in the replay to keep
    // the sequence in step.
    rest.Range(0, 1); // the building's template, storey count and yaw
    rest.Range(1, 3);
    rest.Range(0, 4);
    float restYaw = 90.0f * float(rest.Range(0, 4));
    const char* restName = rest.Range(0, 2) ? "BuiltB" : "BuiltA";

    Transform& grid = Get("Grid").GetTransform();
    ASSERT_EQ(grid.ChildCount(), 25u);
    EXPECT_EQ(grid.Child(0).GetGameObject().Name(), firstName);
    EXPECT_TRUE(SameTurn(grid.Child(0).Rotation(), Yaw(firstYaw)));
    // Each block's building sets the generator back to 1234 and makes the same three draws, so
    // blocks 1 to 24 all get the same template and yaw. If buildings waited until the grid was
    // finished, the blocks would follow seed 99 instead and differ.
    for (size_t i = 1; i < 25; ++i) {
        EXPECT_EQ(grid.Child(i).GetGameObject().Name(), restName) << i;
        EXPECT_TRUE(SameTurn(grid.Child(i).Rotation(), Yaw(restYaw))) << i;
    }
}

// ---- billboards -----------------------------------------------------------------------------

TEST_F(CityGenFixture, ABillboardGoesUpOnFiveDrawsInNineOnceTheSceneStarts) {
    int placed = 0, skipped = 0;
    // Several seeds are needed because a single load shows just one of the two outcomes. The
    // counters at the end make sure both were met.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LoadAt(seed, Doc(Object("Spot", {2, 3, 4}, "BillboardSpawner",
                                R"("_billboards": ["@SignA", "@SignB"])", 20)));
        GameObject& spot = Get("Spot");
        EXPECT_EQ(spot.GetTransform().ChildCount(), 0u) << "nothing before the start";
        // The spawner acts when the first frame starts the scene, unlike the building and grid
        // generators, whose work is done by the time loading returns.
        Frames(1);
        Random ref(seed);
        // The range gives 1 to 9. The values 1 to 4 leave the spot empty and 5 to 9 put up a
        // billboard, hence five in nine.
        if (ref.Range(1, 10) < 5) {
            EXPECT_EQ(spot.GetTransform().ChildCount(), 0u);
            ++skipped;
            continue;
        }
        ++placed;
        // The template is drawn only after the spot has been accepted, so a skipped spot makes no
        // second draw.
        const char* name = ref.Range(0, 2) ? "SignB" : "SignA";
        ASSERT_EQ(spot.GetTransform().ChildCount(), 1u);
        Transform& sign = spot.GetTransform().Child(0);
        EXPECT_EQ(sign.GetGameObject().Name(), name);
        EXPECT_TRUE(Near(sign.Position(), {2, 3, 4}));
        // A billboard takes over the position and the turn of its spawner, in contrast to
        // buildings and city blocks.
        EXPECT_TRUE(SameTurn(sign.Rotation(), Yaw(20)));
        ExpectSameDrawsAs(ref);
    }
    EXPECT_GT(placed, 0);
    EXPECT_GT(skipped, 0);
}

TEST_F(CityGenFixture, SignsAreChosenAfterTheWholeGridHasBeenDrawn) {
    const std::string lot = R"(,
      "Lot": {"name": "Lot", "children": [{"name": "Spot", "components": [
        {"type": "BillboardSpawner", "_billboards": ["@Sign"]}]}]},
      "Sign": {"name": "Sign", "components": [{"type": "MeshFilter"},
        {"type": "Billboard", "_frames": ["M0", "M1"]}]})";
    // The first node has a billboard spot and the second, LotA, has none, so the replay must know
    // which blocks are lots before it can tell how many sign draws follow.
    LoadAt(17, Doc(Object("Grid", {0, 0, 0}, "CityBlockSpawner", R"("_nodes": ["@Lot", "@LotA"])"),
                   lot));
    Frames(1);
    Random ref(17);
    std::vector<bool> isLot;
    // First come all the grid's draws, two per block, with nothing in between. Blocks are made
    // while loading but their spots wait for the first frame, so the sign draws begin after 50
    // grid draws.
    for (int i = 0; i < 25; ++i) {
        ref.Range(0, 4);
        // Index 0 is the node with the spot.
        isLot.push_back(ref.Range(0, 2) == 0);
    }
    Transform& grid = Get("Grid").GetTransform();
    int signs = 0;
    for (size_t i = 0; i < 25; ++i) {
        if (!isLot[i])
            continue;
        // Spots are settled in grid order. An empty one takes a single draw and a filled one takes
        // four, because the new sign makes its own two draws before the next spot is looked at.
        bool up = ref.Range(1, 10) >= 5;
        if (up) {
            ref.Range(0, 1);        // which sign
            ref.Range(0.0f, 0.25f); // the sign's own start: its timer, then its frame
            ref.Range(0, 2);
            ++signs;
        }
        Transform* spot = grid.Child(i).Find("Spot");
        ASSERT_TRUE(spot) << i;
        EXPECT_EQ(spot->ChildCount(), up ? 1u : 0u) << i;
    }
    // Without at least one sign the draws that a sign makes for itself would not have been tested.
    EXPECT_GT(signs, 0);
    ExpectSameDrawsAs(ref);
}

// The frames are passed as the text of a JSON array. Each sign gets a MeshFilter beside its
// Billboard, since that is where the current mesh is shown.
std::string Signs(int count, const std::string& frames, float speed = 0.5f) {
    std::string objects;
    for (int i = 0; i < count; ++i)
        objects +=
            std::string(i ? "," : "") + R"({"name": "Sign)" + std::to_string(i) +
            R"(", "components": [{"type": "MeshFilter"}, {"type": "Billboard", "_frames": )" +
            frames + R"(, "_speed": )" + std::to_string(speed) + "}]}";
    return objects;
}

TEST_F(CityGenFixture, ASignStartsAtARandomFramePartWayIntoItsShowing) {
    // No frame is run after loading, so the values checked below are those the signs set while the
    // scene was created, in object order.
    LoadAt(31, Doc(Signs(6, R"(["M0", "M1", "M2"])")));
    Random ref(31);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        GameObject& o = Get("Sign" + std::to_string(i));
        Billboard& sign = *o.GetComponent<Billboard>();
        // Exact comparison is right here, because both sides come from the same call on generators
        // in the same state. The waiting time is drawn before the frame, and the order matters for
        // every later sign as well.
        EXPECT_EQ(sign._wait, ref.Range(0.0f, 0.25f));
        EXPECT_EQ(sign.frame, ref.Range(0, 3));
        EXPECT_EQ(sign._meshFilter.Get(), o.GetComponent<MeshFilter>());
        // The chosen mesh is already on the filter, so a sign does not show some other mesh until
        // its first turn.
        EXPECT_EQ(o.GetComponent<MeshFilter>()->SharedMesh(), sign._frames.at(size_t(sign.frame)));
    }
}

TEST_F(CityGenFixture, TheFlipBookTurnsEverySpeedSecondsAndDropsTheTimeBeyond) {
    struct Case {
        const char* name;
        std::string frames;
        float dt;
        std::vector<int> shown; // after each frame
        std::vector<float> waits;
    };
    // The speed is 0.5 seconds. With steps of 0.3 the timer goes 0.3, then 0.6, which turns the
    // page and restarts at 0, losing the extra 0.1. Steps of 0.25 add up to exactly 0.5 in binary,
    // which shows that reaching the speed is enough. With one mesh the frame wraps to itself but
    // the timer still restarts.
    const Case cases[] = {
        {"past the speed",
         R"(["M0", "M1", "M2"])",
         0.3f,
         {0, 1, 1, 2, 2, 0},
         {0.3f, 0, 0.3f, 0, 0.3f, 0}},
        {"right on the speed",
         R"(["M0", "M1", "M2"])",
         0.25f,
         {0, 1, 1, 2, 2, 0},
         {0.25f, 0, 0.25f, 0, 0.25f, 0}},
        {"one mesh", R"(["M1"])", 0.3f, {0, 0, 0, 0, 0, 0}, {0.3f, 0, 0.3f, 0, 0.3f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadAt(3, Doc(Signs(1, c.frames)));
        Billboard& sign = *Get("Sign0").GetComponent<Billboard>();
        MeshFilter& filter = *Get("Sign0").GetComponent<MeshFilter>();
        // Replaces the random start so that the tables hold. Only the fields are changed, so the
        // filter goes on showing the mesh drawn at the start until the first turn.
        sign._wait = 0;
        sign.frame = 0;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            Frames(1, c.dt);
            EXPECT_EQ(sign.frame, c.shown[i]) << "after frame " << i;
            EXPECT_NEAR(sign._wait, c.waits[i], 1e-5f) << "after frame " << i;
            // A wait of 0 marks the frames on which the page turned. On the others the mesh may
            // still be the random one from the start, so it is compared only here.
            if (c.waits[i] == 0) {
                EXPECT_EQ(filter.SharedMesh(), sign._frames[size_t(sign.frame)]) << i;
            }
        }
    }
}

// ---- the strip ------------------------------------------------------------------------------

TEST_F(CityGenFixture, ABuildingPlacedAMomentAgoIsSeenByTheNextOverlap) {
    // The strip and area generators end only because each placement turns later attempts
    // down within the same loop, with no physics step in between.
    const std::string extra = R"(,
      "Pillar": {"name": "Pillar", "components": [{"type": "BoxCollider"}]},
      "Walled": {"name": "Walled", "children": [{"name": "Wall", "position": [0, 1, 0],
                  "components": [{"type": "BoxCollider"}]}]},
      "Moving": {"name": "Moving", "components": [{"type": "Rigidbody", "isKinematic": true},
                  {"type": "BoxCollider"}]})";
    // The scene starts with no objects, so any hit below comes from the clone just made.
    LoadAt(1, Doc("", extra));
    PhysicsSystem& physics = *PhysicsSystem::Of(S());
    float x = 0;
    for (const char* name : {"Pillar", "Walled", "Moving"}) {
        SCOPED_TRACE(name);
        // Each template gets its own place, 10 apart, so an earlier clone cannot be counted for a
        // later one.
        x += 10;
        // The same box is tested before and after placing, so the hit can only come from the
        // placement. The three templates cover a collider on the object itself, one on a child,
        // and one on a kinematic body.
        EXPECT_TRUE(physics.OverlapBox({x, 1, 0}, Vec3(0.4f), math::Identity()).empty());
        S().Instantiate(*S().Template(name), {x, 0.5f, 0}, math::Identity());
        std::array<Collider*, 4> hits{};
        // The overload with a buffer returns the number of hits, and one collider must be reported
        // exactly once.
        EXPECT_EQ(physics.OverlapBox({x, 1, 0}, Vec3(0.4f), math::Identity(), hits), 1);
    }
}

/// A static box, written before a generator so that it stands when the generator runs.
std::string Blocker(float y, Vec3 size, int layer) {
    char buf[256];
    std::snprintf(buf, sizeof buf, R"({"name": "Blocker", "layer": %d, "position": [0, %g, 0],
        "components": [{"type": "BoxCollider", "size": [%g, %g, %g]}]},)",
                  layer, y, size.x, size.y, size.z);
    return buf;
}

// The spawner stands at (100, 3, 50) with a turn of 40 degrees, none of which appears in the
// results: shops are placed around the world origin, at a fixed height and unturned.
std::string Strip(const std::string& before = "") {
    return Doc(before + Object("Strip", {100, 3, 50}, "CitySpawner",
                               R"("_cityTypes": [{"_buildingsToSpawn": ["@Shop"]}])", 40));
}

struct Attempt {
    float x;
    int z;
};
// Replays the three draws of one attempt on the strip, whether or not a shop was placed.
Attempt Draw(Random& r) {
    // The members of a braced list are evaluated from left to right, so x is certain to be drawn
    // before z. The float range gives x, and the integer range gives a row from -2 to 1.
    Attempt a{r.Range(-25.1f, 20.1f), r.Range(-2, 2)};
    // Has a single possible result here, and is called to keep the replay in step.
    r.Range(0, 1);
    return a;
}

TEST_F(CityGenFixture, TheStripFillsUntilAHundredSpotsInARowAreTurnedDown) {
    LoadAt(8, Strip());
    std::vector<GameObject*> shops = RootsNamed(S(), "Shop");
    ASSERT_GT(shops.size(), 5u);
    for (size_t i = 0; i < shops.size(); ++i) {
        Transform& t = shops[i]->GetTransform();
        EXPECT_FLOAT_EQ(t.Position().y, 14.21f);
        EXPECT_TRUE(SameTurn(t.Rotation(), math::Identity()));
        for (size_t j = 0; j < i; ++j) {
            Vec3 d = t.Position() - shops[j]->GetTransform().Position();
            // Rows lie on whole numbers, so an exact test is enough to find shops in the same row.
            // Neighbouring rows are 1 apart and the walls are 0.8 deep, so those cannot meet.
            if (d.z == 0) {
                // Walls 2 wide would touch at a distance of 2, and the 0.05 below that leaves room
                // for the tolerance of the overlap test.
                EXPECT_GE(std::abs(d.x), 1.95f) << "footprints in one row do not meet";
            }
        }
    }
    // Replay the attempts: each shop stands where one of them drew, in the order drawn, no
    // more than 100 attempts after the one before it; the strip then ends 100 attempts on.
    Random ref(8);
    // Both count attempts from the start, so their difference is the number of tries since the
    // last shop.
    int attempt = 0, lastPlaced = 0;
    for (GameObject* shop : shops) {
        Vec3 p = shop->GetTransform().Position();
        Attempt a{};
        // A shop's x is the very number drawn, so it can be compared exactly. If no attempt
        // matches, the loop gives up when the difference reaches 101, and the assertion below
        // reports the shop.
        do {
            a = Draw(ref);
            ++attempt;
        } while ((a.x != p.x || float(a.z) != p.z) && attempt - lastPlaced <= 100);
        ASSERT_LE(attempt - lastPlaced, 100) << "a shop at " << p.x << ", " << p.z;
        lastPlaced = attempt;
    }
    // The final run of failed attempts left no shops to find, but it did use up draws.
    for (int i = 0; i < 100; ++i)
        Draw(ref);
    ExpectSameDrawsAs(ref);
}

// A building with nothing in the band above its spot never turns a spot down: the strip ends
// at the first one placed, with a warning, rather than filling for ever.
TEST_F(CityGenFixture, ABuildingThatCannotFillItsSpotEndsTheStripWithAWarning) {
    std::vector<std::string> warnings;
    // The sink refers to the local list, so the previous sink has to be put back before the list
    // goes out of scope. That is done right after the load, ahead of any assertion that could
    // leave the test early.
    auto previous = log::SetSink([&](log::Level level, const std::string& m) {
        if (level == log::Level::Warning)
            warnings.push_back(m);
    });
    LoadAt(8, Doc(Object("Strip", {100, 3, 50}, "CitySpawner",
                         R"("_cityTypes": [{"_buildingsToSpawn": ["@Hollow"]}])", 40),
                  R"(, "Hollow": {"name": "Hollow", "components": [
                        {"type": "BuildingToSpawn", "_dimensions": [1, 0.4]}]})"));
    log::SetSink(previous);
    EXPECT_EQ(RootsNamed(S(), "Hollow").size(), 1u);
    // Has to stop the test when it fails, because the next check reads the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Hollow\" has no collider in the band"), std::string::npos)
        << warnings[0];
}

TEST_F(CityGenFixture, OnlyCollidersInTheBandAboveAStripSpotTurnItDown) {
    struct Case {
        const char* name;
        std::string blocker;
        bool fills;
    };
    // A slab 100 by 10 covers every x and row the strip can draw, so it either blocks all spots or
    // none.
    auto blocker = [](float y, int layer) { return Blocker(y, {100, 0.6f, 10}, layer); };
    // The slab is 0.6 high. The first two reach from 14.5 to 15.1 and from 14.2 to 14.8 and block,
    // on either layer. The last two end at 14.2 and begin at 15.4, and leave the strip free to
    // fill.
    const Case cases[] = {
        {"ground in the band", blocker(14.8f, 12), false},
        {"a block in the band", blocker(14.5f, 10), false},
        {"below the band", blocker(13.9f, 10), true},
        {"above the band", blocker(15.7f, 12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadAt(8, Strip(c.blocker));
        EXPECT_EQ(RootsNamed(S(), "Shop").empty(), !c.fills);
        if (c.fills)
            continue;
        // With all spots blocked the strip stops after its first 100 attempts, and a blocked
        // attempt makes the same draws as a successful one.
        Random ref(8);
        for (int i = 0; i < 100; ++i)
            Draw(ref);
        ExpectSameDrawsAs(ref);
    }
}

// ---- the area -------------------------------------------------------------------------------

TEST_F(CityGenFixture, TheAreaGetsItsCountUnlessTenThousandAttemptsInARowFail) {
    struct Case {
        const char* name;
        Vec3 range;
        std::string blocker;
        int placed;
        int left;
        int limitChecker;
    };
    // A slab from 2.5 to 3.5 high around the spawner's height of 3, wide enough to cover the whole
    // range of the area.
    auto blocker = [](int layer) { return Blocker(3, {100, 1, 100}, layer); };
    // The count starts at its default of 20. In the range of 1 two huts can be at most 2 apart on
    // either axis, less than the clearance of 2.25, so one fits and 19 remain. Huts are on layer
    // 10, the layer that blocks, while the slab on layer 12 is ignored. The 99 given for y must
    // have no effect.
    const Case cases[] = {
        {"room for all", {30, 99, 30}, "", 20, 0, 0},
        {"room for one", {1, 0, 1}, "", 1, 19, 10000},
        {"blocked by a block", {30, 0, 30}, blocker(10), 0, 20, 10000},
        {"other layers do not block", {30, 0, 30}, blocker(12), 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char range[96];
        std::snprintf(range, sizeof range, R"("_spawnRange": [%g, %g, %g])", c.range.x, c.range.y,
                      c.range.z);
        LoadAt(21,
               Doc(c.blocker +
                   Object("Area", {50, 3, -40}, "OrthoCitySpawner",
                          std::string(R"("_buildingsToSpawn": ["@Hut", "@Hut"], )") + range, 30)));
        // The same template is listed twice, which gives the choice of building two possible
        // results without changing what is built.
        OrthoCitySpawner& area = *Get("Area").GetComponent<OrthoCitySpawner>();
        std::vector<GameObject*> huts = RootsNamed(S(), "Hut");
        EXPECT_EQ(int(huts.size()), c.placed);
        // The field is counted down as huts are placed, so it holds what is still missing when the
        // generator stops.
        EXPECT_EQ(area._numberToSpawn, c.left);
        // Counts failures since the last hut: 0 when the last attempt placed one, and 10000 when
        // the generator gave up.
        EXPECT_EQ(area._limitChecker, c.limitChecker);
        for (size_t i = 0; i < huts.size(); ++i) {
            Vec3 p = huts[i]->GetTransform().Position();
            // Only the height comes from the spawner. Its x of 50 and z of -40 lie outside the
            // range, so huts placed around it would fail the next two checks.
            EXPECT_FLOAT_EQ(p.y, 3) << "at the spawner's height";
            EXPECT_LE(std::abs(p.x), c.range.x) << "around the world origin";
            EXPECT_LE(std::abs(p.z), c.range.z);
            for (size_t j = 0; j < i; ++j) {
                Vec3 d = p - huts[j]->GetTransform().Position();
                // Being clear on one axis is enough, so the larger of the two distances is the one
                // that counts.
                EXPECT_GE(std::max(std::abs(d.x), std::abs(d.z)), 2.25f) << "kept clear";
            }
        }
        // The number of attempts is known only where the generator gave up. In the case with room
        // for one, the first attempt finds the area empty and places its hut, and 10000 failures
        // follow, so 10001 attempts are replayed. Each draws the template, x and z, and nothing
        // for y.
        if (c.limitChecker) {
            Random ref(21);
            for (int i = 0; i < c.placed + 10000; ++i) {
                ref.Range(0, 2);
                ref.Range(-c.range.x, c.range.x);
                ref.Range(-c.range.z, c.range.z);
            }
            ExpectSameDrawsAs(ref);
        }
    }
}

// ---- a city template --------------------------------------------------------------------------

TEST_F(CityGenFixture, GeneratorsInACityTemplateBuildWhenItIsCloned) {
    const std::string city = R"(,
      "City": {"name": "City", "children": [
        {"name": "Grid", "components": [{"type": "CityBlockSpawner", "_nodes": ["@LotA"]}]},
        {"name": "Strip", "components": [{"type": "CitySpawner",
          "_cityTypes": [{"_buildingsToSpawn": ["@Shop"]}]}]},
        {"name": "Area", "position": [0, -20, 0], "components": [{"type": "OrthoCitySpawner",
          "_buildingsToSpawn": ["@Hut"], "_numberToSpawn": 5, "_spawnRange": [20, 0, 20]}]}]})";
    // Loads the city as a template with no objects, so whatever stands in the scene later comes
    // from the clone.
    LoadAt(4, Doc("", city));
    EXPECT_TRUE(RootsNamed(S(), "Shop").empty()) << "templates never build";
    // No frame is run after cloning, so all three generators have finished by the time Instantiate
    // returns. City blocks become children of the grid, while shops and huts become roots of the
    // scene.
    GameObject& clone = S().Instantiate(*S().Template("City"));
    EXPECT_EQ(clone.GetTransform().Find("Grid")->ChildCount(), 25u);
    EXPECT_FALSE(RootsNamed(S(), "Shop").empty());
    EXPECT_EQ(RootsNamed(S(), "Hut").size(), 5u);
    // Cloning redirects references inside the copied tree, but the building list points outside it
    // and must go on naming the template itself.
    auto* strip = clone.GetTransform().Find("Strip")->GetGameObject().GetComponent<CitySpawner>();
    ASSERT_EQ(strip->_cityTypes.size(), 1u);
    EXPECT_EQ(strip->_cityTypes[0]._buildingsToSpawn.at(0)->GetGameObject().IsTemplate(), true)
        << "the clone still names the template";
    // Writing the scene out has to cope with the nested city types and their template references
    // after the generators have run.
    Json dumped = LevelData::Dump(S());
    EXPECT_NE(dumped.dump().find("_buildingsToSpawn"), std::string::npos);
}

// ---- level data the generators cannot work with ------------------------------------------

TEST_F(CityGenFixture, LevelDataTheGeneratorsCannotUseIsRefused) {
    // Puts a single faulty component into an otherwise valid document, so that the refusal can
    // only be about the fields passed in.
    auto one = [](const char* type, const std::string& fields) {
        return Doc(Object("G", {0, 0, 0}, type, fields));
    };
    // The path to that component, to which each case adds the field, and an index where a single
    // list entry is at fault.
    const std::string at = "/objects/0/components/0/";
    // Each case gives a document, then the path and the wording expected in the refusal. Similar
    // cases fail at different stages: a footprint of 1e30 fits in a float and is refused for its
    // size, while 1e39 does not fit and is refused as a vector. In the two cases that clone
    // themselves, the reference "." names the template it is written in, so building it would
    // never end.
    const BadCase cases[] = {
        {"no city blocks",
         one("CityBlockSpawner", R"("_nodes": [])"),
         {at + "_nodes", "at least one city-block template"}},
        {"a missing city block",
         one("CityBlockSpawner", R"("_nodes": ["@LotA", null])"),
         {at + "_nodes/1", "not null"}},
        {"no storeys",
         one("BuildingSpawner", R"("_buildings": [])"),
         {at + "_buildings", "at least one storey template"}},
        {"a missing storey",
         one("BuildingSpawner", R"("_buildings": [null])"),
         {at + "_buildings/0", "not null"}},
        {"a storey without a block",
         one("BuildingSpawner", R"("_buildings": ["@StoreyA", "@Roof"])"),
         {at + "_buildings/1", "BuildingBlock on it or below it"}},
        {"a block with no top",
         one("BuildingSpawner", R"("_buildings": ["@Flat"])"),
         {at + "_buildings/0", "_nextSection"}},
        {"a roof on no storey",
         one("BuildingSpawner", R"("_buildings": ["@StoreyA"], "_minStories": 0)"),
         {at + "_minStories", "at least 1"}},
        {"bounds the wrong way round",
         one("BuildingSpawner",
             R"("_buildings": ["@StoreyA"], "_minStories": 2, "_maxStories": 1)"),
         {at + "_maxStories", "at least _minStories (2)"}},
        {"no billboards",
         one("BillboardSpawner", R"("_billboards": [])"),
         {at + "_billboards", "at least one billboard template"}},
        {"a sign with no meshes",
         one("Billboard", R"("_frames": [])"),
         {at + "_frames", "at least one mesh"}},
        {"a sign with a missing mesh",
         one("Billboard", R"("_frames": ["M0", null])"),
         {at + "_frames/1", "a mesh, not null"}},
        {"no city types",
         one("CitySpawner", R"("_cityTypes": [])"),
         {at + "_cityTypes", "at least one city type"}},
        {"a city type with no buildings",
         one("CitySpawner", R"("_cityTypes": [{}])"),
         {at + "_cityTypes/0/_buildingsToSpawn", "at least one building template"}},
        {"a missing strip building",
         one("CitySpawner", R"("_cityTypes": [{"_buildingsToSpawn": ["@Shop", null]}])"),
         {at + "_cityTypes/0/_buildingsToSpawn/1", "not null"}},
        {"a strip building without its footprint",
         one("CitySpawner", R"("_cityTypes": [{"_buildingsToSpawn": ["@Hut"]}])"),
         {at + "_cityTypes/0/_buildingsToSpawn/0", "a BuildingToSpawn component on \"@Hut\""}},
        {"a city type that is no object",
         one("CitySpawner", R"("_cityTypes": [["@Shop"]])"),
         {at + "_cityTypes/0", "expected a city type"}},
        {"a city type with a stray field",
         one("CitySpawner", R"("_cityTypes": [{"_buildings": ["@Shop"]}])"),
         {at + "_cityTypes/0/_buildings", "none called \"_buildings\""}},
        {"a negative footprint",
         one("BuildingToSpawn", R"("_dimensions": [1, -0.5])"),
         {at + "_dimensions", "half-sizes from 0.1 to 25"}},
        {"a footprint of no size, which the strip's test never meets",
         one("BuildingToSpawn", R"("_dimensions": [0, 0])"),
         {at + "_dimensions", "half-sizes from 0.1 to 25"}},
        {"a footprint past what physics measures",
         one("BuildingToSpawn", R"("_dimensions": [1e30, 1])"),
         {at + "_dimensions", "half-sizes from 0.1 to 25"}},
        {"a footprint beyond a float",
         one("BuildingToSpawn", R"("_dimensions": [1e39, 1])"),
         {at + "_dimensions", "expected [x, y]"}},
        {"a tower of a hundred million storeys",
         one("BuildingSpawner", R"("_buildings": ["@StoreyA"], "_maxStories": 100000000)"),
         {at + "_maxStories", "at most 40 storeys"}},
        {"a billboard that is its own sign",
         Doc("",
             R"(, "Sign": {"components": [{"type": "BillboardSpawner", "_billboards": ["."]}]})"),
         {"/templates/Sign/components/0/_billboards/0", "@Sign clones @Sign again"}},
        {"a grid that lays itself out",
         Doc("", R"(, "Grid": {"components": [{"type": "CityBlockSpawner", "_nodes": ["."]}]})"),
         {"/templates/Grid/components/0/_nodes/0", "@Grid clones @Grid again"}},
        {"no area buildings",
         one("OrthoCitySpawner", R"("_buildingsToSpawn": [])"),
         {at + "_buildingsToSpawn", "at least one building template"}},
        {"a missing area building",
         one("OrthoCitySpawner", R"("_buildingsToSpawn": [null])"),
         {at + "_buildingsToSpawn/0", "not null"}},
        {"fewer than no area buildings",
         one("OrthoCitySpawner", R"("_buildingsToSpawn": ["@Hut"], "_numberToSpawn": -1)"),
         {at + "_numberToSpawn", "from 0 to 1000"}},
        {"a billion area buildings",
         one("OrthoCitySpawner", R"("_buildingsToSpawn": ["@Hut"], "_numberToSpawn": 1000000000)"),
         {at + "_numberToSpawn", "from 0 to 1000"}},
        {"an area past the world",
         one("OrthoCitySpawner", R"("_buildingsToSpawn": ["@Hut"], "_spawnRange": [1e20, 0, 1])"),
         {at + "_spawnRange", "half-sizes x and z from 0 to 1000"}},
        {"inside a template",
         Doc("", R"(, "Town": {"components": [{"type": "CityBlockSpawner", "_nodes": []}]})"),
         {"/templates/Town/components/0/_nodes", "at least one"}},
    };
    // Each document is loaded in turn without seeding, because the refusals do not depend on any
    // draw.
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });

    // A building with no roof may have no storeys either.
    EXPECT_NO_THROW(Load(one("BuildingSpawner",
                             R"("_buildings": ["@StoreyA"], "_minStories": 0, "_noRoof": true)")));
}

} // namespace
} // namespace sm::test
