/*
 * Loads a small hand-written scene and follows a storey through its destruction: the hit, the swap
 * to loose pieces, the fire and sound, and the merging of pieces that have come to rest.
 * Shattering puts the pieces on the static list CombineShatterMesh::_pieceRigidbodies, and the
 * merger's pass takes them off it and adds their vertices to one mesh. That list and
 * CityController::_currentCity are statics that outlive a test's scene, so the fixture resets them
 * before it loads. The merge tests skip the storey and put pieces of their own on the list. The
 * last test feeds the loader scenes that it must refuse.
 */
#include "GameFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/city/DebrisManager.h"
#include "game/city/PieceRigidbody.h"
#include "game/frame/AudioController.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/traffic/CarManager.h"
#include "tests/support/LoadErrors.h"

#include <string>

namespace sm::test {
namespace {

// A storey of four pieces, the pool, the sound of breaking, the merger and the registry.
std::string CityScene(const std::string& extraObjects = "") {
    // The pieces go in as one JSON list, with a comma before each but the first. P0 to P3 stand in
    // a row at x = -1.5, -0.5, 0.5 and 1.5, halfway up the storey's box of height 3.
    std::string pieces;
    for (int i = 0; i < 4; ++i)
        pieces += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                  R"(", "layer": "Pieces", "position": [)" + std::to_string(i - 1.5) +
                  R"(, 1.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
                   {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer",
                   "materials": ["Plain"]}, {"type": "PieceRigidbody"}]})";
    // Shattered is a sibling of Block and not its child, so the pieces can show while the block is
    // switched off. The objects list stays open for extraObjects, which therefore has to start
    // with its own comma.
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks"}},
      "resources": {
        "Cube": {"kind": "mesh", "generator": "box"},
        "Plain": {"kind": "material", "generator": "material"},
        "Crunch": {"kind": "clip", "generator": "recipe", "name": "crunch",
                   "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect"}]},
        "Fire": {"name": "Fire", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": "Blocks", "components": [
            {"type": "BoxCollider", "size": [4, 3, 4], "center": [0, 1.5, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered", "_damagedPSPrefab": "@Dust",
             "_firePSPrefab": "@Fire", "_nextSection": "Block/Top"}],
           "children": [{"name": "Top", "position": [0, 3, 0]}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]}},
      "objects": [
        {"name": "Pool", "position": [0, -100, 0], "components": [{"type": "PoolManager"}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_buildingBreak": ["Crunch"], "_audioSource": "Audio"}]},
        {"name": "Merger", "components": [{"type": "CombineShatterMesh",
                                           "_shatteredBuildingMF": "Merger/mesh"}],
         "children": [{"name": "mesh", "components": [{"type": "MeshFilter"},
                       {"type": "MeshRenderer", "materials": ["Plain"]}]}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]})" +
           extraObjects + "]}";
}

// Starts each test with the scene loaded and one frame played. The scene's objects include no
// storey, only the template, so a test makes its own with Storey() after the registry already
// exists.
struct BlockFixture : GameFixture {
    BlockFixture() {
        // Entries left by an earlier test would be counted and merged here, since the list is
        // static and does not go away with the scene.
        CombineShatterMesh::_pieceRigidbodies.clear();
        CityController::_currentCity = 0;
        Load(CityScene());
        Frames(1);
    }
    // The fire test leaves a city other than 0 behind; it is put back so that later tests start
    // from the default.
    ~BlockFixture() override { CityController::_currentCity = 0; }

    GameObject& Storey(Vec3 at = {0, 0, 0}, float yaw = 0) {
        return S().Instantiate(*S().Template("Storey"), at, math::Euler({0, yaw, 0}));
    }
    // The `true` takes in inactive objects too, so the block is found even after shattering has
    // switched it off.
    static BuildingBlock& Block(GameObject& storey) {
        return *storey.GetComponentInChildren<BuildingBlock>(true);
    }
    // Effects of the pool's template `name` now in use. A name the pool has no record of counts as
    // 0, so a test can ask before the first effect is made.
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    // Looked up afresh at every call, so no test holds a pointer of its own to the merger.
    CombineShatterMesh& Merger() { return *Get("Merger").GetComponent<CombineShatterMesh>(); }
};

// Checks the swap at a place and yaw that are not the defaults, so pieces appearing at the origin
// or unturned would be noticed. The second half calls Shatter again to show that a broken storey
// ignores further damage.
TEST_F(BlockFixture, ShatteringSwapsTheStoreyForItsPiecesWhereItStood) {
    GameObject& storey = Storey({10, 2, 0}, 30);
    BuildingBlock& block = Block(storey);
    GameObject& shattered = *block._shatteredBlock;
    EXPECT_EQ(block._childRigidbodies.size(), 4u) << "bodies collected while still shown";
    Frames(1);
    EXPECT_FALSE(shattered.ActiveSelf()) << "hidden once play begins";

    // Moved away meanwhile: it comes back to where the block stands.
    shattered.GetTransform().SetPosition({50, 50, 50});
    // Any object can carry the street; Debris is merely at hand. Its spawning must stop once the
    // block that refers to it breaks.
    auto* street = Get("Debris").AddComponent<CarManager>();
    block.CarManager = street;
    block.Shatter(0);

    EXPECT_TRUE(block._shattered);
    // Damage of 0 breaks the block outright and takes nothing off, so the hit points still read
    // 100.
    EXPECT_EQ(block._HP, 100);
    EXPECT_FALSE(block.GetGameObject().ActiveSelf());
    EXPECT_TRUE(shattered.ActiveSelf());
    EXPECT_LT(glm::distance(shattered.GetTransform().Position(), Vec3(10, 2, 0)), 1e-5f);
    EXPECT_LT(math::Angle(shattered.GetTransform().Rotation(), math::Euler({0, 30, 0})), 1e-3f);
    EXPECT_EQ(InUse("Dust"), 1);
    EXPECT_TRUE(street->StopSpawn());
    ASSERT_EQ(CombineShatterMesh::_pieceRigidbodies.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CombineShatterMesh::_pieceRigidbodies[size_t(i)]->GetGameObject().Name(),
                  "P" + std::to_string(i))
            << "in the order found";
    Frames(1);
    EXPECT_EQ(Sound().oneShotsStarted, 1u);

    // A second call of any kind changes nothing.
    for (int damage : {0, -3, 5, 200})
        block.Shatter(damage);
    // A sound or effect started by the repeated calls would show up in the counts after this
    // frame.
    Frames(1);
    EXPECT_EQ(block._HP, 100);
    EXPECT_EQ(InUse("Dust"), 1);
    EXPECT_EQ(Sound().oneShotsStarted, 1u);
    EXPECT_EQ(CombineShatterMesh::_pieceRigidbodies.size(), 4u);
}

// Damage of 1 or more is subtracted from 100, and the block breaks when the result is 0 or less.
// Damage of 0 or below skips the subtraction and breaks it at once.
TEST_F(BlockFixture, HitPointsWearDownOnlyForDamageOfOneOrMore) {
    struct Case {
        const char* name;
        std::vector<int> calls;
        bool shattered;
        int hp;
    };
    // The expected hit points are plain sums: 100 - 99 = 1, 100 - 100 = 0, 1 - 2 = -1 and 100 -
    // 250 = -150. The remainder is not clamped at 0.
    const Case cases[] = {
        {"zero shatters a fresh block", {0}, true, 100},
        {"negative shatters a fresh block", {-7}, true, 100},
        {"99 hits of 1 leave it at 1", std::vector<int>(99, 1), false, 1},
        {"the 100th shatters", std::vector<int>(100, 1), true, 0},
        {"2 at 1 hit point ends below zero",
         [] {
             std::vector<int> v(99, 1);
             v.push_back(2);
             return v;
         }(),
         true, -1},
        {"one large blow", {250}, true, -150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new storey per case, because hit points and the shattered flag stay with the block.
        BuildingBlock& block = Block(Storey());
        for (int d : c.calls)
            block.Shatter(d);
        EXPECT_EQ(block._shattered, c.shattered);
        EXPECT_EQ(block._HP, c.hp);
        EXPECT_EQ(block.GetGameObject().ActiveSelf(), !c.shattered);
    }
}

// The threshold is 2 and belongs to the breaking side: 1.99 leaves the block whole, 2.0 breaks it.
TEST_F(BlockFixture, AContactShattersFromItsThresholdOn) {
    for (auto [impulse, breaks] : {std::pair{1.99f, false}, {2.0f, true}, {30.0f, true}}) {
        SCOPED_TRACE(impulse);
        BuildingBlock& block = Block(Storey());
        Collision hit;
        // The impulse points down, so its y is negative. The block has to judge the size of the
        // vector, not the sign of a component.
        hit.impulse = {0, -impulse, 0};
        block.OnCollisionEnter(hit);
        EXPECT_EQ(block._shattered, breaks);
    }
}

// The same rule as the threshold test, but with impulses that come from the physics step. The
// storeys stand 20 apart so that neither ball can touch the other's block.
TEST_F(BlockFixture, AHeavyFallBreaksAStoreyAndALightTouchDoesNot) {
    BuildingBlock& block = Block(Storey({0, 0, 0}));
    BuildingBlock& other = Block(Storey({20, 0, 0}));
    auto drop = [&](Vec3 at, float mass) {
        GameObject& ball = S().CreateObject("Ball");
        ball.GetTransform().SetPosition(at);
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>()->SetMass(mass);
    };
    // At 9 m/s, 5 kg carry about 45 N·s, over twenty times the threshold. The light ball would
    // carry only 0.09 N·s even at that speed, and it starts just above the roof at y = 3.
    drop({0, 8, 0}, 5);         // about 5 kg at 9 m/s: far past 2 N·s
    drop({20, 3.6f, 0}, 0.01f); // a few grams from a hand's breadth
    Frames(90);
    EXPECT_TRUE(block._shattered);
    EXPECT_FALSE(other._shattered);
}

TEST_F(BlockFixture, FireNeedsALowStoreyATemplateALuckyDrawAndACityThatBurns) {
    AudioController::Controller = {}; // its pitch draws would hide whether fire drew
    // `draws` tells whether a random number is used up at all, which depends on height and
    // template. The city is not part of it: in city 6 the number is drawn and the fire is still
    // withheld.
    struct Case {
        const char* name;
        float y;
        bool fireTemplate;
        int city;
        bool draws;
    };
    const Case cases[] = {
        {"low, in city 0", 2, true, 0, true},     {"just below the ceiling", 14.9f, true, 4, true},
        {"at the ceiling", 15, true, 0, false},   {"no fire template", 2, false, 0, false},
        {"city 6 never burns", 2, true, 6, true}, {"city 8 never burns", 2, true, 8, true},
        {"city 9 burns", 2, true, 9, true},
    };
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            BuildingBlock& block = Block(Storey({0, c.y, 0}));
            // Only this clone loses its fire template; the next round's storey is made from the
            // untouched original.
            if (!c.fireTemplate)
                block._firePSPrefab = {};
            CityController::_currentCity = c.city;
            // A second generator with the same seed predicts what the engine's will give. It draws
            // only where the block should, so afterwards both must stand at the same place in the
            // sequence, which the comparison of their next numbers proves.
            Random expected(seed);
            bool lucky = c.draws && expected.Range(0, 10) >= 6;
            // Cities 6, 7 and 8 never burn. City 4 lies below that range and city 9 above it, so a
            // lucky draw sets both alight.
            bool burns = lucky && (c.city < 6 || c.city > 8);
            // Seeded after the storey is made and right before the call, so that Shatter's draw is
            // the first one from this seed.
            engine.GetRandom().Seed(seed);
            // Fires of earlier rounds may still be in use, so only the difference made by this
            // call counts.
            int before = InUse("Fire");
            block.Shatter(0);
            EXPECT_EQ(InUse("Fire") - before, burns ? 1 : 0);
            EXPECT_EQ(engine.GetRandom().NextU32(), expected.NextU32())
                << "the number is drawn only when height and template allow";
        }
    }
}

