/*
 * Connects the game's components to the engine and adds a report of what happened in a scene.
 * InstallGame hands LevelData a scene check, the component types and the fields that hold cloned
 * objects, then leaves the engine an installer that gives a scene its GameReport and Tally.
 * GameReport keeps no counts: when asked, it walks the scene's objects and writes pool use,
 * weapons fired and the state of the city's destruction as JSON.
 */
#include "game/GameModule.h"

#include "game/city/BillboardSpawner.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/Cable.h"
#include "game/city/CableChild.h"
#include "game/city/CityBlockSpawner.h"
#include "game/city/CityGeneration.h"
#include "game/city/CitySpawner.h"
#include "game/city/CombineShatterMesh.h"
#include "game/city/DebrisManager.h"
#include "game/city/DestroyOnContact.h"
#include "game/city/DestroyPiece.h"
#include "game/city/JointsConnected.h"
#include "game/city/OrthoCitySpawner.h"
#include "game/city/PieceRigidbody.h"
#include "game/city/RecycleIfTouched.h"
#include "game/city/Water.h"
#include "game/frame/AudioController.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/DisableOnStart.h"
#include "game/frame/Game.h"
#include "game/frame/GfxEffect.h"
#include "game/frame/Layers.h"
#include "game/frame/LayoutCamera.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/CameraDrag.h"
#include "game/input/CameraZoom.h"
#include "game/input/InputProcess.h"
#include "game/input/PhysicsObject.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/traffic/Car.h"
#include "game/traffic/CarManager.h"
#include "game/ui/BackdropLight.h"
#include "game/ui/BackgroundScenery.h"
#include "game/ui/Graphics.h"
#include "game/ui/InputSwitch.h"
#include "game/ui/Menu.h"
#include "game/ui/NightLights.h"
#include "game/ui/PhotoMode.h"
#include "game/ui/SkyChanger.h"
#include "game/ui/TimeControl.h"
#include "game/ui/UIDragAndDropWorld.h"
#include "game/ui/WeatherPreview.h"
#include "game/weapons/WeaponsModule.h"

namespace sm {

namespace {
// Belongs to the scene it reports on, through the unique_ptr passed to AddSystem. Since the
// figures are gathered at the call, they describe only objects the scene still finds at that
// moment.
class GameReport final : public SceneSystem {
public:
    explicit GameReport(Scene& scene) : scene_(scene) {}
    void Report(Json& r) const override {
        // Filled per pooled name. Without a PoolManager it stays an empty object, so "pool" is
        // present in either case.
        Json pool = Json::object();
        if (PoolManager* p = PoolManager::Instance.Get())
            for (auto& [name, c] : p->Stats())
                pool[name] = {{"created", c.created}, {"inUse", c.inUse}};
        r["pool"] = std::move(pool);
        Json fired = Json::object();
        // Several InputProcess objects may have fired the same weapon, so counts are added by
        // name, starting from 0 at a name's first appearance: 3 from one and 2 from another make
        // 5.
        for (InputProcess* input : scene_.FindObjectsOfType<InputProcess>(true))
            for (auto& [name, n] : input->Fired())
                fired[name] = fired.value(name, 0) + n;
        // "city" below is written only when a CityController is found, so a reader of the report
        // must accept its absence.
        r["weaponsFired"] = std::move(fired);
        // The city built, which a stored value outside the layouts is not.
        if (scene_.FindObjectOfType<CityController>())
            r["city"] = CityController::_currentCity;
        ReportCity(r);
    }

private:
    // Pieces leave physics by merging or by being destroyed; those still in it are counted
    // live, so the destroyed ones are what is left of the released.
    void ReportCity(Json& r) const {
        // The first of three passes: blocks give the released total, piece bodies those still
        // moving, and combiners those merged. The destroyed count is worked out from all three at
        // the end.
        int total = 0, shattered = 0, released = 0;
        for (BuildingBlock* b : scene_.FindObjectsOfType<BuildingBlock>(true)) {
            ++total;
            shattered += b->_shattered ? 1 : 0;
            released += b->PiecesReleased();
        }
        // A piece counts only if it has been released and still has its rigidbody; one that was
        // never released is left out even with a body. The && binds before the ?:, so both
        // conditions decide the 1 or 0.
        int active = 0;
        for (PieceRigidbody* p : scene_.FindObjectsOfType<PieceRigidbody>(true))
            active += p->Released() && p->_rigidbody ? 1 : 0;
        int merged = 0, meshes = 0;
        size_t vertices = 0;
        // Merged() counts pieces, while the inner loop counts the meshes found under the combiner.
        // Filters with no mesh, or with an empty one, are skipped so that they do not inflate
        // combinedMeshes.
        for (CombineShatterMesh* m : scene_.FindObjectsOfType<CombineShatterMesh>(true)) {
            merged += m->Merged();
            for (MeshFilter* f : m->GetGameObject().GetComponentsInChildren<MeshFilter>(true))
                if (f->SharedMesh() && f->SharedMesh()->VertexCount() > 0) {
                    ++meshes;
                    vertices += f->SharedMesh()->VertexCount();
                }
        }
        r["blocksTotal"] = total;
        r["blocksShattered"] = shattered;
        r["piecesReleased"] = released;
        r["piecesActive"] = active;
        r["piecesMerged"] = merged;
        // With 100 released, 60 merged and 30 active, 10 were destroyed. The counts come from
        // separate objects and need not agree exactly, so a negative remainder is written as 0.
        r["piecesDestroyed"] = std::max(0, released - merged - active);
        r["combinedMeshes"] = meshes;
        r["combinedVertices"] = vertices;
    }

