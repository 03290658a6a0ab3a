#include "app/BrowserRun.h"

#include "app/Run.h"
#include "app/WindowRun.h"
#include "engine/render/Window.h"

#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>

namespace sm::app {

namespace {

/// What the page shows and keeps for whoever drives it: the run's report or its error.
void TellPage(const char* what, const std::string& text) {
    EM_ASM({ Module.fromGame(UTF8ToString($0), UTF8ToString($1)); }, what, text.c_str());
}

/// A scripted run drawn into the canvas, which its window stands for.
class ScriptedRun {
public:
    explicit ScriptedRun(const Options& options)
        : run_(options, {}, [this](IVec2 size) {
              WindowOptions w;
              w.size = size;
              w.resizable = false; // the script's pixels are the run's size
              window_ = std::make_unique<Window>(w);
              return GlContext::CreateForWindow(*window_);
          }) {}

    /// False once the run is over and its report is with the page.
    bool Frame() {
        if (run_.Step())
            return true;
        TellPage("report", run_.Finish().dump());
        return false;
    }

private:
    // The canvas outlives the engine that draws into it.
    std::unique_ptr<Window> window_;
    HeadlessRun run_;
};

bool Frame(ScriptedRun& run) {
    return run.Frame();
}

bool Frame(WindowRun& run) {
    if (run.Step())
        return true;
    run.Finish();
    return false;
}

/// One frame of `Run`, called by the browser. A run that ends, or throws, stops being called
/// and stays alive: the canvas keeps its last picture.
template <typename Run> void BrowserFrame(void* arg) {
    auto* run = static_cast<Run*>(arg);
    try {
        if (Frame(*run)) {
            TellPage("frame", "");
            return;
        }
    } catch (const std::exception& e) {
        TellPage("error", e.what());
    }
    emscripten_cancel_main_loop();
}

template <typename Run> void Start(const Options& options) {
    // Owned by the browser's loop from here on: the page lives as long as the run.
    auto* run = new Run(options);
    emscripten_set_main_loop_arg(&BrowserFrame<Run>, run, 0, false);
}

} // namespace

void RunInBrowser(const Options& options) {
    if (options.headless)
        Start<ScriptedRun>(options);
    else
        Start<WindowRun>(options);
}

} // namespace sm::app
