#include "engine/platform/Pointer.h"

#include <utility>

namespace sm {

void Pointer::Down(Vec2 position) {
    queue_.push_back({Kind::Down, position});
}

void Pointer::Move(Vec2 position) {
    queue_.push_back({Kind::Move, position});
}

void Pointer::Up(Vec2 position) {
    queue_.push_back({Kind::Up, position});
}

void Pointer::Scroll(float notches) {
    pendingScroll_ += notches;
}

void Pointer::Pinch(float ratio) {
    pendingPinch_ *= ratio;
}

void Pointer::BeginFrame() {
    scroll_ = std::exchange(pendingScroll_, 0.0f);
    pinch_ = std::exchange(pendingPinch_, 1.0f);
    wentDown_ = wentUp_ = false;
    while (!queue_.empty()) {
        const Event event = queue_.front();
        // A press while pressed or a release while released changes nothing but the position
        // (a lost event or a second finger); only real changes of the button count.
        const bool change =
            (event.kind == Kind::Down && !held_) || (event.kind == Kind::Up && held_);
        if (change && (wentDown_ || wentUp_)) {
            return; // this frame has had its change; the rest waits for the next
        }
        queue_.pop_front();
        position_ = event.position;
        if (change) {
            held_ = event.kind == Kind::Down;
            wentDown_ = held_;
            wentUp_ = !held_;
        }
    }
}

} // namespace sm
