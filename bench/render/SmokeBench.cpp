// The cost of a screen full of smoke: a few hundred large alpha-blended puffs over the toy
// block, with the plain round sprite, with the scene's light on it, with its edge frayed into
// lumps, and with both, through the real renderer on a headless context at 1280x720. On the
// software rasteriser every covered pixel of every puff is shaded, so this is where smoke costs
// (a sprite texture instead of the lumps, tried, doubled the cost of the plain sprite).

#include "../../tests/render/Scenes.h"

#include "engine/render/GlContext.h"
#include "engine/render/Particles.h"

#include <benchmark/benchmark.h>

namespace sm {
namespace {

void BM_Smoke(benchmark::State& state) {
    const bool lit = state.range(0) != 0;
    const bool lumps = state.range(1) != 0;
    auto context = GlContext::CreateHeadless({{1280, 720}});
    Renderer renderer(*context);
    auto material = std::make_shared<Material>("Particle", BlendMode::Alpha);
    material->SetFloat("_Hardness", 0.45f);
    material->SetFloat("_SceneLit", lit ? 1.0f : 0.0f);
    material->SetFloat("_Lumps", lumps ? 0.12f : 0.0f);

    ParticleSettings s;
    s.rateOverTime = 0;
    s.bursts = {{0, 300}};
    s.startLifetime = 100;
    s.startSpeed = {2, 6};
    s.startSize = {5, 9};
    s.drag = 2;
    s.startColor = ColorRange(Color(0.6f, 0.58f, 0.56f, 0.5f), Color(0.5f, 0.48f, 0.46f, 0.4f));
    s.shape.radius = 3;
    ParticleEmitter smoke(s, material);
    Random random(5);
    const Mat4 at = math::TRS({0, 6, 12}, math::Identity(), Vec3(1));
    smoke.Play();
    smoke.Update(0.5f, at, random);
    CameraView camera = test::CityCamera({1280, 720});
    smoke.BuildMesh(camera, at);
    std::vector<DrawItem> items = test::ToyBlock();
    items.push_back(smoke.Item());
    Environment env = test::DaySky();
    for (int i = 0; i < 2; ++i) { // uploads and shader variants
        renderer.Render(camera, items, env, context->Backbuffer());
        context->Present();
    }
    for (auto _ : state) {
        renderer.Render(camera, items, env, context->Backbuffer());
        context->Present(); // waits for the rasteriser
    }
}
BENCHMARK(BM_Smoke)
    ->ArgNames({"lit", "lumps"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace sm
