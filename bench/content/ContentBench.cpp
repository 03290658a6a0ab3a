// What the city's models cost at load. Goals: the atlas well under 100 ms; five storey
// templates broken into 30 pieces each well under 100 ms together; the four background
// pictures at the menu's 1024 x 512 under 100 ms together.

#include "content/Backgrounds.h"
#include "content/CityAtlas.h"
#include "content/Fracture.h"
#include "content/Storeys.h"

#include <benchmark/benchmark.h>

namespace sm {
namespace {

void CityAtlas(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeCityAtlas());
}
BENCHMARK(CityAtlas)->Unit(benchmark::kMillisecond);

/// Each background picture at the size the menu paints it.
void BackgroundPicture(benchmark::State& state) {
    auto style = BackgroundStyle(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintBackground(style, {1024, 512}, 7));
}
BENCHMARK(BackgroundPicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

/// One storey template of each style with its roof.
void StoreyModels(benchmark::State& state) {
    size_t vertices = 0;
    for (auto _ : state)
        for (StoreyStyle style : AllStoreyStyles()) {
            StoreyModel m = MakeStorey({style, {6, 3, 5}, Color::White(), 3});
            vertices = m.intact->VertexCount() + m.roof->VertexCount();
            benchmark::DoNotOptimize(m);
        }
    state.counters["lastVertices"] = double(vertices);
}
BENCHMARK(StoreyModels)->Unit(benchmark::kMillisecond);

/// Five storey templates, one per style, broken into state.range(0) pieces each.
void FiveFracturedStoreys(benchmark::State& state) {
    auto pieces = int(state.range(0));
    size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (StoreyStyle style : AllStoreyStyles())
            for (const Fragment& f :
                 FractureStorey({style, {6, 3, 5}, Color::White(), 3}, pieces, 7))
                vertices += f.mesh->VertexCount();
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(FiveFracturedStoreys)->Arg(20)->Arg(30)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sm
