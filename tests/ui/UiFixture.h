#pragma once
// A running engine with the interface installed, a 1920 x 1080 screen (the canvases' default
// reference, so one canvas unit is one pixel unless a test changes the screen), scenes read
// from JSON text, and a component that records the calls buttons and animations make.

#include "engine/data/LevelData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sm::test {

/// Records every call by name it receives.
class Receiver : public Component {
public:
    static constexpr const char* kTypeName = "Receiver";
    std::vector<std::string> calls;

    static void Describe(Fields<Receiver>& f) {
        f.Method("Select", &Receiver::Select);
        f.Method("Ping", &Receiver::Ping);
        f.Method("Take", &Receiver::Take);
    }
    void Select(int index) { calls.push_back("Select:" + std::to_string(index)); }
    void Ping() { calls.push_back("Ping"); }
    void Take(GameObject* o) { calls.push_back("Take:" + (o ? o->Name() : std::string("none"))); }
};

struct UiFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60.0f;

    Engine engine;
    LevelData& data = LevelData::Install(engine, SMITHEREENS_TEST_DATA_DIR);

    UiFixture() {
        InstallUi(engine, data);
        data.Register<Receiver>();
        engine.App().SetScreenSize(1920, 1080);
    }
    ~UiFixture() override { engine.SetScene(nullptr); }

    std::unique_ptr<Scene> Read(const std::string& json) {
        return data.LoadSceneText(engine, "Ui", json, "ui.json");
    }
    /// Reads the scene and makes it current (its objects are created).
    Scene& Load(const std::string& json) {
        engine.SetScene(Read(json));
        return *engine.CurrentScene();
    }
    UiSystem& Ui() { return *engine.CurrentScene()->System<UiSystem>(); }
    Pointer& Mouse() { return engine.GetPointer(); }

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

    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    /// Presses at `from`, moves to `to` in `steps` frames, releases there.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Mouse().Down(from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Mouse().Move(from + (to - from) * (static_cast<float>(i) / steps));
            Frames(1);
        }
        Mouse().Up(to);
        Frames(1);
    }
};

/// The area the triangles of a batch cover, in square pixels.
inline float Area(const UiDrawList& list, const UiBatch& batch) {
    float area = 0;
    for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; i += 3) {
        Vec2 a = list.vertices[list.indices[i]].position;
        Vec2 b = list.vertices[list.indices[i + 1]].position;
        Vec2 c = list.vertices[list.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

/// A quad of a draw list: where it lies on screen and which part of its texture it shows.
struct Quad {
    UiRect rect;
    UiRect uv;
};

/// The quads of a batch made only of quads (four vertices, two triangles each).
inline std::vector<Quad> Quads(const UiDrawList& list, const UiBatch& batch) {
    std::vector<Quad> quads;
    for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; i += 6) {
        uint32_t first = list.indices[i];
        Quad q{{list.vertices[first].position, list.vertices[first].position},
               {list.vertices[first].uv, list.vertices[first].uv}};
        for (uint32_t k = first; k < first + 4; ++k) {
            const UiVertex& v = list.vertices[k];
            q.rect = {glm::min(q.rect.min, v.position), glm::max(q.rect.max, v.position)};
            q.uv = {glm::min(q.uv.min, v.uv), glm::max(q.uv.max, v.uv)};
        }
        quads.push_back(q);
    }
    return quads;
}

/// A uv of the atlas as a uv of the sprite whose copy it falls in.
inline Vec2 SpriteUv(UiSystem& ui, const std::shared_ptr<Sprite>& sprite, Vec2 atlasUv) {
    UiRect window = ui.Atlas().SpriteUv(sprite).value();
    return (atlasUv - window.min) / window.Size();
}
inline UiRect SpriteUv(UiSystem& ui, const std::shared_ptr<Sprite>& sprite, UiRect atlasUv) {
    return {SpriteUv(ui, sprite, atlasUv.min), SpriteUv(ui, sprite, atlasUv.max)};
}

/// A canvas holding `children` (JSON objects), as a scene document.
inline std::string CanvasScene(const std::string& children, const std::string& extraRoots = "",
                               const std::string& resources = "{}") {
    return R"({"resources": )" + resources + R"(, "objects": [
        {"name": "Receiver", "components": [{"type": "Receiver"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           children + "]}" + (extraRoots.empty() ? "" : ", " + extraRoots) + "]}";
}

} // namespace sm::test
