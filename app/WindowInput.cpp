/*
 * Turns SDL events, one at a time, into at most one pointer change each. Read picks the change and
 * Handle also applies it, while a caller that must see the change first can call Read and Apply
 * itself. Mouse positions are scaled by the sizes from SetSizes, so those must be current before
 * events are read. Touches also depend on earlier events: the finger that leads, its last position
 * and a possible second finger are kept between calls.
 */
#include "app/WindowInput.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm::app {

void PointerInput::SetSizes(IVec2 window, IVec2 drawable) {
    // At least 1 each way, so that FromWindow never divides by zero when a size is reported as 0.
    window_ = glm::max(window, IVec2(1));
    drawable_ = glm::max(drawable, IVec2(1));
}

Vec2 PointerInput::FromWindow(int x, int y) const {
    // Window coordinates run from the top left; a coordinate covers a square of pixels.
    Vec2 scale = Vec2(drawable_) / Vec2(window_);
    // The half aims at the middle of the square: in an 800 x 600 window with a 1600 x 1200
    // drawable, (0, 0) becomes (1, 1199).
    return {(float(x) + 0.5f) * scale.x, float(drawable_.y) - (float(y) + 0.5f) * scale.y};
}

Vec2 PointerInput::FromTouch(float x, float y) const {
    // Touches come as 0..1 across the window, from the top left.
    return {x * float(drawable_.x), (1.0f - y) * float(drawable_.y)};
}

void Apply(const PointerChange& change, Pointer& pointer) {
    switch (change.kind) {
    case PointerChange::Kind::Down:
        return pointer.Down(change.at);
    case PointerChange::Kind::Move:
        return pointer.Move(change.at);
    case PointerChange::Kind::Up:
        return pointer.Up(change.at);
    case PointerChange::Kind::Scroll:
        return pointer.Scroll(change.by);
    case PointerChange::Kind::Pinch:
        return pointer.Pinch(change.by);
    }
}

bool PointerInput::Handle(const SDL_Event& e, Pointer& pointer) {
    PointerRead read = Read(e);
    if (read.change)
        Apply(*read.change, pointer);
    return read.taken;
}

PointerRead PointerInput::Read(const SDL_Event& e) {
    using Kind = PointerChange::Kind;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return {true, {}}; // made from a touch: the finger events carry it
        if (e.button.button != SDL_BUTTON_LEFT)
            return {};
        return {true, PointerChange{e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                                    FromWindow(e.button.x, e.button.y)}};
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return {true, {}};
        return {true, PointerChange{Kind::Move, FromWindow(e.motion.x, e.motion.y)}};
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            return {true, {}};
        float notches = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        return {true, PointerChange{Kind::Scroll, {}, notches}};
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return Finger(e);
    default:
        return {};
    }
}

PointerRead PointerInput::Finger(const SDL_Event& e) {
    using Kind = PointerChange::Kind;
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
        return {true, {}};
    if (e.type == SDL_FINGERDOWN && !finger_)
        finger_ = e.tfinger.fingerId;
    Vec2 at = FromTouch(e.tfinger.x, e.tfinger.y);
    // With no leading finger this holds too, so a finger left down after the leader lifted ends up
    // there and is dropped.
    if (finger_ != e.tfinger.fingerId)
        return SecondFinger(e, at);
    if (second_ && e.type == SDL_FINGERMOTION)
        return {true, Spread(at, second_->at)};
    firstAt_ = at;
    if (e.type == SDL_FINGERDOWN)
        return {true, PointerChange{Kind::Down, at}};
    if (e.type == SDL_FINGERMOTION)
        return {true, PointerChange{Kind::Move, at}};
    finger_.reset();
    // The pinch ends with its leader; the other finger has to lift and come down again to count.
    second_.reset();
    return {true, PointerChange{Kind::Up, at}};
}

PointerRead PointerInput::SecondFinger(const SDL_Event& e, Vec2 at) {
    if (e.type == SDL_FINGERDOWN && finger_ && !second_) {
        second_ = Touch{e.tfinger.fingerId, at};
        return {true, {}};
    }
    if (!second_ || second_->finger != e.tfinger.fingerId)
        return {true, {}};
    if (e.type == SDL_FINGERUP) {
        // From here the first finger's moves drive the pointer again.
        second_.reset();
        return {true, {}};
    }
    return {true, Spread(firstAt_, at)};
}

std::optional<PointerChange> PointerInput::Spread(Vec2 first, Vec2 second) {
    // Measured before the positions are overwritten, so each ratio covers one event only: spreads
    // of 100, 150 and 300 pixels give 1.5, then 2.
    const float before = glm::distance(firstAt_, second_->at);
    const float after = glm::distance(first, second);
    firstAt_ = first;
    second_->at = second;
    if (before < 1 || after < 1)
        return std::nullopt; // fingers on top of each other give no ratio
    return PointerChange{PointerChange::Kind::Pinch, {}, after / before};
}

} // namespace sm::app