// The registry is filled while the scene loads. At that time the only pieces on layer 9 are the
// template's four, and clones made afterwards are unknown to it: Lookup gives null for them, as it
// does for an object that is no piece.
TEST_F(BlockFixture, TheRegistryHoldsWhatWasLoadedAndNothingLater) {
    DebrisManager* debris = DebrisManager::Instance.Get();
    ASSERT_NE(debris, nullptr);
    GameObject* templatePiece =
        S().Template("Storey")->GetTransform().Find("Shattered/P2")
            ? &S().Template("Storey")->GetTransform().Find("Shattered/P2")->GetGameObject()
            : nullptr;
    ASSERT_NE(templatePiece, nullptr);
    EXPECT_EQ(debris->Lookup(*templatePiece), templatePiece->GetComponent<Rigidbody>());
    EXPECT_EQ(debris->_buildingPieces.size(), 4u) << "layer 9 only, templates included";

    GameObject& later = Storey();
    GameObject& piece = later.GetTransform().Find("Shattered/P0")->GetGameObject();
    EXPECT_EQ(debris->Lookup(piece), nullptr) << "made after the registry";
    EXPECT_EQ(debris->Lookup(Get("Pool")), nullptr) << "not a piece";
}

// ---- merging

struct MergeFixture : BlockFixture {
    /// A loose piece of `vertices` vertices (a box's 24 by default), asleep and turned by
    /// `turn` degrees from how it was released.
    PieceRigidbody& Piece(float turn, size_t vertices = 24) {
        // Builds the piece in the order the merger's conditions need: turned first, then given a
        // body, released, put to sleep and listed last. Pieces are appended, so the newest is at
        // the back of the list.
        GameObject& o = S().CreateObject("Piece");
        o.SetLayer(9);
        // Rows of 40, 1.5 apart both ways: piece 41 lies at x = 1.5, z = 1.5.
        int n = count_++;
        o.GetTransform().SetPosition({float(n % 40) * 1.5f, 0, float(n / 40) * 1.5f});
        // Turned before its body exists: moving a body's object later would wake it.
        o.GetTransform().SetRotation(math::Euler({0, 0, turn}));
        o.AddComponent<BoxCollider>();
        auto* rb = o.AddComponent<Rigidbody>();
        auto mesh = std::make_shared<Mesh>("piece");
        // Merging is checked by vertex count alone, so all vertices may sit at the origin. The one
        // triangle uses indices 0 to 2, so `vertices` must be at least 3.
        mesh->SetPositions(std::vector<Vec3>(vertices, Vec3(0)));
        mesh->SetIndices({0, 1, 2});
        o.AddComponent<MeshFilter>()->SetMesh(mesh);
        o.AddComponent<MeshRenderer>()->SetSharedMaterials(
            Get("Merger/mesh").GetComponent<MeshRenderer>()->SharedMaterials());
        auto* piece = o.AddComponent<PieceRigidbody>();
        piece->Release();
        // With the released rotation set to identity, the object's own tilt of `turn` degrees is
        // the whole angle that is measured against the margin.
        piece->_originalRot = math::Identity();
        rb->Sleep();
        CombineShatterMesh::_pieceRigidbodies.emplace_back(piece);
        return *piece;
    }

private:
    int count_ = 0; // pieces lie apart: a heap of overlapping bodies is a test of the broadphase
};

