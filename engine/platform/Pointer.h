#pragma once
// The primary pointer (mouse or first touch) as the game sees it during one frame, with the
// zooming gestures of the frame (the mouse wheel, two fingers' pinch). Events are
// queued as they arrive and applied at the start of the next frame, at most one press or
// release per frame, so that a tap shorter than a frame is still seen as a press in one frame
// and a release in the next. Positions are pixels from the bottom left of the screen.

#include "engine/core/Math.h"

#include <deque>

namespace sm {

class Pointer {
public:
    // Events, in the order they happened.
    void Down(Vec2 position);
    void Move(Vec2 position);
    void Up(Vec2 position);
    /// Wheel notches, positive away from the player.
    void Scroll(float notches);
    /// Two fingers' spread: their distance now over their distance before.
    void Pinch(float ratio);

    /// Applies queued events up to (not including) the second press or release.
    void BeginFrame();

    Vec2 Position() const { return position_; }
    /// The button went down in this frame.
    bool WentDown() const { return wentDown_; }
    /// From the frame it went down through the frame before it went up.
    bool Held() const { return held_; }
    /// The button went up in this frame.
    bool WentUp() const { return wentUp_; }
    /// Wheel notches of this frame's events, summed.
    float ScrollNotches() const { return scroll_; }
    /// The pinches of this frame's events, multiplied: above 1 the fingers spread.
    float PinchRatio() const { return pinch_; }

private:
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        Vec2 position;
    };

    std::deque<Event> queue_;
    Vec2 position_{0};
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    // Zooming gestures are not held back behind a waiting press: each frame takes all so far.
    float scroll_ = 0, pendingScroll_ = 0;
    float pinch_ = 1, pendingPinch_ = 1;
};

} // namespace sm
