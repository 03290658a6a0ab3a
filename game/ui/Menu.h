#pragma once
// The menu. Here: the weapon selector — a button per weapon that selects it and is tinted
// while selected, a cooldown image per weapon that empties over the weapon's cooldown after
// each shot, and the three aiming arrows laid from the press point towards the pointer.

#include "engine/ui/UiImage.h"
#include "game/input/WeaponBase.h"

#include <vector>

namespace sm {

class InputProcess;

class Menu : public Component {
public:
    static constexpr const char* kTypeName = "Menu";
    /// Furthest the aiming arrows reach, and how far below the press their end stays.
    static constexpr float kArrowDrop = 75;

    std::vector<Ref<WeaponBase>> _weaponIndex;
    std::vector<Ref<UiImage>> _buttonIndex;
    std::vector<Ref<UiImage>> _cooldownIndex;
    Color _unselectedColour = Color::White();
    Color _selectedColour{1, 0.8f, 0.3f, 1};
    Ref<InputProcess> _inputProcess;
    std::vector<Ref<UiImage>> _arrows;
    Color _arrowsVisible = Color::White();
    Color _arrowsHide = Color::Clear();
    int _currentWeaponIndex = -1;
    float dist = 500;

    static void Describe(Fields<Menu>& f);

    void OnUpdate() override;

    void OnWeaponSelected(int index);
    void SetCooldown(int index);
    void SetArrows(Vec2 mouseStart, Vec2 mouseEnd);
    void HideArrows();
    /// The cooldown image of weapon `index`, or nullptr.
    UiImage* Cooldown(int index) const;

private:
    void UpdateCooldowns();
};

} // namespace sm
