#pragma once
// The placed C4 charges and their detonation: one per scene, with a list that lives for the
// whole program run. Each charge placed is appended and shows the menu's detonate button; when
// the button is pressed, the charges go off in the order they were placed, one every
// kInterval seconds, the first at once, and the sequence ends when the list is found empty.
//
// The list is not emptied when a scene is loaded again, so after a restart it may still hold
// charges of the scene that is gone: their handles are dead, and the sequence drops them
// without touching them (and without spending an interval on them).

#include "engine/scene/Component.h"

#include <vector>

namespace sm {

class C4;
class Menu;

class C4Manager : public Component {
public:
    static constexpr const char* kTypeName = "C4Manager";
    /// Seconds between two charges of a sequence.
    static constexpr float kInterval = 0.2f;

    static Ref<Menu> _menu;
    static bool _detonateC4;
    static std::vector<Ref<C4>> _c4List;
    static float _timer;

    static void Describe(Fields<C4Manager>&) {}

    void OnCreate() override;
    void OnUpdate() override;

    /// Arms `c4`: appended to the list, and the detonate button shown.
    static void AddC4(C4& c4);

private:
    /// The first charge still alive, taken off the list; dead handles before it are dropped.
    static C4* TakeFirst();
};

} // namespace sm