// Five pieces, of which two qualify. The other three each fail one condition: turned too little,
// awake, or without a body. They stay on the list, which is why it still holds 3.
TEST_F(MergeFixture, OnlyPiecesAsleepAndTurnedPastTheMarginAreTaken) {
    PieceRigidbody& still = Piece(20);
    PieceRigidbody& turned = Piece(21);
    PieceRigidbody& upsideDown = Piece(180);
    PieceRigidbody& awake = Piece(90);
    awake._rigidbody->WakeUp();
    awake._rigidbody->SetVelocity({0, 1, 0});
    PieceRigidbody& bodiless = Piece(90);
    bodiless._rigidbody = {};

    EXPECT_FALSE(still.IsRestingAfterMoved()) << "20 degrees is within the margin";
    EXPECT_TRUE(turned.IsRestingAfterMoved());
    EXPECT_TRUE(upsideDown.IsRestingAfterMoved());
    EXPECT_FALSE(awake.IsRestingAfterMoved());
    EXPECT_FALSE(bodiless.IsRestingAfterMoved());

    Merger().CombineShatteredMesh();
    EXPECT_EQ(Merger().Merged(), 2);
    EXPECT_FALSE(turned.GetGameObject().ActiveSelf());
    EXPECT_TRUE(still.GetGameObject().ActiveSelf());
    EXPECT_TRUE(awake.GetGameObject().ActiveSelf()) << "looked at again next pass";
    EXPECT_EQ(CombineShatterMesh::_pieceRigidbodies.size(), 3u);
    // Body and collider of a merged piece are gone only after the step, so they are looked for one
    // frame later.
    Frames(1);
    EXPECT_EQ(turned.GetGameObject().GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(turned.GetGameObject().GetComponent<Collider>(), nullptr);
    EXPECT_EQ(Get("Merger/mesh").GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 48u);
}

// One pass takes at most 1000 pieces from the back of the list: 1499 down to 500 go first, and 0
// to 499 wait for the second. The 36,000 vertices in total stay below the limit at which a mesh is
// sealed, so one mesh holds them all.
TEST_F(MergeFixture, BatchesTakeTheNewestThousandFirst) {
    std::vector<PieceRigidbody*> pieces;
    for (int i = 0; i < 1500; ++i)
        pieces.push_back(&Piece(45));
    Merger().CombineShatteredMesh();
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(pieces[size_t(i)]->GetGameObject().ActiveSelf(), i < 500) << i;
    EXPECT_EQ(CombineShatterMesh::_pieceRigidbodies.size(), 500u);
    Merger().CombineShatteredMesh();
    EXPECT_TRUE(CombineShatterMesh::_pieceRigidbodies.empty());
    EXPECT_EQ(Merger().Merged(), 1500);
    EXPECT_EQ(Get("Merger/mesh").GetComponent<MeshFilter>()->SharedMesh()->VertexCount(),
              1500u * 24);
}

// A mesh is sealed when the next piece would bring it to 64,000 vertices. 63,976 + 24 = 64,000
// seals it, while 63,975 + 24 = 63,999 still fits. The piece then goes whole into the new mesh and
// the sealed one is left as it was.
TEST_F(MergeFixture, AFullMeshIsSealedAndTheNextPieceStartsAFreshOne) {
    struct Case {
        size_t already;
        bool sealed;
    };
    for (Case c : {Case{63990, true}, Case{63976, true}, Case{63975, false}}) {
        SCOPED_TRACE(c.already);
        auto* first = Get("Merger/mesh").GetComponent<MeshFilter>();
        auto full = std::make_shared<Mesh>("mesh");
        full->SetPositions(std::vector<Vec3>(c.already, Vec3(0)));
        first->SetMesh(full);
        // An earlier round may have moved the merger on to a fresh filter, so it is pointed back
        // at the first one.
        Merger()._shatteredBuildingMF = first;
        Piece(45);
        Merger().CombineShatteredMesh();
        MeshFilter* current = Merger()._shatteredBuildingMF.Get();
        if (c.sealed) {
            ASSERT_NE(current, first);
            EXPECT_EQ(current->GetGameObject().Name(), "mesh");
            EXPECT_EQ(current->GetGameObject().Parent(), &Get("Merger"));
            EXPECT_EQ(current->GetMesh()->VertexCount(), 24u) << "counted from 0";
            EXPECT_EQ(first->GetMesh()->VertexCount(), c.already);
            EXPECT_EQ(current->GetGameObject().GetComponent<MeshRenderer>()->SharedMaterial(),
                      first->GetGameObject().GetComponent<MeshRenderer>()->SharedMaterial());
            // The fresh object is also called "mesh" under the same parent. It is removed so that
            // the path Merger/mesh names just the first one in the next round.
            S().Destroy(current->GetGameObject());
        } else {
            EXPECT_EQ(current, first);
            EXPECT_EQ(current->GetMesh()->VertexCount(), c.already + 24);
        }
        Frames(1);
    }
}

// The pass goes from newest to oldest: it merges `newest`, stops at `bare`, and never adds
// `before` to the mesh. Hence 24 vertices and not 48.
TEST_F(MergeFixture, APieceWithoutAMeshStopsThePassWithItsLogLine) {
    std::vector<std::string> lines;
    auto previous = log::SetSink([&](log::Level, const std::string& m) { lines.push_back(m); });
    PieceRigidbody& before = Piece(45); // oldest: taken last
    PieceRigidbody& bare = Piece(45);
    S().Destroy(*bare.GetGameObject().GetComponent<MeshFilter>());
    PieceRigidbody& newest = Piece(45);
    Frames(1); // the filter goes at the end of the step
    Merger().CombineShatteredMesh();
    // Put back before the checks, because the test's sink writes to the local `lines`.
    log::SetSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"originalMeshIndex != combine.Length -1"});
    EXPECT_FALSE(newest.GetGameObject().ActiveSelf()) << "merged before the bare slot";
    EXPECT_TRUE(before.GetGameObject().ActiveSelf()) << "left where it lies";
    EXPECT_FALSE(before._rigidbody) << "but already out of physics";
    EXPECT_EQ(Get("Merger/mesh").GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 24u);
}

