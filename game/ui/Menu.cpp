#include "game/ui/Menu.h"

#include "engine/core/Time.h"
#include "game/input/InputProcess.h"

namespace sm {

void Menu::Describe(Fields<Menu>& f) {
    f.Field("_weaponIndex", &Menu::_weaponIndex);
    f.Field("_buttonIndex", &Menu::_buttonIndex);
    f.Field("_cooldownIndex", &Menu::_cooldownIndex);
    f.Field("_unselectedColour", &Menu::_unselectedColour);
    f.Field("_selectedColour", &Menu::_selectedColour);
    f.Field("_inputProcess", &Menu::_inputProcess);
    f.Field("_arrows", &Menu::_arrows);
    f.Field("_arrowsVisible", &Menu::_arrowsVisible);
    f.Field("_arrowsHide", &Menu::_arrowsHide);
    f.Field("dist", &Menu::dist);
    f.Method("OnWeaponSelected", &Menu::OnWeaponSelected);
    f.Method("HideArrows", &Menu::HideArrows);
}

void Menu::OnUpdate() {
    UpdateCooldowns();
}

UiImage* Menu::Cooldown(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _cooldownIndex.size())
        return nullptr;
    return _cooldownIndex[index].Get();
}

void Menu::UpdateCooldowns() {
    const float d = GetTime().DeltaTime();
    for (size_t i = 0; i < _cooldownIndex.size(); ++i) {
        UiImage* image = _cooldownIndex[i].Get();
        WeaponBase* weapon = i < _weaponIndex.size() ? _weaponIndex[i].Get() : nullptr;
        if (!image || !weapon || image->FillAmount() <= 0)
            continue;
        float t = weapon->_fireCoolDownTime;
        // A cooldown of no time empties at once (rather than dividing by zero).
        image->SetFillAmount(t > 0 ? (image->FillAmount() * t - d) / t : 0);
    }
}

void Menu::OnWeaponSelected(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _weaponIndex.size())
        return; // buttons only pass indices of the selector's arrays
    auto tint = [&](int i, const Color& c) {
        if (i >= 0 && static_cast<size_t>(i) < _buttonIndex.size())
            if (UiImage* b = _buttonIndex[i].Get())
                b->SetColor(c);
    };
    if (_currentWeaponIndex != -1)
        tint(_currentWeaponIndex, _unselectedColour);
    if (InputProcess* input = _inputProcess.Get())
        input->SetProjectile(_weaponIndex[index].Get(), index);
    _currentWeaponIndex = index;
    tint(index, _selectedColour);
}

void Menu::SetCooldown(int index) {
    if (UiImage* image = Cooldown(index))
        image->SetFillAmount(1);
}

void Menu::SetArrows(Vec2 mouseStart, Vec2 mouseEnd) {
    Vec2 d = mouseEnd - mouseStart;
    if (glm::length(d) > dist)
        mouseEnd = mouseStart + d / glm::length(d) * dist;
    Vec2 end(mouseEnd.x, std::min(mouseStart.y - kArrowDrop, mouseEnd.y));
    const Vec2 places[3] = {mouseStart, (mouseStart + end) * 0.5f, end};
    Vec2 dir = end - mouseStart;
    Quat turn = math::Euler(0, 0, std::atan2(dir.y, dir.x) * math::kRad2Deg);
    for (size_t i = 0; i < 3 && i < _arrows.size(); ++i) {
        UiImage* arrow = _arrows[i].Get();
        if (!arrow)
            continue;
        arrow->GetTransform().SetPosition(Vec3(places[i], 0));
        arrow->GetTransform().SetRotation(turn);
        arrow->SetColor(_arrowsVisible);
    }
}

void Menu::HideArrows() {
    for (size_t i = 0; i < 3 && i < _arrows.size(); ++i)
        if (UiImage* arrow = _arrows[i].Get())
            arrow->SetColor(_arrowsHide);
}

} // namespace sm
