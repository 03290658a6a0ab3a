/*
 * Draws the state of the weapon buttons: the selected one's tint and ring, the emptying cooldown
 * images and the three aiming arrows. It works on the menu's parallel arrays, where one index
 * means the same weapon throughout, and each access checks its own array because their lengths may
 * differ.
 */
#include "game/ui/WeaponSelection.h"

#include "game/ui/Menu.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {
// A tint alone is faint on some icons: the selected button also wears this child, a ring.
constexpr const char* kRingChild = "Ring";
} // namespace

bool WeaponSelection::Highlight(int index) {
    Menu& m = menu_;
    if (index < 0 || static_cast<size_t>(index) >= m._weaponIndex.size())
        return false; // buttons only pass indices of the selector's arrays
    // The old button is cleared before the new one is marked, so choosing the same weapon again
    // leaves it selected; -1 means that nothing was selected yet.
    if (m._currentWeaponIndex != -1) {
        Tint(m._currentWeaponIndex, m._unselectedColour);
        ShowRing(m._currentWeaponIndex, false);
    }
    m._currentWeaponIndex = index;
    Tint(index, m._selectedColour);
    ShowRing(index, true);
    return true;
}

void WeaponSelection::ShowRing(int index, bool shown) {
    const auto& buttons = menu_._buttonIndex;
    if (index < 0 || static_cast<size_t>(index) >= buttons.size())
        return;
    if (UiImage* b = buttons[static_cast<size_t>(index)].Get())
        if (Transform* ring = b->GetTransform().Find(kRingChild))
            ring->GetGameObject().SetActive(shown);
}

void WeaponSelection::Tint(int index, const Color& colour) {
    const auto& buttons = menu_._buttonIndex;
    if (index >= 0 && static_cast<size_t>(index) < buttons.size())
        if (UiImage* b = buttons[static_cast<size_t>(index)].Get())
            b->SetColor(colour);
}

UiImage* WeaponSelection::Cooldown(int index) const {
    const auto& images = menu_._cooldownIndex;
    if (index < 0 || static_cast<size_t>(index) >= images.size())
        return nullptr;
    return images[static_cast<size_t>(index)].Get();
}

void WeaponSelection::StartCooldown(int index) {
    if (UiImage* image = Cooldown(index))
        image->SetFillAmount(1);
}

void WeaponSelection::UpdateCooldowns(float d) {
    const Menu& m = menu_;
    for (size_t i = 0; i < m._cooldownIndex.size(); ++i) {
        UiImage* image = m._cooldownIndex[i].Get();
        WeaponBase* weapon = i < m._weaponIndex.size() ? m._weaponIndex[i].Get() : nullptr;
        // An image at zero has finished, so only running cooldowns are touched.
        if (!image || !weapon || image->FillAmount() <= 0)
            continue;
        // The fill is the share of time left. At 0.5 of 4 seconds, a step of 1 gives (0.5 * 4 - 1)
        // / 4 = 0.25.
        float t = weapon->_fireCoolDownTime;
        // A cooldown of no time empties at once (rather than dividing by zero).
        image->SetFillAmount(t > 0 ? (image->FillAmount() * t - d) / t : 0);
    }
}

void WeaponSelection::SetArrows(Vec2 mouseStart, Vec2 mouseEnd) {
    const Menu& m = menu_;
    Vec2 d = mouseEnd - mouseStart;
    // Shortens the drag to `dist` and keeps its direction: a drag of (30, 40) is 50 long and
    // becomes (15, 20) when `dist` is 25.
    if (glm::length(d) > m.dist)
        mouseEnd = mouseStart + d / glm::length(d) * m.dist;
    // The end's y stays at least kArrowDrop below the start's, even for a drag the other way.
    // Applied after the shortening, this can make the line longer than `dist` again.
    Vec2 end(mouseEnd.x, std::min(mouseStart.y - kArrowDrop, mouseEnd.y));
    const Vec2 places[3] = {mouseStart, (mouseStart + end) * 0.5f, end};
    // Taken from the adjusted end, so the arrows point along the line they are placed on.
    Vec2 dir = end - mouseStart;
    Quat turn = math::Euler(0, 0, std::atan2(dir.y, dir.x) * math::kRad2Deg);
    for (size_t i = 0; i < 3 && i < m._arrows.size(); ++i) {
        UiImage* arrow = m._arrows[i].Get();
        if (!arrow)
            continue;
        arrow->GetTransform().SetPosition(Vec3(places[i], 0));
        arrow->GetTransform().SetRotation(turn);
        arrow->SetColor(m._arrowsVisible);
    }
}

void WeaponSelection::HideArrows() {
    const Menu& m = menu_;
    // Hidden by colour alone; SetArrows shows them again by setting the visible colour.
    for (size_t i = 0; i < 3 && i < m._arrows.size(); ++i)
        if (UiImage* arrow = m._arrows[i].Get())
            arrow->SetColor(m._arrowsHide);
}

} // namespace sm