// The merger runs its pass by itself here. Counting the fixture's frame as another sixtieth, 29
// frames make 0.483 s and 31 make 0.517 s, so the two checks fall clearly on either side of 0.5 s.
TEST_F(MergeFixture, ThePassRunsTwiceASecondAndDropsDeadEntries) {
    // Destroyed while still listed, so its entry refers to nothing when the pass comes. It must be
    // dropped without being counted as merged.
    PieceRigidbody& gone = Piece(45);
    S().Destroy(gone.GetGameObject());
    Piece(45);
    Frames(28, 1.0f / 60); // with the fixture's first frame, just short of half a second
    EXPECT_EQ(Merger().Merged(), 0);
    Frames(2, 1.0f / 60);
    EXPECT_EQ(Merger().Merged(), 1);
    EXPECT_TRUE(CombineShatterMesh::_pieceRigidbodies.empty()) << "the dead entry went too";
}

TEST_F(MergeFixture, PiecesNoCameraSeesAreDestroyedMovingOrResting) {
    GameObject& cam = S().CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 0, -20});
    auto* camera = cam.AddComponent<Camera>();
    camera->orthographic = true;
    // An orthographic size of 5 shows 5 units above and below the camera's height of 0, so both
    // pieces start in view and survive the first frame.
    camera->orthographicSize = 5;
    PieceRigidbody& resting = Piece(45);
    PieceRigidbody& flying = Piece(45);
    flying._rigidbody->WakeUp();
    Frames(1);
    EXPECT_TRUE(resting.GetGameObject().ActiveSelf());
    // The references `resting` and `flying` must not be used once their objects are destroyed; a
    // Ref turns false instead and can still be asked.
    Ref<GameObject> a = &resting.GetGameObject(), b = &flying.GetGameObject();
    resting.GetTransform().SetPosition({100, 0, 0});
    // Moving the object wakes its body, so it is put back to sleep to remain the resting case.
    resting._rigidbody->Sleep();
    flying._rigidbody->SetVelocity({0, 400, 0});
    Frames(3);
    EXPECT_FALSE(a) << "resting out of view";
    EXPECT_FALSE(b) << "thrown out of view";
}

