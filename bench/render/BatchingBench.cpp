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

// Draws `count` frames to the end (Present waits for the rasteriser); the last one's figures.
FrameStats Frames(Renderer& renderer, GlContext& context, const CameraView& camera,
                  const std::vector<DrawItem>& items, const Environment& env, int count) {
    FrameStats stats;
    for (int i = 0; i < count; ++i) {
        stats = renderer.Render(camera, items, env, context.Backbuffer());
        context.Present();
    }
    return stats;
}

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
    // The first frames upload meshes, build shader variants and grow the buffers.
    FrameStats stats = Frames(renderer, *context, camera, items, env, 2);
    for (auto _ : state)
        stats = Frames(renderer, *context, camera, items, env, 1);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["sceneDrawCalls"] = stats.sceneDrawCalls;
    state.counters["shadowDrawCalls"] = stats.shadowDrawCalls;
    state.counters["batchedItems"] = stats.batchedItems;
}
BENCHMARK(BM_RubbleHeap)
    ->ArgNames({"pieces", "batched", "shadows"})
    ->ArgsProduct({{2400}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Where batching stops paying: 1,000 spheres of about `vertices` vertices under one
// material, twelve meshes taken in turn (as a heap's pieces are), one by one against in
// batches (the limit set just above the meshes' size).
void BM_Spheres(benchmark::State& state) {
    const int vertices = int(state.range(0));
    const bool batched = state.range(1) != 0;
    auto context = GlContext::CreateHeadless({{320, 180}});
    Renderer renderer(*context);
    int segments = std::max(4, int(std::sqrt(2.0 * vertices)));
    std::vector<std::shared_ptr<Mesh>> spheres;
    for (int k = 0; k < 12; ++k)
        spheres.push_back(MakeSphere(0.3f + 0.01f * float(k), segments, segments / 2));
    RenderSettings settings;
    settings.batchVertexLimit = batched ? int(spheres[0]->VertexCount()) : 0;
    renderer.SetSettings(settings);
    auto material = test::LitMaterial();
    std::vector<DrawItem> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back({spheres[size_t(i) % spheres.size()], 0, material,
                         math::TRS({float(i % 40) - 20, float(i / 40) * 0.8f, 10},
                                   math::Euler(0, float(i * 13 % 360), 0), Vec3(1))});
    CameraView camera;
    camera.projection = ProjectionType::Orthographic;
    camera.orthographicSize = 12;
    camera.position = {0, 10, -10};
    camera.viewport = {0, 0, 320, 180};
    Frames(renderer, *context, camera, items, {}, 2);
    for (auto _ : state)
        Frames(renderer, *context, camera, items, {}, 1);
    state.counters["meshVertices"] = double(spheres[0]->VertexCount());
}
BENCHMARK(BM_Spheres)
    ->ArgNames({"vertices", "batched"})
    ->ArgsProduct({{60, 250, 1000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sm
