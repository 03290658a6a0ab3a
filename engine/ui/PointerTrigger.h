#pragma once
// Calls by name, set in level data, when the pointer is pressed on its element, released
// after such a press (wherever the pointer then is) or clicks it: the wiring of a swipe area
// or a panel that is no button. It takes no drags, so a scroll view around it still scrolls.
//   {"type": "PointerTrigger",
//    "_onPointerDown": [{"target": "Canvas/Menu", "method": "SwipeWeapons"}],
//    "_onPointerUp": [{"target": "Canvas/Menu", "method": "EndSwipe"}]}

#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiCall.h"

#include <vector>

namespace sm {

class PointerTrigger final : public Component,
                             public PointerDownHandler,
                             public PointerUpHandler,
                             public PointerClickHandler {
public:
    static constexpr const char* kTypeName = "PointerTrigger";

    std::vector<UiCall> _onPointerDown;
    std::vector<UiCall> _onPointerUp;
    std::vector<UiCall> _onClick;

    static void Describe(Fields<PointerTrigger>& f);

    void OnPointerDown(const PointerEvent&) override { Call(_onPointerDown); }
    void OnPointerUp(const PointerEvent&) override { Call(_onPointerUp); }
    void OnPointerClick(const PointerEvent&) override { Call(_onClick); }

private:
    static void Call(std::vector<UiCall> calls);
};

} // namespace sm
