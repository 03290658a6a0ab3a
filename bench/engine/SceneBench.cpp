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

/// A scene of `count` live objects and a handle to each.
struct Handles {
    Engine engine;
    std::vector<Ref<GameObject>> refs;
    explicit Handles(int64_t count) {
        engine.SetScene(engine.NewScene("Bench"));
        for (int64_t i = 0; i < count; ++i)
            refs.emplace_back(&engine.CurrentScene()->CreateObject("Object"));
    }
};

// Every handle in a scattered order: at a million the slot table outgrows the caches, and what
// rises is the wait for memory.
void BM_ResolveRef(benchmark::State& state) {
    Handles h(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.refs[i].Get());
        i = (i * 7919 + 1) % h.refs.size();
    }
}
BENCHMARK(BM_ResolveRef)->Arg(100)->Arg(10'000)->Arg(1'000'000);

// The same thousand handles, spread evenly over tables of every size: one look-up costs the
// same however many objects live. Constant time.
void BM_ResolveRefAmong(benchmark::State& state) {
    Handles h(state.range(0));
    std::vector<Ref<GameObject>> spread;
    for (size_t k = 0; k < 1000; ++k)
        spread.push_back(h.refs[k * h.refs.size() / 1000]);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spread[i].Get());
        i = i + 1 == spread.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ResolveRefAmong)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);

} // namespace
} // namespace sm
