// The cost of the object model: a frame of many active objects, and resolving handles.
// Goal: a frame of 10,000 objects with one small per-frame component each under 1 ms.

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>

namespace sm {
namespace {

class Spinner : public Component {
public:
    static constexpr const char* kTypeName = "Spinner";
    float angle = 0;
    float speed = 1;
    void OnUpdate() override {
        angle += speed * GetTime().DeltaTime();
        if (angle > 360)
            angle -= 360;
    }
};

/// Objects with a transform only: the frame must not pay for them.
class Idle : public Component {
public:
    static constexpr const char* kTypeName = "Idle";
};

void BM_FrameOfActiveObjects(benchmark::State& state) {
    Engine engine;
    engine.SetScene(engine.NewScene("Bench"));
    Scene& scene = *engine.CurrentScene();
    for (int64_t i = 0; i < state.range(0); ++i) {
        GameObject& o = scene.CreateObject("Object");
        o.AddComponent<Spinner>()->speed = static_cast<float>(i % 7);
        scene.CreateObject("Idle").AddComponent<Idle>();
    }
    engine.Frame(1.0f / 60); // starts
    for (auto _ : state)
        engine.Frame(1.0f / 60);
    state.counters["objects"] = static_cast<double>(scene.LiveObjectCount());
}
BENCHMARK(BM_FrameOfActiveObjects)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ResolveRef(benchmark::State& state) {
    Engine engine;
    engine.SetScene(engine.NewScene("Bench"));
    Scene& scene = *engine.CurrentScene();
    std::vector<Ref<GameObject>> refs;
    for (int64_t i = 0; i < state.range(0); ++i)
        refs.emplace_back(&scene.CreateObject("Object"));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(refs[i].Get());
        i = (i * 7919 + 1) % refs.size();
    }
}
// The same cost at every table size: constant time.
BENCHMARK(BM_ResolveRef)->Arg(100)->Arg(10'000)->Arg(1'000'000);

} // namespace
} // namespace sm
