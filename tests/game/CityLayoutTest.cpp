// The city the game's own data builds: storeys made by code, every layout generated, and a
// storey broken by the test weapon the way a player would break it.

#include "GameFixture.h"

#include "app/Run.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/city/BuildingBlock.h"
#include "game/city/PieceRigidbody.h"
#include "game/frame/CameraInstance.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <fstream>

namespace sm::test {
namespace {

std::string StoreyScene(const std::string& storeyArgs) {
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks"}},
      "resources": {"CityAtlas": {"kind": "texture", "generator": "cityAtlas"},
                    "City": {"kind": "material", "generator": "material",
                             "properties": {"_MainTex": "CityAtlas"}}},
      "templates": {"Dust": {"components": [{"type": "GfxEffect"}]},
                    "Office": {"generator": "storey", "material": "City", "dust": "@Dust")" +
           storeyArgs + R"(}},
      "objects": [{"name": "Pool", "components": [{"type": "PoolManager"}]}]})";
}

struct StoreyFixture : GameFixture {};

TEST_F(StoreyFixture, AStoreyTemplateIsABlockBesideItsPreparedPieces) {
    Load(StoreyScene(R"(, "style": "brickApartment", "size": [5, 3, 4], "pieces": 24)"));
    GameObject& a = S().Instantiate(*S().Template("Office"), {0, 0, 0}, math::Identity());
    GameObject& b = S().Instantiate(*S().Template("Office"), {10, 0, 0}, math::Identity());
    BuildingBlock* block = a.GetComponentInChildren<BuildingBlock>(true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetGameObject().Layer(), 10);
    EXPECT_FALSE(block->GetTransform().IsChildOf(block->_shatteredBlock->GetTransform()));
    EXPECT_NEAR(block->_nextSection->Position().y, 3, 0.01f);
    auto* box = block->GetGameObject().GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->size.x, 5, 0.01f);
    EXPECT_EQ(block->_childRigidbodies.size(), 24u);

    auto pieces = block->_shatteredBlock->GetComponentsInChildren<PieceRigidbody>(true);
    ASSERT_EQ(pieces.size(), 24u);
    float mass = 0;
    for (PieceRigidbody* p : pieces) {
        GameObject& o = p->GetGameObject();
        EXPECT_EQ(o.Layer(), 9);
        EXPECT_TRUE(p->_rigidbody);
        EXPECT_NE(o.GetComponent<BoxCollider>(), nullptr);
        const auto& mesh = o.GetComponent<MeshFilter>()->SharedMesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->SubMeshCount(), 2) << "facade and rubble";
        mass += p->_rigidbody->mass;
    }
    EXPECT_NEAR(mass, 5 * 3 * 4 * 0.3f, 0.5f) << "pieces weigh what the storey's box holds";

    // The fracture is made once: both clones draw the same piece meshes.
    auto other = b.GetComponentInChildren<BuildingBlock>(true)
                     ->_shatteredBlock->GetComponentsInChildren<PieceRigidbody>(true);
    EXPECT_EQ(other[3]->GetGameObject().GetComponent<MeshFilter>()->SharedMesh(),
              pieces[3]->GetGameObject().GetComponent<MeshFilter>()->SharedMesh());
}

TEST_F(StoreyFixture, StoreyCallsTheGeneratorsCannotMakeAreRefused) {
    const BadCase cases[] = {
        {"unknown style",
         StoreyScene(R"(, "style": "igloo")"),
         {"/templates/Office/style", "one of glassOffice", "\"igloo\""}},
        {"too few pieces",
         StoreyScene(R"(, "style": "towerTop", "pieces": 10)"),
         {"/templates/Office/pieces", "20 to 40"}},
        {"flat storey",
         StoreyScene(R"(, "style": "shopFront", "size": [5, 0, 4])"),
         {"/templates/Office/size"}},
        {"unknown argument",
         StoreyScene(R"(, "style": "shopFront", "floors": 3)"),
         {"/templates/Office/floors"}},
        {"no material",
         R"({"templates": {"S": {"generator": "storey", "style": "towerTop", "dust": "@S"}}})",
         {"/templates/S", "\"material\""}},
        {"a dust effect that is not there",
         StoreyScene(R"(, "dust": "@Nothing")"),
         {"_damagedPSPrefab", "Nothing"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

app::Options CityRun(int city, int64_t frames) {
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.frames = frames;
    o.city = city;
    return o;
}

TEST(CityLayouts, EveryLayoutBuildsACityOfBreakableStoreysSeenFromItsOwnCamera) {
    struct Case {
        int city;
        bool orthographic;
        int minBlocks;
    };
    for (Case c : {Case{0, true, 10}, Case{3, true, 18}, Case{6, true, 11}, Case{9, false, 25}}) {
        SCOPED_TRACE(c.city);
        app::HeadlessRun run(CityRun(c.city, 2));
        Json r = run.Run();
        EXPECT_GE(r["blocksTotal"].get<int>(), c.minBlocks) << r.dump(2);
        EXPECT_EQ(r["blocksShattered"], 0);
        EXPECT_GT(r["sceneStartMs"].get<float>(), 0);
        Scene& scene = *run.GetEngine().CurrentScene();
        EXPECT_EQ(CameraInstance::Instance()->orthographic, c.orthographic);
        for (BuildingBlock* b : scene.FindObjectsOfType<BuildingBlock>(true)) {
            size_t pieces = b->_childRigidbodies.size();
            ASSERT_TRUE(pieces >= 20 && pieces <= 40) << pieces;
            ASSERT_FALSE(b->_shatteredBlock->ActiveSelf()) << "pieces wait, hidden";
        }
    }
}

TEST(CityLayouts, ABombChosenByItsButtonShattersTheStoreyItHits) {
    for (int city : {0, 3, 6, 9}) {
        SCOPED_TRACE(city);
        // The same seed builds the same city: find a storey first, then aim at it.
        Vec3 target;
        {
            app::HeadlessRun look(CityRun(city, 2));
            look.Run();
            auto blocks = look.GetEngine().CurrentScene()->FindObjectsOfType<BuildingBlock>();
            ASSERT_FALSE(blocks.empty());
            BuildingBlock* middle = blocks[blocks.size() / 2];
            target = middle->GetTransform().Position() + Vec3(0, 1.5f, 0);
        }
        TempDir dir;
        std::ofstream(dir / "bomb.json")
            << R"([{"t": 0.3, "do": "press", "name": "Bomb"},
                   {"t": 0.6, "do": "tap", "world": [)"
            << target.x << ", " << target.y << ", " << target.z << "]}]";
        app::Options o = CityRun(city, 200);
        o.scriptFile = dir / "bomb.json";
        app::HeadlessRun run(o);
        Json r = run.Run();
        EXPECT_EQ(r["weaponsFired"]["Bomb"], 1);
        // Cars the bomb wrecks explode too; those are counted apart.
        EXPECT_EQ(r["explosions"].get<int>() - r.value("carsExploded", 0), 1) << r.dump(2);
        EXPECT_GE(r["blocksShattered"].get<int>(), 1);
        EXPECT_GE(r["lightFlashes"].get<int>(), 1);
    }
}

} // namespace
} // namespace sm::test
