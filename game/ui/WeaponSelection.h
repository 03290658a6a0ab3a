#pragma once
// The menu's weapon selector at work: the highlight of the selected weapon's button, the
// cooldown images (filled at a shot, emptied over the weapon's cooldown time) and the three
// aiming arrows laid from the press point towards the pointer.

#include "engine/core/Math.h"

namespace sm {

class Menu;
class UiImage;

class WeaponSelection {
public:
    /// How far below the press the end of the aiming arrows stays at least, in pixels.
    static constexpr float kArrowDrop = 75;

    explicit WeaponSelection(Menu& menu) : menu_(menu) {}

    /// Moves the highlight to button `index`; false, changing nothing, for an index outside
    /// the selector's arrays.
    bool Highlight(int index);

    /// The cooldown image of weapon `index`, or nullptr.
    UiImage* Cooldown(int index) const;
    void StartCooldown(int index);
    /// Empties every cooldown image by `dt` seconds of its weapon's cooldown time.
    void UpdateCooldowns(float dt);

    void SetArrows(Vec2 mouseStart, Vec2 mouseEnd);
    void HideArrows();

private:
    void Tint(int index, const Color& colour);
    void ShowRing(int index, bool shown);

    Menu& menu_;
};

} // namespace sm
