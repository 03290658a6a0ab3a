// One input is a scene document, read with the game's own data folder beside it (its
// includes, templates and generators): it must load and run its first frame, or be refused
// with a LoadError. Any other way out (another exception, a fault, a hang, memory past the
// fuzzer's bound) is a finding.

#include "app/Run.h"
#include "engine/data/LevelData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

sm::Engine& FuzzEngine() {
    static sm::Engine* engine = [] {
        auto* e = new sm::Engine;
        sm::app::InstallModules(*e, SMITHEREENS_DATA_DIR, true);
        return e;
    }();
    return *engine;
}

} // namespace

// The main scene is loaded once before any input: the generators' output (the fractured
// storeys, the synthesised sounds) is then kept, as for a restart in the game, and an input's
// time goes to what it changes rather than to a first load that alone takes most of the
// timeout in this build.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sm::Engine& engine = FuzzEngine();
    engine.SetScene(engine.Service<sm::LevelData>()->LoadScene(engine, "Main"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sm::Engine& engine = FuzzEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine.GetRandom().Seed(1);
        engine.SetScene(
            engine.Service<sm::LevelData>()->LoadSceneText(engine, "Fuzz", text, "fuzz.json"));
        engine.Frame(1.0f / 60.0f);
    } catch (const sm::LoadError&) {
        // A clean refusal: file, JSON path and what was expected.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a clean refusal: %s\n", e.what());
        std::abort();
    }
    return 0;
}
