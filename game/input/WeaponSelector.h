#pragma once
// What the input asks of the menu's weapon selector when it fires: whether a weapon is still
// cooling down, to start its cooldown, and to lay and hide the aiming arrows. The menu is the
// one selector; the input knows the interface by this much and no more.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace sm {

class WeaponSelector : public Component {
public:
    /// Level data knows the selector as the menu that implements it.
    static constexpr const char* kTypeName = "Menu";

    /// Whether the cooldown image of weapon `index` is not yet empty.
    virtual bool CoolingDown(int index) const = 0;
    /// Fills the cooldown image of weapon `index`.
    virtual void SetCooldown(int index) = 0;
    /// Shows the aiming arrows from `mouseStart` towards `mouseEnd` (screen pixels).
    virtual void SetArrows(Vec2 mouseStart, Vec2 mouseEnd) = 0;
    virtual void HideArrows() = 0;
};

} // namespace sm
