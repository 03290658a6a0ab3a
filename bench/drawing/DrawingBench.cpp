// The frame end of a scene's drawing. Goals: 10,000 static renderers cost well under a
// millisecond a frame when nothing moves (each is a comparison and a frustum test), and
// the main scene draws headless (llvmpipe, 1280 x 720) within a frame of 30 per second.

#include "app/Run.h"
#include "engine/data/LevelData.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>

namespace sm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// An engine set up as the game's, with `count` unit cubes on a grid in front of an
/// orthographic camera (about a third of them in its view) and nothing drawn.
struct Grid {
    Engine engine;
    std::vector<Ref<GameObject>> cubes;

    explicit Grid(int64_t count) {
        app::InstallModules(engine, SMITHEREENS_DATA_DIR, true);
        engine.App().SetScreenSize(1280, 720);
        engine.SetScene(engine.NewScene("Bench"));
        Scene& scene = *engine.CurrentScene();
        GameObject& camera = scene.CreateObject("Camera");
        camera.GetTransform().SetPosition({0, 0, -10});
        auto* c = camera.AddComponent<Camera>();
        c->orthographic = true;
        c->orthographicSize = 40;
        auto mesh = MakeBox();
        auto material = std::make_shared<Material>("Unlit");
        int side = int(std::sqrt(double(count))) + 1;
        for (int64_t i = 0; i < count; ++i) {
            GameObject& o = scene.CreateObject("Cube");
            o.GetTransform().SetPosition(
                {float(i % side) * 2 - float(side), float(i / side) * 2 - float(side), 0});
            o.AddComponent<MeshFilter>()->SetMesh(mesh);
            o.AddComponent<MeshRenderer>()->SetSharedMaterial(material);
            cubes.emplace_back(&o);
        }
        engine.Frame(kDt); // starts, first items and visibility
    }
};

void BM_FrameOfStaticRenderers(benchmark::State& state) {
    Grid grid(state.range(0));
    for (auto _ : state)
        grid.engine.Frame(kDt);
    state.counters["visible"] =
        RenderSystem::Of(*grid.engine.CurrentScene())->Figures().renderersVisible;
}
BENCHMARK(BM_FrameOfStaticRenderers)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_FrameOfMovingRenderers(benchmark::State& state) {
    Grid grid(state.range(0));
    float t = 0;
    for (auto _ : state) {
        t += kDt;
        for (auto& cube : grid.cubes)
            cube->GetTransform().Translate({0, std::sin(t) * 0.01f, 0});
        grid.engine.Frame(kDt);
    }
}
BENCHMARK(BM_FrameOfMovingRenderers)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_MainSceneDrawnHeadless(benchmark::State& state) {
    Engine engine;
    app::Options o;
    o.headless = true;
    app::SetUpEngine(engine, o, true);
    engine.Service<RenderService>()->Attach(GlContext::CreateHeadless({{1280, 720}}));
    engine.Frame(kDt);
    for (auto _ : state)
        engine.Frame(kDt);
    auto& figures = RenderSystem::Of(*engine.CurrentScene())->Figures();
    state.counters["drawCalls"] = figures.drawCalls;
    state.counters["triangles"] = figures.triangles;
}
BENCHMARK(BM_MainSceneDrawnHeadless)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sm
