// The city the game's own data builds: storeys made by code, every layout generated, and a
// storey broken by the test weapon the way a player would break it.

#include "GameFixture.h"

#include "app/Run.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderService.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/DebrisManager.h"
#include "game/city/PieceRigidbody.h"
#include "game/frame/CameraInstance.h"
#include "game/traffic/Car.h"
#include "game/traffic/CarManager.h"
#include "game/ui/BackgroundScenery.h"
#include "game/ui/Menu.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace sm::test {
namespace {

std::string StoreyScene(const std::string& storeyArgs, const std::string& dust = "@Dust") {
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks"}},
      "resources": {"CityAtlas": {"kind": "texture", "generator": "cityAtlas"},
                    "City": {"kind": "material", "generator": "material",
                             "properties": {"_MainTex": "CityAtlas"}}},
      "templates": {"Dust": {"components": [{"type": "GfxEffect"}]},
                    "Office": {"generator": "storey", "material": "City", "dust": ")" +
           dust + "\"" + storeyArgs + R"(}},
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
         StoreyScene("", "@Nothing"),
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

/// The script events that select `weapon` by its button at `t` and tap once 0.3 s later,
/// `where` being the tap's place as a script writes it (`"world": [x, y, z]`, `"at": [x, y]`).
std::string Shot(const std::string& weapon, const std::string& where, float t = 0.3f) {
    std::ostringstream events;
    events << R"({"t": )" << t << R"(, "do": "press", "name": ")" << weapon << R"("}, {"t": )"
           << t + 0.3f << R"(, "do": "tap", )" << where << "}";
    return events.str();
}

/// A run of `city` playing the script of `events` (a JSON list's items); its report.
Json ScriptRun(int city, const std::string& events, int64_t frames) {
    TempDir dir;
    std::ofstream(dir / "shot.json") << "[" << events << "]";
    app::Options o = CityRun(city, frames);
    o.scriptFile = dir / "shot.json";
    return app::HeadlessRun(o).Run();
}

/// A run of `city` in which the script selects `weapon` by its button and taps once; its
/// report.
Json ShotRun(int city, const std::string& weapon, const std::string& where, int64_t frames) {
    return ScriptRun(city, Shot(weapon, where), frames);
}

/// A run of `city` in which the script selects the bomb by its button and drops one on
/// `target`; its report.
Json BombRun(int city, const Vec3& target, int64_t frames) {
    std::ostringstream where;
    where << R"("world": [)" << target.x << ", " << target.y << ", " << target.z << "]";
    return ShotRun(city, "Bomb", where.str(), frames);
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

TEST(CityLayouts, ACityOutsideTheLayoutsIsBuiltAndReportedAsCityZero) {
    for (int city : {12, 99, -1}) {
        SCOPED_TRACE(city);
        app::HeadlessRun run(CityRun(city, 2));
        Json r = run.Run();
        EXPECT_EQ(r["city"], 0);
        EXPECT_GE(r["blocksTotal"].get<int>(), 10) << "the strip street of city 0 stands";
        EXPECT_TRUE(CameraInstance::Instance()->orthographic);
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
        Json r = BombRun(city, target, 200);
        EXPECT_EQ(r["weaponsFired"]["Bomb"], 1);
        // Cars the bomb wrecks explode too; those are counted apart.
        EXPECT_EQ(r["explosions"].get<int>() - r.value("carsExploded", 0), 1) << r.dump(2);
        EXPECT_GE(r["blocksShattered"].get<int>(), 1);
        EXPECT_GE(r["lightFlashes"].get<int>(), 1);
    }
}

// How far one shot's destruction reaches, per layout: one bomb tapped at the left, the middle
// and the right of the city on the screen (the grid city, seen over its park and under its sky,
// spans less of the screen's width at that height) breaks no more than its share of the city's
// storeys (a third of a side-on street, 15 % of the grid city), while one nuke still flattens
// nine in ten. Six seconds of game time, undrawn: the bomb lands in the first, and what it
// brings down has come to rest by the sixth (the counts are the same at fifteen). 2 to 4 s a
// layout.
struct OneShot : ::testing::TestWithParam<int> {};

TEST_P(OneShot, ABombBreaksItsShareOfTheCityAndANukeNineInTen) {
    constexpr int64_t kFrames = 6 * 60;
    const int city = GetParam();
    const float share = city >= 9 ? 0.15f : 1.0f / 3;
    const std::vector<int> taps =
        city >= 9 ? std::vector<int>{360, 640, 920} : std::vector<int>{300, 640, 1000};
    for (int x : taps) {
        SCOPED_TRACE("bomb at x = " + std::to_string(x));
        Json r = ShotRun(city, "Bomb", "\"at\": [" + std::to_string(x) + ", 300]", kFrames);
        ASSERT_EQ(r["weaponsFired"]["Bomb"], 1);
        int total = r["blocksTotal"];
        EXPECT_GE(r["blocksShattered"].get<int>(), 1) << "it hit something";
        EXPECT_LE(r["blocksShattered"].get<int>(), share * float(total)) << r.dump(2);
    }
    Json nuke = ShotRun(city, "Nuke", R"("at": [640, 300])", kFrames);
    EXPECT_GE(nuke["blocksShattered"].get<float>(), 0.9f * nuke["blocksTotal"].get<float>());
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, OneShot, ::testing::Values(0, 3, 6, 9),
                         [](const auto& info) { return "City" + std::to_string(info.param); });

// Each disaster chosen by its button and fired at the middle of a side-on street (city 0) and
// of the grid city (city 9), 10 s undrawn. The black hole, the tornado and the wave break
// storeys by themselves. The hurricane and the quake break them only with what they throw, and
// a fresh city has little loose to throw: they are fired over a bomb's rubble and must break
// more than the bomb alone.
struct DisasterShot : ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(DisasterShot, ADisasterChosenByItsButtonBreaksStoreys) {
    constexpr int64_t kFrames = 10 * 60;
    const auto [weapon, city] = GetParam();
    const std::string name = weapon;
    const std::string middle = R"("at": [640, 300])";
    const bool throws = name == "Hurricane" || name == "EarthQuake";
    const std::string bomb = Shot("Bomb", middle);
    Json r = throws ? ScriptRun(city, bomb + ", " + Shot(name, middle, 2.5f), kFrames)
                    : ShotRun(city, name, middle, kFrames);
    ASSERT_EQ(r["weaponsFired"][name], 1) << r.dump(2);
    if (!throws) {
        EXPECT_GE(r["blocksShattered"].get<int>(), 1) << r.dump(2);
        return;
    }
    Json alone = ScriptRun(city, bomb, kFrames);
    EXPECT_GT(r["blocksShattered"].get<int>(), alone["blocksShattered"].get<int>()) << r.dump(2);
}

INSTANTIATE_TEST_SUITE_P(EveryDisaster, DisasterShot,
                         ::testing::Combine(::testing::Values("BlackHole", "Hurricane", "Tornado",
                                                              "Tsunami", "EarthQuake"),
                                            ::testing::Values(0, 9)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "City" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(CityLayouts, TheWaveWrecksTheBoatsAndBuoysOfTheHarbourItRollsThrough) {
    Json r = ShotRun(6, "Tsunami", R"("at": [640, 300])", 6 * 60);
    ASSERT_EQ(r["weaponsFired"]["Tsunami"], 1);
    EXPECT_GE(r.value("wavesWrecked", 0), 2) << r.dump(2);
}

TEST(CityLayouts, EveryPieceOfTheCityIsInThePieceRegistry) {
    for (int city : {0, 3, 6, 9}) {
        SCOPED_TRACE(city);
        app::HeadlessRun run(CityRun(city, 2));
        run.Run();
        const DebrisManager& registry = *DebrisManager::Instance;
        auto blocks = run.GetEngine().CurrentScene()->FindObjectsOfType<BuildingBlock>(true);
        ASSERT_FALSE(blocks.empty());
        for (const BuildingBlock* b : blocks)
            for (const Ref<Rigidbody>& piece : b->_childRigidbodies)
                ASSERT_EQ(registry.Lookup(piece->GetGameObject()), piece.Get());
    }
}

// ---- the streets of every layout ------------------------------------------------------------

/// +1 for a car heading from its street's left node towards its right, -1 the other way.
float Heading(const Car& car) {
    const CarManager& street = *car._manager;
    Vec3 ahead = car.GetTransform().Position() + car.GetTransform().Forward();
    return street.Along(ahead) > street.Along(car.GetTransform().Position()) ? 1.0f : -1.0f;
}

TEST(CityStreets, EveryStreetHasBothNodesAndCarsBothWays) {
    struct Case {
        int city;
        size_t streets;
    };
    for (Case c : {Case{0, 1}, Case{3, 1}, Case{6, 1}, Case{9, 12}}) {
        SCOPED_TRACE(c.city);
        app::HeadlessRun run(CityRun(c.city, 2));
        run.Run();
        Scene& scene = *run.GetEngine().CurrentScene();
        auto streets = scene.FindObjectsOfType<CarManager>();
        ASSERT_EQ(streets.size(), c.streets);
        std::set<int> axes;
        for (CarManager* street : streets) {
            ASSERT_TRUE(street->_leftSpawnNode && street->_rightSpawnNode);
            Vec3 span = street->_rightSpawnNode->Position() - street->_leftSpawnNode->Position();
            axes.insert(std::abs(span.x) > std::abs(span.z) ? 0 : 2);
            std::set<float> ways;
            for (Car* car : scene.FindObjectsOfType<Car>())
                if (car->_manager.Get() == street)
                    ways.insert(Heading(*car));
            EXPECT_EQ(ways.size(), 2u) << street->GetGameObject().Name() << ": cars both ways";
        }
        EXPECT_EQ(axes.size(), c.streets > 1 ? 2u : 1u) << "the grid's streets run along x and z";
    }
}

TEST(CityStreets, AShatteredStoreyWindsDownItsOwnStreetOnly) {
    for (int city : {0, 3, 6, 9}) {
        SCOPED_TRACE(city);
        app::HeadlessRun run(CityRun(city, 2));
        run.Run();
        Scene& scene = *run.GetEngine().CurrentScene();
        // Roofs are no storeys: a broken roof leaves the traffic alone.
        std::vector<BuildingBlock*> blocks;
        for (BuildingSpawner* building : scene.FindObjectsOfType<BuildingSpawner>())
            for (BuildingBlock* b : building->Storeys())
                blocks.push_back(b);
        ASSERT_FALSE(blocks.empty());
        for (BuildingBlock* b : blocks)
            ASSERT_TRUE(b->CarManager) << "every storey knows its street";
        BuildingBlock& broken = *blocks[blocks.size() / 2];
        CarManager& own = *broken.CarManager;
        if (city == 9) {
            // The street in front of the block: its lanes pass half a block from the block's
            // centre, along its -z side.
            const Transform* block = &broken.GetTransform();
            while (block->Parent() && block->GetGameObject().Layer() != 12)
                block = block->Parent();
            Vec3 front = block->Position() + block->Rotation() * Vec3(0, 0, -3.5f);
            Vec3 lane = own.OnLane(own._leftSpawnNode->Position(), own.Along(front));
            EXPECT_LT(glm::distance(Vec3(lane.x, 0, lane.z), Vec3(front.x, 0, front.z)), 0.7f);
        }
        broken.Shatter(0);
        for (CarManager* street : scene.FindObjectsOfType<CarManager>())
            EXPECT_EQ(street->StopSpawn(), street == &own) << street->GetGameObject().Name();
    }
}

// Every car of every street cruises: a lane whose wheels lose the road (its rays missing it)
// leaves its cars sitting on their bellies, to be rammed by the next ones.
TEST(CityStreets, CarsOfEveryLayoutCruiseAlongTheirStreets) {
    struct Case {
        int city;
        std::set<int> axes;
    };
    for (const Case& c : {Case{0, {0}}, Case{3, {0}}, Case{6, {0}}, Case{9, {0, 2}}}) {
        SCOPED_TRACE(c.city);
        app::HeadlessRun run(CityRun(c.city, 2));
        run.Run();
        Engine& engine = run.GetEngine();
        Scene& scene = *engine.CurrentScene();
        struct Watched {
            Ref<Car> car;
            Vec3 from;
        };
        std::vector<Watched> watched;
        for (Car* car : scene.FindObjectsOfType<Car>())
            watched.push_back({car, car->GetTransform().Position()});
        for (int i = 0; i < 60; ++i)
            engine.Frame(1.0f / 60);
        std::set<int> movedAlong;
        std::set<float> ways;
        for (const Watched& w : watched) {
            Car* car = w.car.Get();
            if (!car || !car->GetGameObject().ActiveSelf() || car->_carImpacted)
                continue;
            const CarManager& street = *car->_manager;
            Vec3 to = car->GetTransform().Position();
            float along = street.Along(to) - street.Along(w.from);
            Vec3 across = street.OnLane(to, 0) - street.OnLane(w.from, 0);
            EXPECT_NEAR(along * Heading(*car), 4, 1) << "a second at cruising speed";
            EXPECT_LT(glm::length(Vec3(across.x, 0, across.z)), 0.2f) << "in its lane";
            Vec3 span = street._rightSpawnNode->Position() - street._leftSpawnNode->Position();
            movedAlong.insert(std::abs(span.x) > std::abs(span.z) ? 0 : 2);
            ways.insert(Heading(*car));
        }
        EXPECT_EQ(movedAlong, c.axes) << "the axes cars moved along";
        EXPECT_EQ(ways.size(), 2u) << "cars cruised both ways";
    }
}

TEST(CityStreets, GridCarsLeavePastEitherEnd) {
    app::HeadlessRun run(CityRun(9, 2));
    run.Run();
    Engine& engine = run.GetEngine();
    Scene& scene = *engine.CurrentScene();
    // A car put a little more than a unit past either end of its street goes back to the pool.
    for (bool leftEnd : {true, false}) {
        SCOPED_TRACE(leftEnd ? "left end" : "right end");
        auto cars = scene.FindObjectsOfType<Car>();
        auto it = std::find_if(cars.begin(), cars.end(), [](Car* c) { return !c->_carImpacted; });
        ASSERT_NE(it, cars.end());
        Car& car = **it;
        const CarManager& street = *car._manager;
        const Transform& end = leftEnd ? *street._leftSpawnNode : *street._rightSpawnNode;
        float past = street.Along(end.Position()) + (leftEnd ? -1.1f : 1.1f);
        car.GetTransform().SetPosition(street.OnLane(car.GetTransform().Position(), past));
        engine.Frame(1.0f / 60);
        EXPECT_FALSE(car.GetGameObject().ActiveSelf());
    }
}

TEST(CityStreets, ABombOnAStreetBlowsUpACar) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        // Where a cruising car will be as the bomb comes down, seen in a run of the same seed.
        constexpr int64_t kLanding = 90;
        Vec3 target;
        {
            app::HeadlessRun look(CityRun(city, kLanding));
            look.Run();
            auto cars = look.GetEngine().CurrentScene()->FindObjectsOfType<Car>();
            auto ground = std::find_if(cars.begin(), cars.end(), [](Car* c) {
                Vec3 p = c->GetTransform().Position();
                return !c->_flyingCar && std::abs(p.x) < 10;
            });
            ASSERT_NE(ground, cars.end());
            target = (*ground)->GetTransform().Position();
        }
        Json r = BombRun(city, target, 240);
        EXPECT_EQ(r["weaponsFired"]["Bomb"], 1);
        EXPECT_GE(r.value("carsExploded", 0), 1) << r.dump(2);
        EXPECT_GT(r["carsActive"].get<int>(), 0) << "the rest drive on";
    }
}

// ---- what stands before and behind the side-on street ----------------------------------------

TEST(SideOnStreets, WhatFallsOffTheRoadTowardsTheCameraGoesBehindTheGround) {
    // A magenta cube (a piece thrown off the road's front edge) at `z`, `below` the road's
    // front edge (negative: above it), at the middle of the view; whether the player sees it.
    struct Case {
        float below, z;
        bool seen;
        const char* where;
    };
    const std::pair<int, std::vector<Case>> cities[] = {
        {0,
         {{1.5f, -20, false, "fallen past the road's edge, halfway to the camera"},
          {4, -28.5f, false, "deep down, just before the camera"},
          {-3, -20, true, "still in the air in front of the street"}}},
        {3, {{1.5f, -20, false, "fallen past the road's edge"}, {-3, -20, true, "in the air"}}},
        {6,
         {{2.6f, -20, false, "below the harbour's water, on its way down"},
          {4, -28.5f, false, "past the harbour, just before the camera"},
          {-3, -20, true, "in the air over the harbour"}}},
    };
    auto magenta = std::make_shared<Material>("Unlit");
    magenta->SetColor("_Color", Color(1, 0, 1, 1));
    for (const auto& [city, cases] : cities) {
        app::Options o = CityRun(city, 20);
        o.noRender = false;
        o.width = 320;
        o.height = 180;
        app::HeadlessRun run(o);
        run.Run();
        Engine& e = run.GetEngine();
        Scene& scene = *e.CurrentScene();
        GameObject* street = scene.Find("Grounds/Ground" + std::to_string(city / 3) + "/Street");
        ASSERT_NE(street, nullptr);
        const float edge = street->GetTransform().Position().y - 0.15f; // the road, a kerb lower
        Camera* camera = Camera::Main(scene);
        ASSERT_NE(camera, nullptr);
        // The buttons over the strip would hide what lies under them from the test too.
        scene.Find("Canvas")->SetActive(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(city) + ": " + c.where);
            Vec3 at(camera->GetTransform().Position().x, edge - c.below, c.z);
            Vec3 screen = camera->WorldToScreenPoint(at);
            auto seen = [&] {
                e.Frame(1.0f / 60);
                return e.Service<RenderService>()->ReadBack().At(int(screen.x), int(screen.y));
            };
            Color before = seen();
            GameObject& cube = scene.CreateObject("Thrown piece");
            cube.GetTransform().SetPosition(at);
            cube.AddComponent<MeshFilter>()->SetMesh(MakeBox(Vec3(0.8f)));
            cube.AddComponent<MeshRenderer>()->SetSharedMaterials({magenta});
            Color after = seen();
            scene.Destroy(cube);
            float change = std::max({std::abs(after.r - before.r), std::abs(after.g - before.g),
                                     std::abs(after.b - before.b)});
            if (c.seen)
                EXPECT_GT(change, 0.2f) << "the cube is drawn where the test looks";
            else
                EXPECT_LT(change, 0.03f) << "drawn over the ground strip";
        }
    }
}

TEST(SideOnStreets, TheFarCitysTowersStandOnlyBeforeTheSkylinePicture) {
    for (int city : {0, 3, 6}) {
        SCOPED_TRACE(city);
        app::HeadlessRun run(CityRun(city, 3));
        run.Run();
        Engine& e = run.GetEngine();
        Scene& scene = *e.CurrentScene();
        Menu* menu = scene.Find("Canvas")->GetComponent<Menu>();
        ASSERT_NE(menu, nullptr);
        std::vector<BackgroundScenery*> scenery = scene.FindObjectsOfType<BackgroundScenery>();
        ASSERT_EQ(scenery.size(), 1u);
        std::vector<MeshRenderer*> towers =
            scenery[0]->GetGameObject().GetComponentsInChildren<MeshRenderer>(true);
        ASSERT_GE(towers.size(), 4u);
        // In the order a player might press the buttons, coming back to the skyline.
        for (int background : {2, 0, 1, 3, 2, 1}) {
            menu->OnBackgroundSelect(background);
            e.Frame(1.0f / 60);
            bool skyline = menu->_backgrounds[size_t(background)]->Name() == "SkylinePicture";
            for (MeshRenderer* tower : towers)
                EXPECT_EQ(tower->Enabled(), skyline) << "background " << background;
            EXPECT_TRUE(scenery[0]->GetGameObject().ActiveInHierarchy());
        }
    }
}

} // namespace
} // namespace sm::test
