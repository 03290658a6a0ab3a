#pragma once
// An SDL2 window for OpenGL 3.3 core drawing (in a browser, its canvas for WebGL 2): resizable,
// high-DPI aware, optional vsync and fullscreen. Its GL context comes from
// GlContext::CreateForWindow.

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace sm {

struct WindowOptions {
    std::string title = "Smithereens";
    IVec2 size{1280, 720};
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool fullscreen = false;
};

/// "1280x720" -> {1280, 720}. Sets `error` and returns nothing for anything else (each side
/// must be 1..16384).
std::optional<IVec2> ParseWindowSize(std::string_view text, std::string* error = nullptr);

class Window {
public:
    /// Throws std::runtime_error with SDL's reason when no window can be opened, and
    /// std::invalid_argument for a size that is not positive.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size in screen coordinates (points).
    IVec2 Size() const;
    /// Size of the drawable in pixels (larger than Size() on high-DPI screens).
    IVec2 DrawableSize() const;
    void SetSize(IVec2 size);
    /// Desktop-sized borderless fullscreen, so toggling never changes the display mode.
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }
    bool IsFullscreen() const;
    void SetTitle(const std::string& title);
    bool WantsVsync() const { return vsync_; }
    /// SDL's window id, to match window events.
    uint32_t Id() const;
    SDL_Window* Native() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    bool vsync_ = true;
};

} // namespace sm
