#include "engine/ui/PointerTrigger.h"

namespace sm {

void PointerTrigger::Describe(Fields<PointerTrigger>& f) {
    f.Field("_onPointerDown", &PointerTrigger::_onPointerDown);
    f.Field("_onPointerUp", &PointerTrigger::_onPointerUp);
    f.Field("_onClick", &PointerTrigger::_onClick);
}

// Taken by value: a handler may change the list, or destroy the trigger.
void PointerTrigger::Call(std::vector<UiCall> calls) {
    for (const UiCall& c : calls)
        c.Invoke();
}

} // namespace sm
