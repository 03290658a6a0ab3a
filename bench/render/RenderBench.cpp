// 1,000 small meshes drawn one by one against the same meshes folded into one, through the
// real renderer on a headless context at 1280x720. Prints one JSON object; exits non-zero
// when combining does not cut the draw calls at least a hundredfold.
//
// "separate" draws every mesh with a call of its own (batching off), which is what separate
// meshes cost; "batched" is the same meshes with the renderer's batching at its default, which
// folds small items sharing a material at draw time; "combined" is the one folded mesh.

#include "engine/render/GlContext.h"
#include "engine/render/MeshCombine.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace sm {
namespace {

constexpr int kMeshes = 1000;
constexpr int kWarmup = 5;
constexpr int kFrames = 30;

struct Scene {
    std::vector<DrawItem> separate;
    std::vector<DrawItem> combined;
};

// A simple frame for reference: a ground plate and a row of five buildings under the sky,
// seen at an angle by a perspective camera.
std::vector<DrawItem> SimpleBlock(const std::shared_ptr<Material>& material) {
    std::vector<DrawItem> items{{MakeBox({80, 1, 60}, {0.42f, 0.45f, 0.5f}), 0, material,
                                 math::TRS({0, -0.5f, 10}, math::Identity(), Vec3(1))}};
    for (int i = 0; i < 5; ++i) {
        float height = 6.0f + float((i * 7) % 5) * 2.5f;
        items.push_back(
            {MakeBox({5, height, 5}, {0.85f, 0.5f, 0.35f}), 0, material,
             math::TRS({float(i - 2) * 7.0f, height * 0.5f, 12}, math::Identity(), Vec3(1))});
    }
    return items;
}

// A 40 x 25 grid of small blocks, each its own box mesh, under one lit material.
Scene MakeScene() {
    Scene scene;
    auto material = std::make_shared<Material>("Lit");
    std::vector<CombineEntry> entries;
    for (int i = 0; i < kMeshes; ++i) {
        int col = i % 40, row = i / 40;
        Color color(0.4f + 0.5f * float(col) / 40, 0.5f, 0.4f + 0.5f * float(row) / 25);
        auto box = MakeBox({0.8f, 0.6f + 0.05f * float(i % 7), 0.8f}, color);
        Mat4 world = math::TRS({float(col) - 19.5f, float(row) - 12, 0},
                               math::Euler(0, 15.0f * float(i % 5), 0), Vec3(1));
        scene.separate.push_back({box, 0, material, world});
        entries.push_back({box, world});
    }
    scene.combined.push_back({CombineMeshes(entries), 0, material});
    return scene;
}

nlohmann::json Measure(Renderer& renderer, GlContext& context, const CameraView& camera,
                       const std::vector<DrawItem>& items, const Environment& env) {
    FrameStats stats;
    for (int i = 0; i < kWarmup; ++i) {
        stats = renderer.Render(camera, items, env, context.Backbuffer());
        context.Present();
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        stats = renderer.Render(camera, items, env, context.Backbuffer());
        context.Present(); // waits for the GPU work, so the time is the whole frame
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                kFrames;
    return {{"drawCalls", stats.drawCalls},
            {"sceneDrawCalls", stats.sceneDrawCalls},
            {"shadowDrawCalls", stats.shadowDrawCalls},
            {"triangles", stats.triangles},
            {"visibleRenderers", stats.visibleRenderers},
            {"frameMs", ms}};
}

int Run() {
    auto context = GlContext::CreateHeadless({{1280, 720}});
    Renderer renderer(*context);
    Scene scene = MakeScene();
    CameraView camera;
    camera.projection = ProjectionType::Orthographic;
    camera.orthographicSize = 14;
    camera.position = {0, 0, -20};
    camera.viewport = {0, 0, 1280, 720};
    Environment env;
    auto sky = std::make_shared<Material>("Sky");
    env.sky = sky;

    CameraView street;
    street.position = {-6, 14, -24};
    street.rotation = math::Euler(22, 12, 0);
    street.fieldOfView = 50;
    street.viewport = camera.viewport;
    std::vector<DrawItem> simple = SimpleBlock(std::make_shared<Material>("Lit"));

    nlohmann::json out;
    out["renderer"] = context->RendererName();
    out["size"] = {1280, 720};
    out["meshes"] = kMeshes;
    const std::pair<const char*, PostProfile> profiles[] = {
        {"none", PostProfile::None}, {"light", PostProfile::Light}, {"rich", PostProfile::Rich}};
    bool ok = true;
    for (const auto& [name, profile] : profiles) {
        RenderSettings settings;
        settings.profile = profile;
        settings.hdr = profile != PostProfile::None;
        RenderSettings unbatched = settings;
        unbatched.batchVertexLimit = 0;
        renderer.SetSettings(unbatched);
        nlohmann::json separate = Measure(renderer, *context, camera, scene.separate, env);
        renderer.SetSettings(settings);
        nlohmann::json batched = Measure(renderer, *context, camera, scene.separate, env);
        nlohmann::json combined = Measure(renderer, *context, camera, scene.combined, env);
        int separateCalls = separate["sceneDrawCalls"].get<int>();
        int combinedCalls = combined["sceneDrawCalls"].get<int>();
        ok = ok && combinedCalls * 100 <= separateCalls;
        out["profiles"][name] = {{"separate", separate},
                                 {"batched", batched},
                                 {"combined", combined},
                                 {"simpleScene", Measure(renderer, *context, street, simple, env)}};
    }
    out["combinedNeedsAtMostOneHundredthOfTheDrawCalls"] = ok;
    std::cout << out.dump(2) << std::endl;
    return ok ? 0 : 1;
}

} // namespace
} // namespace sm

int main() {
    try {
        return sm::Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_render: %s\n", e.what());
        return 2;
    }
}
