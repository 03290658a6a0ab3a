#pragma once
// Pointer input from SDL's events: the left mouse button and the first finger on the screen
// drive the engine's one pointer, in drawable pixels from the bottom left.
//
// SDL turns touches into synthetic mouse events (and the other way round) unless told not
// to; the game takes the real ones only: mouse events that SDL made from a touch are dropped,
// and so are touch events it made from the mouse. A second finger down beside the first
// pinches: while both are down their moves change only their spread, not the pointer. The
// mouse wheel scrolls.

#include "app/Recorder.h"
#include "engine/core/Math.h"
#include "engine/platform/Pointer.h"

#include <SDL2/SDL.h>

#include <optional>

namespace sm::app {

/// What one SDL event means for the pointer.
struct PointerRead {
    bool taken = false; // pointer input (even when dropped)
    std::optional<PointerChange> change;
};

/// Feeds `change` to `pointer`.
void Apply(const PointerChange& change, Pointer& pointer);

class PointerInput {
public:
    /// The window's size in screen coordinates and its drawable's in pixels (high-DPI
    /// screens have more pixels than coordinates).
    void SetSizes(IVec2 window, IVec2 drawable);
    PointerRead Read(const SDL_Event& event);
    /// Feeds `event` to `pointer` when it is pointer input; returns whether it was.
    bool Handle(const SDL_Event& event, Pointer& pointer);

private:
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromTouch(float x, float y) const;
    PointerRead Finger(const SDL_Event& e);
    PointerRead SecondFinger(const SDL_Event& e, Vec2 at);
    /// The pinch of the fingers now at `first` and `second`.
    std::optional<PointerChange> Spread(Vec2 first, Vec2 second);

    struct Touch {
        SDL_FingerID finger;
        Vec2 at;
    };

    IVec2 window_{1};
    IVec2 drawable_{1};
    std::optional<SDL_FingerID> finger_;
    Vec2 firstAt_{0};
    std::optional<Touch> second_;
};

} // namespace sm::app