    // A plain reference, so this system must not be used after its scene is gone.
    Scene& scene_;
};
} // namespace

namespace {
/// The fields whose objects are cloned, by Instantiate or from the pool: the loader refuses an
/// original that leads back to the component cloning it.
void RegisterClones(LevelData& data) {
    // Fields are given by name as strings, which the compiler cannot check against the classes:
    // renaming one of these fields means changing it here too. A component that starts cloning
    // from a new field needs that field added, or the loader's check will not cover it.
    data.RegisterClones<Game>({"_cities"});
    data.RegisterClones<CitySpawner>({"_cityTypes"});
    data.RegisterClones<CityBlockSpawner>({"_nodes"});
    data.RegisterClones<OrthoCitySpawner>({"_buildingsToSpawn"});
    data.RegisterClones<BuildingSpawner>({"_buildings"});
    data.RegisterClones<BillboardSpawner>({"_billboards"});
    data.RegisterClones<BuildingBlock>(
        {"_roofPrefab", "_damagedPSPrefab", "_firePSPrefab", "_coarseBlocks"});
    data.RegisterClones<CarManager>({"_carObjects"});
    data.RegisterClones<Water>({"_splash"});
    data.RegisterClones<Menu>({"_buttonTemplate"});
    data.RegisterClones<UIDragAndDropWorld>({"_prefab"});
    data.RegisterClones<PhysicsObject>({"_destroyEffect"});
    // The car types share the same two field names, so they are looped over by ComponentType
    // instead of through the template form. Each is listed on its own, and a further car type
    // would have to be added here as well as in InstallGame.
    for (const ComponentType* car :
         {&ComponentType::Of<Car>(), &ComponentType::Of<Car2>(), &ComponentType::Of<Car3>(),
          &ComponentType::Of<Car4>(), &ComponentType::Of<Car5>(), &ComponentType::Of<Car6>()})
        data.RegisterClones(*car, {"_explosion", "_DebrisPsPrefab"});
}
} // namespace

// Not every component type is listed here: RegisterCityGeneration and RegisterWeapons receive the
// same `data` to add their own.
void InstallGame(Engine& engine, LevelData& data) {
    data.RegisterSceneCheck(layers::CheckScene);
    data.Register<PoolManager>();
    data.Register<GfxEffect>();
    data.Register<AudioController>();
    data.Register<ShakeManager>();
    data.Register<Game>();
    data.Register<CityController>();
    data.Register<CameraInstance>();
    data.Register<ChangeResolution>();
    data.Register<LayoutCamera>();
    data.Register<DisableOnStart>();
    data.Register<InputProcess>();
    data.Register<CameraDrag>();
    data.Register<CameraZoom>();
    data.Register<ProjectileDropPosition>();
    data.Register<PhysicsObject>();
    data.Register<UIDragAndDropWorld>();
    data.Register<Menu>();
    data.Register<Graphics>();
    data.Register<InputSwitch>();
    data.Register<WeatherPreview>();
    data.Register<BackgroundScenery>();
    data.Register<BackdropLight>();
    data.Register<TimeControl>();
    data.Register<PhotoMode>();
    data.Register<BuildingBlock>();
    data.Register<DebrisManager>();
    data.Register<PieceRigidbody>();
    data.Register<CombineShatterMesh>();
    data.Register<Water>();
    data.Register<Cable>();
    data.Register<CableChild>();
    data.Register<JointsConnected>();
    data.Register<DestroyPiece>();
    data.Register<DestroyOnContact>();
    data.Register<RecycleIfTouched>();
    data.Register<CarManager>();
    data.Register<Car>();
    data.Register<Car2>();
    data.Register<Car3>();
    data.Register<Car4>();
    data.Register<Car5>();
    data.Register<Car6>();
    RegisterCityGeneration(data);
    data.Register<SkyChanger>();
    data.Register<NightLights>();
    RegisterWeapons(data);
    // Comes after the registrations, so the types it names have already been handed to `data`.
    RegisterClones(data);
    // The lambda captures nothing, so it can be kept and run after this function returns. Each run
    // makes new systems for the scene it is given, and GameReport is tied to that same scene.
    engine.AddSystemInstaller([](Scene& scene) {
        scene.AddSystem(std::make_unique<GameReport>(scene));
        scene.AddSystem(std::make_unique<Tally>());
    });
}

} // namespace sm
