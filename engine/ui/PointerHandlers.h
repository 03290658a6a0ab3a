#pragma once
// What components implement to hear the pointer through the interface. The event system
// finds, from the topmost element under the pointer upwards through its parents, the first
// object with an active component that implements the interface, and calls every such
// component on that object.
//
//   press    OnPointerDown on the element pressed; OnInitializePotentialDrag on the element
//            that would take a drag (a scroll view stops gliding when touched)
//   release  OnPointerUp on the element that took the press; OnPointerClick on it too when
//            the pointer is still over it (and no drag took the press over)
//   drag     once the pointer has moved the drag threshold from the press: OnBeginDrag, then
//            OnDrag at every move, OnEndDrag at the release. A drag taken by another element
//            than the pressed one releases the pressed one at once, without a click.

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace sm {

class GameObject;

struct PointerEvent {
    Vec2 position{0};      ///< pixels from the bottom left
    Vec2 delta{0};         ///< since the last frame
    Vec2 pressPosition{0}; ///< where the press began
    Ref<GameObject> over;  ///< the topmost element under the pointer, if any
    Ref<GameObject> pressed;
    bool dragging = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent& e) = 0;
    virtual void OnEndDrag(const PointerEvent&) {}
};

} // namespace sm
