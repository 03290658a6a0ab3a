/*
 * Queues placed charges in static state and, once _detonateC4 is set, has OnUpdate take them off
 * one by one and detonate them on a timer.
 */
#include "game/weapons/C4Manager.h"

#include "engine/scene/Scene.h"
#include "game/ui/Menu.h"
#include "game/weapons/C4.h"

namespace sm {

Ref<Menu> C4Manager::_menu;
bool C4Manager::_detonateC4 = false;
std::vector<Ref<C4>> C4Manager::_c4List;
float C4Manager::_timer = 0;

void C4Manager::OnCreate() {
    _menu = Ref<Menu>(GetScene().FindObjectOfType<Menu>(true));
}

void C4Manager::AddC4(C4& c4) {
    _c4List.emplace_back(&c4);
    if (Menu* menu = _menu.Get())
        menu->ShowC4Button();
}

C4* C4Manager::TakeFirst() {
    while (!_c4List.empty()) {
        C4* c4 = _c4List.front().Get();
        _c4List.erase(_c4List.begin());
        if (c4)
            return c4;
    }
    return nullptr;
}

void C4Manager::OnUpdate() {
    if (!_detonateC4)
        return;
    // Repeated each frame, since a charge placed meanwhile shows the button again.
    if (Menu* menu = _menu.Get())
        menu->HideC4Button();
    // The empty list is noticed only after the last interval has run out, so _timer ends at or
    // below 0 and the next sequence starts at once.
    if (_timer <= 0) {
        if (C4* c4 = TakeFirst()) {
            c4->Detonate();
            _timer = kInterval;
        } else {
            _detonateC4 = false;
        }
    }
    _timer -= GetTime().DeltaTime();
}

} // namespace sm
