#include "game/GameModule.h"

#include "game/city/CityGeneration.h"
#include "game/frame/AudioController.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/DisableOnStart.h"
#include "game/frame/Game.h"
#include "game/frame/GfxEffect.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/ui/Menu.h"
#include "game/weapons/TestBall.h"

namespace sm {

namespace {
class GameReport final : public SceneSystem {
public:
    explicit GameReport(Scene& scene) : scene_(scene) {}
    void Report(Json& r) const override {
        Json pool = Json::object();
        if (PoolManager* p = PoolManager::Instance.Get())
            for (auto& [name, c] : p->Stats())
                pool[name] = {{"created", c.created}, {"inUse", c.inUse}};
        r["pool"] = std::move(pool);
        Json fired = Json::object();
        for (InputProcess* input : scene_.FindObjectsOfType<InputProcess>(true))
            for (auto& [name, n] : input->Fired())
                fired[name] = fired.value(name, 0) + n;
        r["weaponsFired"] = std::move(fired);
    }

private:
    Scene& scene_;
};
} // namespace

void InstallGame(Engine& engine, LevelData& data) {
    data.Register<PoolManager>();
    data.Register<GfxEffect>();
    data.Register<AudioController>();
    data.Register<ShakeManager>();
    data.Register<Game>();
    data.Register<CityController>();
    data.Register<CameraInstance>();
    data.Register<ChangeResolution>();
    data.Register<DisableOnStart>();
    data.Register<InputProcess>();
    data.Register<ProjectileDropPosition>();
    data.Register<Menu>();
    data.Register<TestBall>();
    RegisterCityGeneration(data);
    engine.AddSystemInstaller(
        [](Scene& scene) { scene.AddSystem(std::make_unique<GameReport>(scene)); });
}

} // namespace sm