// ---- level data the classes cannot work with

TEST_F(BlockFixture, BlocksAndMergersWithoutWhatTheyNeedAreRefused) {
    // Fixes the order of the objects: Shattered is 0, the block 1 and a merger, if given, 2. The
    // paths expected below count on it. `merger` brings its own leading comma.
    auto scene = [](const std::string& block, const std::string& merger = "") {
        return R"({"templates": {"Dust": {"components": [{"type": "GfxEffect"}]}},
                   "objects": [{"name": "Shattered"}, {"name": "B", "components": [)" +
               block + "]}" + merger + "]}";
    };
    // Each scene breaks one rule, and the strings beside it are the path of the offending field
    // and a word of the complaint. The merger's case comes with a complete block, so that nothing
    // but the merger can be refused.
    const BadCase cases[] = {
        {"no shattered version",
         scene(R"({"type": "BuildingBlock", "_damagedPSPrefab": "@Dust"})"),
         {"/objects/1/components/0/_shatteredBlock", "shattered version"}},
        {"no effect",
         scene(R"({"type": "BuildingBlock", "_shatteredBlock": "Shattered"})"),
         {"/objects/1/components/0/_damagedPSPrefab", "effect"}},
        {"pieces under the block itself",
         R"({"templates": {"Dust": {"components": [{"type": "GfxEffect"}]}},
             "objects": [{"name": "B", "components": [{"type": "BuildingBlock",
               "_shatteredBlock": "B/S", "_damagedPSPrefab": "@Dust"}],
               "children": [{"name": "S"}]}]})",
         {"/objects/0/components/0/_shatteredBlock", "outside the block"}},
        {"merger without a mesh",
         scene(R"({"type": "BuildingBlock", "_shatteredBlock": "Shattered",
                   "_damagedPSPrefab": "@Dust"})",
               R"(, {"components": [{"type": "CombineShatterMesh"}]})"),
         {"/objects/2/components/0/_shatteredBuildingMF", "MeshFilter"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
