#include "app/WindowRun.h"

#include <string>

#include "app/Run.h"
#include "engine/render/RenderService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace sm::app {

namespace {

/// Longest frame the game is advanced by: after a stall (a dragged window, a breakpoint)
/// the world slows down rather than jumping.
constexpr float kMaxFrameSeconds = 0.1f;

/// libwayland finds a compositor through $WAYLAND_SOCKET, an absolute $WAYLAND_DISPLAY or a
/// socket in $XDG_RUNTIME_DIR. With none of them SDL's probe of it can only fail, and the
/// library says so on stderr, a line of its own before ours on a machine with no display.
bool WaylandReachable() {
    const auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return given("WAYLAND_SOCKET") || given("XDG_RUNTIME_DIR") || (display && display[0] == '/');
}

/// SDL tries its video drivers in order: leaves out the one that cannot reach a display here.
void SkipUnreachableVideoDrivers() {
    if (WaylandReachable())
        return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland")
            continue;
        drivers += drivers.empty() ? name : "," + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

std::unique_ptr<Window> OpenWindow(const Options& o) {
    // Real touches and real mouse events only: no synthetic ones in either direction.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The hint, or SDL_VIDEODRIVER: a driver asked for by name.
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string asked = hint ? hint : "";
    if (asked.empty())
        SkipUnreachableVideoDrivers();
    WindowOptions w;
    w.size = {o.width, o.height};
    w.fullscreen = o.fullscreen;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(w);
    } catch (const std::runtime_error& e) {
        throw DisplayUnavailable(e.what());
    }
    // With no display SDL falls back to a driver that draws nowhere; a window there is no
    // window at all, unless it was asked for by name (tests do).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && driver != asked)
        throw DisplayUnavailable("no display, only SDL's " + driver + " driver");
    return window;
}

std::unique_ptr<GlContext> OpenContext(Window& window) {
    try {
        return GlContext::CreateForWindow(window);
    } catch (const std::runtime_error& e) {
        throw DisplayUnavailable(e.what());
    }
}

/// What a replay of this session has to start from.
Script Start(const Options& o, Engine& engine) {
    Script start;
    start.seed = o.seed;
    start.scene = o.scene;
    start.size = IVec2(o.width, o.height);
    start.prefs = engine.Prefs().Values(); // --city among them
    return start;
}

} // namespace

WindowRun::WindowRun(const Options& options) : options_(options) {
    if (!options.screenshot.empty() || !options.screenshotsAt.empty())
        throw UsageError("screenshots are taken by headless runs: add --headless");
    window_ = OpenWindow(options);
    std::unique_ptr<GlContext> context = OpenContext(*window_);
    // The scene is read at the drawable's size, so the interface is laid out for it.
    Options sized = options_;
    IVec2 drawable = window_->DrawableSize();
    sized.width = drawable.x;
    sized.height = drawable.y;
    engine_ = std::make_unique<Engine>();
    SetUpEngine(*engine_, sized, false, [&](Engine& engine) {
        // Before the scene is read: the stored choices as the scene will find them.
        if (!sized.recordFile.empty())
            recorder_.emplace(sized.recordFile, Start(sized, engine));
    });
    engine_->Service<RenderService>()->Attach(std::move(context));
    Resized();
}

WindowRun::~WindowRun() {
    engine_.reset();
    window_.reset();
}

void WindowRun::Resized() {
    IVec2 drawable = window_->DrawableSize();
    if (recorder_ && drawable != engine_->App().ScreenSize())
        recorder_->Resized();
    engine_->App().SetScreenSize(drawable.x, drawable.y);
    pointer_.SetSizes(window_->Size(), drawable);
}

void WindowRun::Handle(const SDL_Event& e) {
    PointerRead read = pointer_.Read(e);
    if (read.change) {
        Apply(*read.change, engine_->GetPointer());
        if (recorder_)
            recorder_->Add(*read.change);
    }
    if (read.taken)
        return;
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Resized();
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
            window_->ToggleFullscreen();
        break;
    default:
        break;
    }
}

void WindowRun::ApplyAppWishes() {
    bool awake = engine_->App().KeepScreenAwake();
    if (screenKeptAwake_ != awake) {
        if (awake)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
        screenKeptAwake_ = awake;
    }
}

int WindowRun::Run() {
    // Each call runs the frames the options give, the first of them at the default duration.
    frame_ = 0;
    dt_ = kFirstFrameSeconds;
    last_ = WallClock::now();
    while (Step()) {
    }
    return Finish();
}

bool WindowRun::Step() {
    if (closed_ || engine_->App().QuitRequested())
        return false;
    if (options_.frames >= 0 && frame_ >= options_.frames)
        return false;
    if (options_.seconds >= 0 && engine_->GetTime().RealTime() >= options_.seconds - 1e-9)
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e);
    if (closed_)
        return false;
    ApplyAppWishes();
    // Whole microseconds, which a recording keeps exactly.
    uint32_t micros = FrameMicros(dt_);
    engine_->Frame(FrameSeconds(micros));
    if (recorder_)
        recorder_->EndFrame(micros);
    engine_->Service<RenderService>()->Context()->Present();
    ++frame_;
#ifndef __EMSCRIPTEN__
    // A browser calls each frame back at the display's pace; nothing may wait in it.
    int rate = engine_->App().TargetFrameRate();
    if (rate > 0)
        std::this_thread::sleep_until(last_ + std::chrono::duration_cast<WallClock::duration>(
                                                  std::chrono::duration<double>(1.0 / rate)));
#endif
    WallClock::time_point now = WallClock::now();
    dt_ = std::min(std::chrono::duration<float>(now - last_).count(), kMaxFrameSeconds);
    last_ = now;
    return true;
}

int WindowRun::Finish() {
    if (recorder_)
        recorder_->Write();
    return 0;
}

} // namespace sm::app
