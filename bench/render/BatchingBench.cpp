// The cost of a frame of many small items: a heap of rubble pieces (two sub-meshes each,
// shared meshes and materials, a tenth with a material of their own) drawn one by one
// against drawn in batches, with and without the shadow pass, through the real renderer on a
// headless context. "CPU" is the thread that issues the draws; "Time" also waits for the
// rasteriser to finish the frame.

#include "../../tests/render/Scenes.h"

#include "engine/render/GlContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace sm {
namespace {

void BM_RubbleHeap(benchmark::State& state) {
    const int pieces = int(state.range(0));
    const bool batched = state.range(1) != 0;
    const bool shadows = state.range(2) != 0;
    auto context = GlContext::CreateHeadless({{1280, 720}});
    Renderer renderer(*context);
    RenderSettings settings;
    settings.profile = shadows ? PostProfile::Rich : PostProfile::None;
    if (!batched)
        settings.batchVertexLimit = 0;
    renderer.SetSettings(settings);
    std::vector<DrawItem> items = test::RubbleHeap(pieces);
    CameraView camera = test::CityCamera({1280, 720});
    Environment env = test::DaySky();
    FrameStats stats;
    for (auto _ : state) {
        stats = renderer.Render(camera, items, env, context->Backbuffer());
        context->Present();
    }
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["sceneDrawCalls"] = stats.sceneDrawCalls;
    state.counters["shadowDrawCalls"] = stats.shadowDrawCalls;
    state.counters["batchedItems"] = stats.batchedItems;
}
BENCHMARK(BM_RubbleHeap)
    ->ArgNames({"pieces", "batched", "shadows"})
    ->ArgsProduct({{2400}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Where batching stops paying: 1,000 copies of one sphere of about `vertices` vertices under
// one material, one by one against in one batch (the limit set just above the mesh's size).
void BM_SphereCopies(benchmark::State& state) {
    const int vertices = int(state.range(0));
    const bool batched = state.range(1) != 0;
    auto context = GlContext::CreateHeadless({{320, 180}});
    Renderer renderer(*context);
    int segments = std::max(4, int(std::sqrt(2.0 * vertices)));
    auto sphere = MakeSphere(0.4f, segments, segments / 2);
    RenderSettings settings;
    settings.batchVertexLimit = batched ? int(sphere->VertexCount()) : 0;
    renderer.SetSettings(settings);
    auto material = test::LitMaterial();
    std::vector<DrawItem> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back({sphere, 0, material,
                         math::TRS({float(i % 40) - 20, float(i / 40) * 0.8f, 10},
                                   math::Euler(0, float(i * 13 % 360), 0), Vec3(1))});
    CameraView camera;
    camera.projection = ProjectionType::Orthographic;
    camera.orthographicSize = 12;
    camera.position = {0, 10, -10};
    camera.viewport = {0, 0, 320, 180};
    for (auto _ : state) {
        renderer.Render(camera, items, {}, context->Backbuffer());
        context->Present();
    }
    state.counters["meshVertices"] = double(sphere->VertexCount());
}
BENCHMARK(BM_SphereCopies)
    ->ArgNames({"vertices", "batched"})
    ->ArgsProduct({{60, 250, 1000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sm
