#pragma once
// A headless engine with every module installed, loading scenes written in the test; and
// headless runs of the game's main scene played by a script written in the test.

#include "app/Run.h"
#include "engine/audio/AudioModule.h"
#include "engine/scene/GameObject.h"
#include "game/GameModule.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace sm::test {

/// Four loose pieces in a row at height `y` on the piece layer (body, box, PieceRigidbody): the
/// shattered version of the small storeys the weapon tests break.
inline std::string FourPieces(const std::string& y) {
    std::string pieces;
    for (int i = 0; i < 4; ++i)
        pieces += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                  R"(", "layer": 9, "position": [)" + std::to_string(i - 1.5) + ", " + y +
                  R"(, 0], "components": [{"type": "Rigidbody"},
                   {"type": "BoxCollider", "size": [0.9, 0.9, 0.9]}, {"type": "PieceRigidbody"}]})";
    return pieces;
}

/// What a small weapon scene stands on, as level-data objects (no comma after the last): the
/// side-on main camera with the input, a pool of `poolSize` of each kind, and the sound.
inline std::string WeaponStage(int poolSize) {
    return R"({"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10},
          {"type": "InputProcess"}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": )" +
           std::to_string(poolSize) + R"(}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]})";
}

struct GameFixture : ::testing::Test {
    Engine engine;
    LevelData* data = nullptr;

    explicit GameFixture(IVec2 screen = {1280, 720},
                         const std::filesystem::path& dataDir = SMITHEREENS_DATA_DIR) {
        engine.App().SetScreenSize(screen.x, screen.y);
        app::InstallModules(engine, dataDir, true);
        data = engine.Service<LevelData>();
    }
    Scene& Load(const std::string& text) {
        engine.SetScene(data->LoadSceneText(engine, "Test", text, "test.json"));
        return *engine.CurrentScene();
    }
    Scene& S() { return *engine.CurrentScene(); }
    GameObject& Get(const std::string& path) {
        GameObject* o = S().Find(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    MixReport Sound() { return engine.Service<SoundOutput>()->GetMixer().Report(); }
};

/// The main scene of `city` played by `events` (a script's list without its brackets) for
/// `seconds` at 60 frames a second, without drawing; its report. The run, and with it the
/// scene as the run left it, stays in `kept` when given.
inline Json ScriptRun(int city, const std::string& events, float seconds,
                      std::unique_ptr<app::HeadlessRun>* kept = nullptr) {
    TempDir dir;
    std::ofstream(dir / "run.json") << "[" << events << "]";
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.frames = static_cast<int64_t>(seconds * 60);
    o.city = city;
    o.scriptFile = dir / "run.json";
    auto run = std::make_unique<app::HeadlessRun>(o);
    Json r = run->Run();
    if (kept)
        *kept = std::move(run);
    return r;
}

} // namespace sm::test
