#pragma once
// The menu's weapon strip: one button per entry of the menu's `_weapons` list, cloned from its
// button template under the strip at creation, named after the weapon's template (the name
// scripts press), showing the entry's icon and selecting the weapon by its index in the
// list; the selector's three arrays are made from the same buttons. A weapon not offered in
// the camera's mode (orthographic: side-on; perspective: 3D) has no button to see or press
// there, and the buttons offered close up from the first position. The strip glides
// towards a target offset that swipes move in steps of 70 units.

#include "engine/scene/Fields.h"
#include "game/ui/StripEntry.h"

#include <optional>

namespace sm {

class Menu;

class WeaponStrip {
public:
    /// One scroll step of the strip, in canvas units.
    static constexpr float kScrollStep = 70;

    explicit WeaponStrip(Menu& menu) : menu_(menu) {}

    /// Refuses a list the strip cannot be made from: no strip or button template to make it
    /// with, a template without the parts a weapon button needs, a weapon listed twice.
    void CheckLoaded(LoadContext& ctx) const;

    /// Makes the buttons and the selector's arrays from the list, laid out for the camera.
    void Build();
    /// Lays the buttons out again when the camera's mode is not the one they were laid for.
    void FollowCamera();

    void StartSwipe();
    void EndSwipe();
    void Scroll(int amount);
    /// How far left the strip's target may go on a screen of this shape (never reached: a
    /// step stops while its offset plus 380 is still above it).
    static float ScrollLimit(IVec2 screen);
    /// Moves both corners of the strip towards the target, for `dt` seconds.
    void Glide(float dt);
    /// Takes a step when the swipe's pointer has gone far enough since the last one.
    void FollowSwipe();

private:
    /// The mode of the input's camera.
    StripEntry::Modes CameraMode() const;
    /// Shows the buttons offered in `mode`, side by side from the first position, and hides
    /// the others.
    void LayOut(StripEntry::Modes mode);

    Menu& menu_;
    /// The mode the buttons stand for; none before they are made.
    std::optional<StripEntry::Modes> laidOutFor_;
};

} // namespace sm
