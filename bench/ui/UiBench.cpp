// The cost of the interface in a frame: a menu the size of the game's (a strip of 25 weapon
// buttons with icons, cooldown sweeps and labels, and a panel of 40 text rows in a scroll
// view). Goal: laying it out, casting the pointer and building the draw list together under
// 0.5 ms a frame; the draw list in at most a handful of batches per texture change.

#include "engine/data/LevelData.h"
#include "engine/ui/UiModule.h"

#include <benchmark/benchmark.h>

#include <string>

namespace sm {
namespace {

// Splices two comma-joined lists of JSON objects, the buttons and the rows, into a fixed scene
// text. The brackets are balanced by hand across the raw string pieces, so a change to the nesting
// in one piece has to be matched in the piece that closes it.
std::string Menu() {
    std::string buttons, rows;
    for (int i = 0; i < 25; ++i) {
        // The comma goes before each object but the first, since JSON allows none after the last.
        // Positions run from 70 to 3190 in steps of 130, leaving 10 between buttons 120 wide; the
        // row that holds them is 3300 wide, more than the 1920 screen, so part of it lies beyond
        // the strip's mask.
        buttons += std::string(i ? "," : "") + R"({"name": "Weapon)" + std::to_string(i) +
                   R"(", "components": [{"type": "RectTransform", "_anchorMin": [0, 0.5],
              "_anchorMax": [0, 0.5], "_anchoredPosition": [)" +
                   std::to_string(70 + i * 130) + R"(, 0], "_sizeDelta": [120, 120]},
             {"type": "Image", "_sprite": "Disc"}, {"type": "Button"}],
           "children": [
             {"name": "Cooldown", "components": [{"type": "RectTransform", "_anchorMin": [0, 0],
               "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
              {"type": "Image", "_color": [0, 0, 0, 0.5], "_type": "Filled", "_fillAmount": 0.4,
               "_raycastTarget": false}]},
             {"name": "Label", "components": [{"type": "RectTransform", "_anchoredPosition": [0, -50],
               "_sizeDelta": [120, 24]}, {"type": "Text", "_text": "Weapon )" +
                   std::to_string(i) + R"(", "_fontSize": 18, "_raycastTarget": false}]}]})";
    }
    // Rows sit 60 apart and are 56 tall, from -30 down to -2370. The 40 of them take 40 * 60 =
    // 2400, the height given to List below, so the count, the spacing and that height have to
    // change together.
    for (int i = 0; i < 40; ++i)
        rows += std::string(i ? "," : "") + R"({"name": "Row", "components": [
            {"type": "RectTransform", "_anchorMin": [0, 1], "_anchorMax": [1, 1],
             "_anchoredPosition": [0, )" +
                std::to_string(-30 - i * 60) + R"(], "_sizeDelta": [0, 56]},
            {"type": "Image", "_sprite": "Round", "_type": "Sliced"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform",
             "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [-20, 0]},
             {"type": "Text", "_text": "A city of tall towers by the sea", "_fontSize": 24,
              "_alignment": "MiddleLeft"}]}]})";
    // The scroll view finds its list by the path Canvas/Panel/List, so renaming or moving any of
    // those objects means changing the path too.
    return R"({"resources": {
      "Disc": {"kind": "sprite", "generator": "icon", "size": [120, 120], "shapes": [
        {"shape": "circle", "center": [60, 60], "radius": 56, "fill": "#f28c28"},
        {"shape": "polyline", "points": [[35, 40], [60, 85], [85, 40]], "width": 8, "fill": "#ffffff"}]},
      "Round": {"kind": "sprite", "generator": "rounded", "radius": 12, "color": "#ffffff30"}},
     "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Strip", "components": [{"type": "RectTransform", "_anchorMin": [0, 0],
        "_anchorMax": [1, 0], "_pivot": [0.5, 0], "_sizeDelta": [0, 160]},
        {"type": "Image", "_color": [0, 0, 0, 0.6]}, {"type": "RectMask"}],
       "children": [{"name": "Row", "components": [{"type": "RectTransform",
         "_anchorMin": [0, 0], "_anchorMax": [0, 1], "_pivot": [0, 0.5], "_sizeDelta": [3300, 0]}],
        "children": [)" +
           buttons + R"(]}]},
      {"name": "Panel", "components": [{"type": "RectTransform", "_sizeDelta": [900, 700]},
        {"type": "Image", "_color": [0.1, 0.1, 0.15, 0.9]}, {"type": "RectMask"},
        {"type": "ScrollRect", "_content": "Canvas/Panel/List", "_horizontal": false}],
       "children": [{"name": "List", "components": [{"type": "RectTransform",
         "_anchorMin": [0, 1], "_anchorMax": [1, 1], "_pivot": [0.5, 1], "_sizeDelta": [0, 2400]}],
        "children": [)" +
           rows + "]}]}]}]}";
}

struct MenuScene {
    Engine engine;
    MenuScene() {
        // InstallUi needs the level data, and both come before the load because the scene text is
        // made of UI components.
        LevelData& data = LevelData::Install(engine, ".");
        InstallUi(engine, data);
        engine.App().SetScreenSize(1920, 1080);
        engine.SetScene(data.LoadSceneText(engine, "Menu", Menu(), "menu.json"));
        Ui().BuildDrawList(); // rasterise the glyphs once
    }
    // Valid only once a scene is set. The lookup runs on each call, so the timed loops include it.
    UiSystem& Ui() { return *engine.CurrentScene()->System<UiSystem>(); }
};

void BM_Layout(benchmark::State& state) {
    MenuScene menu;
    for (auto _ : state)
        menu.Ui().Layout();
}
// In these units the 0.5 ms goal is 500 for layout, raycast and draw list together.
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

void BM_PointerRaycast(benchmark::State& state) {
    MenuScene menu;
    // The point is halfway up the 160-high strip and, with centred pivots, inside Weapon5, which
    // spans 660 to 780.
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.Ui().RaycastAll({700, 80}));
}
BENCHMARK(BM_PointerRaycast)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
    MenuScene menu;
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.Ui().BuildDrawList().vertices.data());
    // Read after the loop, so the counters describe one list rather than a sum over iterations.
    const UiDrawList& list = menu.Ui().DrawList();
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.counters["triangles"] = static_cast<double>(list.indices.size() / 3);
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

/// A whole frame of the engine with the pointer dragging the panel's list: events, scroll
/// inertia, and the draw list the renderer would take.
void BM_FrameWithDrag(benchmark::State& state) {
    MenuScene menu;
    Pointer& pointer = menu.engine.GetPointer();
    // The press gets a frame of its own before any movement and is never released, so each later
    // move continues the same drag.
    pointer.Down({960, 540});
    menu.engine.Frame(1.0f / 60);
    float y = 540;
    for (auto _ : state) {
        // Climbs by 3 a frame to 801, then drops back to 300, which keeps the pointer moving on
        // every frame and within the panel's 700 height around the centre.
        y = y > 800 ? 300 : y + 3;
        pointer.Move({960, y});
        menu.engine.Frame(1.0f / 60);
        benchmark::DoNotOptimize(menu.Ui().BuildDrawList().indices.data());
    }
}
BENCHMARK(BM_FrameWithDrag)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sm
