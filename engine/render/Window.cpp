/*
 * Reads a window size from text and wraps an SDL window meant for OpenGL. The constructor starts
 * SDL video, sets the GL attributes and then creates the window; the destructor undoes this in
 * reverse.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <stdexcept>

namespace sm {

std::optional<IVec2> ParseWindowSize(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<IVec2> {
        if (error)
            *error = "window size \"" + std::string(text) + "\": " + why;
        return std::nullopt;
    };
    // Splits at the first x, so in "1x2x3" the height part is "2x3" and fails to parse.
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return fail("expected WIDTHxHEIGHT, e.g. 1280x720");
    auto parse = [](std::string_view part, int& out) {
        // from_chars stops at the first character that does not fit, so the end check turns away
        // "720p". A minus sign does parse, and the range check below catches it.
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && !part.empty();
    };
    IVec2 size;
    if (!parse(text.substr(0, x), size.x) || !parse(text.substr(x + 1), size.y))
        return fail("width and height must be whole numbers");
    if (size.x < 1 || size.y < 1 || size.x > 16384 || size.y > 16384)
        return fail("each side must be between 1 and 16384 pixels");
    return size;
}

// The size is checked before SDL starts, so that throw leaves nothing to undo. vsync is only
// remembered here for WantsVsync.
Window::Window(const WindowOptions& options) : vsync_(options.vsync) {
    if (options.size.x <= 0 || options.size.y <= 0)
        throw std::invalid_argument("window size must be positive");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
    // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL reads these when it creates the window, so they must be set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi)
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y, flags);
    if (!window_) {
        // The message is copied before shutting video down, which could change it. The destructor
        // does not run when a constructor throws, so the subsystem is released here.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a window: " + why);
    }
}

Window::~Window() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

IVec2 Window::Size() const {
    IVec2 s;
    SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

IVec2 Window::DrawableSize() const {
    IVec2 s;
    SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

void Window::SetSize(IVec2 size) {
    // A size that is not positive is ignored, where the constructor throws.
    if (size.x > 0 && size.y > 0)
        SDL_SetWindowSize(window_, size.x, size.y);
}

bool Window::SetFullscreen(bool on) {
    // SDL returns 0 on success; flag 0 goes back to a window.
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::IsFullscreen() const {
    // SDL's desktop flag includes the plain fullscreen bit, so this holds for either kind.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

uint32_t Window::Id() const {
    return SDL_GetWindowID(window_);
}

} // namespace sm
