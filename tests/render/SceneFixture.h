#pragma once
// A running engine set up as the game sets itself up (every module, real physics), drawing
// headless through EGL into a small screen, with scenes read from JSON text. Set
// SMITHEREENS_RENDER_SHOTS=<dir> to keep the frames tests name as PNGs there.

#include "app/Run.h"
#include "engine/data/LevelData.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sm::test {

/// Records what drawing tells its object.
class Recorder : public Component {
public:
    static constexpr const char* kTypeName = "Recorder";
    std::vector<std::string> calls;
    /// Hits of the effect that hit this object, fetched while it is told (as a hull would).
    std::vector<ParticleCollisionRecord> hits;

    void OnBecameVisible() override { calls.push_back("visible"); }
    void OnBecameInvisible() override { calls.push_back("invisible"); }
    void OnParticleCollision(GameObject& other) override {
        calls.push_back("particles:" + other.Name());
        if (auto* effect = other.GetComponent<ParticleSystem>())
            effect->GetCollisionEvents(GetGameObject(), hits);
    }
    /// The calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

inline bool Near(const Color& a, const Color& b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct SceneFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr IVec2 kScreen{160, 90};

    Engine engine;

    SceneFixture() {
        app::InstallModules(engine, SMITHEREENS_DATA_DIR, true);
        Data().Register<Recorder>();
        engine.App().SetScreenSize(kScreen.x, kScreen.y);
    }
    ~SceneFixture() override { engine.SetScene(nullptr); }

    LevelData& Data() { return *engine.Service<LevelData>(); }
    RenderService& Drawing() { return *engine.Service<RenderService>(); }
    void StartDrawing() { Drawing().Attach(GlContext::CreateHeadless({kScreen})); }

    Scene& Load(const std::string& json) {
        engine.SetScene(Data().LoadSceneText(engine, "Test", json, "test.json"));
        return *engine.CurrentScene();
    }
    RenderSystem& System() { return *RenderSystem::Of(*engine.CurrentScene()); }
    GameObject& Object(const std::string& path) {
        GameObject* o = engine.CurrentScene()->Find(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T> T& Get(const std::string& path) {
        T* t = Object(path).GetComponent<T>();
        if (!t)
            throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
        return *t;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kDt);
    }
    /// One frame, read back.
    Image Shot(const std::string& name = {}) {
        Frames(1);
        Image image = Drawing().ReadBack();
        if (const char* dir = std::getenv("SMITHEREENS_RENDER_SHOTS"); dir && !name.empty())
            WritePng(std::string(dir) + "/" + name + ".png", image);
        return image;
    }
};

/// A scene document of `objects` (JSON objects) with the given resources.
inline std::string SceneOf(const std::string& objects, const std::string& resources = "{}") {
    return R"({"resources": )" + resources + R"(, "objects": [)" + objects + "]}";
}

/// An orthographic camera at z = -10 looking along +z, half a view height of 5 units.
constexpr const char* kOrthoCamera = R"({"name": "Camera", "tag": "MainCamera",
    "position": [0, 0, -10], "components": [{"type": "Camera", "orthographic": true,
    "orthographicSize": 5, "backgroundColor": "#000000"}]})";

/// A unit cube with an unlit material of `color`; `place` holds its transform's keys
/// ("position": [...], ...) and `extra` more components (each after a comma).
inline std::string Cube(const std::string& name, const std::string& place,
                        const std::string& color = "#ff0000", const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", )" + place +
           R"(, "components": [{"type": "MeshFilter", "mesh": {"generator": "box"}},
              {"type": "MeshRenderer", "materials": [{"generator": "material", "shader": "Unlit",
               "color": ")" +
           color + R"("}]})" + extra + "]}";
}

} // namespace sm::test
