// The grid city as the game stages it: its traffic stays on its land through a long barrage,
// the weather reaches its ground, streets and roofs, and its camera reaches the whole city.

#include "GameFixture.h"

#include "app/Run.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/LayoutCamera.h"
#include "game/traffic/Car.h"
#include "game/traffic/CarManager.h"
#include "tests/support/TempDir.h"

#include <fstream>

namespace sm::test {
namespace {

constexpr int kGridCity = 9;

/// A run of the grid city, without drawing, played by `events` (a script's items) for
/// `frames` frames of `dt`; the scene stays with it.
std::unique_ptr<app::HeadlessRun> GridRun(const std::string& events, int64_t frames,
                                          float dt = 1.0f / 60) {
    TempDir dir;
    std::ofstream(dir / "script.json") << "[" << events << "]";
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.frames = frames;
    o.dt = dt;
    o.city = kGridCity;
    o.scriptFile = dir / "script.json";
    auto run = std::make_unique<app::HeadlessRun>(o);
    run->Run();
    return run;
}

Scene& SceneOf(app::HeadlessRun& run) {
    return *run.GetEngine().CurrentScene();
}

/// The grid city's land: the ground collider every car must stay over.
Bounds Land(Scene& scene) {
    GameObject* land = scene.Find("Grounds/Ground3/Land");
    if (!land)
        throw std::runtime_error("no land under the grid city");
    return land->GetComponent<Collider>()->WorldBounds();
}

// Bombs and a nuke among the traffic hit cars, which then drive on by physics alone. Over the
// minute and a half after it every car stays over the land, and none still drives on beyond
// its street's ground: the ones that left it came to a stop.
TEST(GridCity, EveryCarStaysOnTheLandThroughALongBarrage) {
    constexpr float kDt = 1.0f / 20;
    const std::string barrage = R"({"t": 0.5, "do": "press", "name": "Bomb"},
        {"t": 1.0, "do": "tap", "world": [-14, 0, -17.5]}, {"t": 1.5, "do": "tap", "world": [14, 0, -10.5]},
        {"t": 2.0, "do": "tap", "world": [-3.5, 0, 3.5]}, {"t": 2.5, "do": "tap", "world": [10.5, 0, 10.5]},
        {"t": 3.0, "do": "press", "name": "Nuke"}, {"t": 3.5, "do": "tap", "world": [0, 0, 0]})";
    auto run = GridRun(barrage, int64_t(5 / kDt), kDt);
    Engine& engine = run->GetEngine();
    Scene& scene = SceneOf(*run);
    const Bounds land = Land(scene);
    std::set<const Car*> hit;
    for (int frame = 0; frame < int(90 / kDt); ++frame) {
        engine.Frame(kDt);
        for (Car* car : scene.FindObjectsOfType<Car>()) {
            Vec3 at = car->GetTransform().Position();
            ASSERT_LE(std::abs(at.x - land.center.x), land.extents.x) << "frame " << frame;
            ASSERT_LE(std::abs(at.z - land.center.z), land.extents.z) << "frame " << frame;
            ASSERT_GT(at.y, land.Max().y - 2) << "fell off the land at frame " << frame;
            if (car->_carImpacted)
                hit.insert(car);
        }
    }
    EXPECT_GE(hit.size(), 5u) << "the barrage left cars to physics";
    for (Car* car : scene.FindObjectsOfType<Car>()) {
        const CarManager* street = car->_manager.Get();
        if (!street || street->Holds(car->GetTransform().Position()))
            continue;
        EXPECT_LT(glm::length(car->_rb->Velocity()), 1)
            << "off its street at " << car->GetTransform().Position().x << ", "
            << car->GetTransform().Position().z;
    }
}

// Snow and rain lie on what is open to the sky: the land, the streets and pavements, the roofs.
// Storeys (and the rubble they break into) keep their own faces in every weather.
TEST(GridCity, TheWeatherReachesTheGroundTheStreetsAndTheRoofsOnly) {
    auto run = GridRun("", 2);
    Scene& scene = SceneOf(*run);
    auto covered = [](const GameObject& o) {
        const MeshRenderer* r = o.GetComponent<MeshRenderer>();
        return r && r->SharedMaterial() && r->SharedMaterial()->GetFloat("_WeatherCover") == 1;
    };
    EXPECT_TRUE(covered(*scene.Find("Grounds/Ground3/Land")));
    int storeys = 0, roofs = 0;
    for (BuildingSpawner* building : scene.FindObjectsOfType<BuildingSpawner>()) {
        Transform* tile = building->GetTransform().Parent();
        ASSERT_TRUE(tile);
        EXPECT_TRUE(covered(tile->GetGameObject())) << "the block's streets and pavements";
        for (BuildingBlock* storey : building->Storeys()) {
            EXPECT_FALSE(covered(storey->GetGameObject()));
            ++storeys;
        }
    }
    for (BuildingBlock* block : scene.FindObjectsOfType<BuildingBlock>()) {
        if (covered(block->GetGameObject()))
            ++roofs;
    }
    EXPECT_GT(storeys, 25);
    EXPECT_GE(roofs, 25) << "every building's roof";
}

// From the places the camera drag can take it, every block of the grid comes into the open
// middle of the screen (between the top bar and the weapon strip) at the start's zoom, with the
// towers upright.
TEST(GridCity, TheCameraReachesEveryBlockAndKeepsTowersUpright) {
    auto run = GridRun("", 2);
    Scene& scene = SceneOf(*run);
    Camera& camera = *CameraInstance::Instance();
    const LayoutCamera* layout = nullptr;
    for (LayoutCamera* l : scene.FindObjectsOfType<LayoutCamera>())
        layout = l;
    ASSERT_TRUE(layout && layout->cameraBounds);
    const Bounds bounds = layout->cameraBounds->BoxBounds();
    std::vector<Vec3> places;
    for (float fx : {-1.0f, 0.0f, 1.0f})
        for (float fz : {-1.0f, 0.0f, 1.0f})
            places.push_back(Vec3(bounds.center.x + fx * bounds.extents.x, layout->position.y,
                                  bounds.center.z + fz * bounds.extents.z));
    for (BuildingSpawner* building : scene.FindObjectsOfType<BuildingSpawner>()) {
        const Vec3 foot = building->GetTransform().Position();
        bool seen = false;
        for (const Vec3& place : places) {
            camera.GetTransform().SetPosition(place);
            Vec3 p = camera.WorldToViewportPoint(foot);
            seen = seen || (p.z > 0 && p.x > 0.05f && p.x < 0.95f && p.y > 0.18f && p.y < 0.85f);
            Vec3 top = camera.WorldToScreenPoint(foot + Vec3(0, 20, 0));
            EXPECT_NEAR(top.x, camera.WorldToScreenPoint(foot).x, 0.05f) << "upright";
        }
        EXPECT_TRUE(seen) << "the block at " << foot.x << ", " << foot.z;
    }
    camera.GetTransform().SetPosition(layout->position);
    std::optional<float> horizon = camera.View().HorizonHeight();
    ASSERT_TRUE(horizon);
    EXPECT_GT(*horizon, 0.65f) << "the city below it";
    EXPECT_LT(*horizon, 0.85f) << "and sky above it, below the top bar's bottom edge";
}

} // namespace
} // namespace sm::test
