#pragma once
// The game in a window: an SDL2 window with its OpenGL context, the engine drawing into it,
// the mouse and the first finger as the pointer, F11 for full screen, the application's
// frame rate and keep-awake wishes applied, until the window is closed or the game quits.

#include "app/Options.h"
#include "app/WindowInput.h"
#include "engine/core/Log.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace sm::app {

/// No window could be opened here (no display, no OpenGL 3.3): the reason.
class DisplayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowRun {
public:
    /// Opens the window and loads the first scene. Throws DisplayUnavailable when no window
    /// can be opened, LoadError for bad level data, UsageError for screenshots (those are
    /// taken by headless runs) and std::runtime_error when the recording cannot be written.
    explicit WindowRun(const Options& options);
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    /// Runs frames until the window closes, the game quits or the frames or seconds the
    /// options give are done, then writes the recording if one is kept. Returns the exit
    /// status; throws std::runtime_error when the recording cannot be written.
    int Run();
    /// One frame of Run() (the browser calls it without Run(), for the whole session): false,
    /// with nothing done, once the run is over.
    bool Step();
    /// Ends the run as Run() does after its last frame: writes the recording, returns the
    /// exit status.
    int Finish();
    /// Handles one event as the loop would (tests feed events through here).
    void Handle(const SDL_Event& event);
    bool Closed() const { return closed_; }

    Engine& GetEngine() { return *engine_; }
    Window& GetWindow() { return *window_; }

private:
    void Resized();
    void ApplyAppWishes();

    // Lives longest: what the session said many times is summed up after everything else.
    log::RepeatCount repeats_;
    Options options_;
    // The window outlives the engine, whose drawing holds the window's context.
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    PointerInput pointer_;
    std::optional<Recorder> recorder_;
    std::optional<bool> screenKeptAwake_;
    bool closed_ = false;
    using WallClock = std::chrono::steady_clock;
    WallClock::time_point last_ = WallClock::now();
    /// The first frame has no frame before it to measure.
    static constexpr float kFirstFrameSeconds = 1.0f / 60.0f;
    float dt_ = kFirstFrameSeconds;
    int64_t frame_ = 0; // of this Run(), or of the browser's calls
};

} // namespace sm::app
