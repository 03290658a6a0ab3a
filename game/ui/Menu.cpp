/*
 * Receives the interface's calls and passes most of them to four helpers, each built with a
 * reference to this Menu. MenuWindows, for one, keeps its panels and animator in the Menu's public
 * fields, so those fields are shared state. OnCreate prepares the strip, the panels and the stored
 * choices, and OnUpdate then advances the cooldowns, the strip and the city mark. A weapon press
 * goes through the selection first and reaches the input process if the selection accepts it.
 */
#include "game/ui/Menu.h"

#include "engine/scene/Engine.h"
#include "game/frame/Game.h"
#include "game/input/InputProcess.h"
#include "game/weapons/C4Manager.h"

namespace sm {

// The strings are the names that level data uses, so renaming one breaks the data that refers to
// it. `_weaponIndex`, `_buttonIndex`, `_cooldownIndex`, `_menus` and `_animator` are left out
// because they are filled at creation.
void Menu::Describe(Fields<Menu>& f) {
    f.Field("_weapons", &Menu::_weapons);
    f.Field("_buttonTemplate", &Menu::_buttonTemplate);
    f.Field("_firstButtonX", &Menu::_firstButtonX);
    f.Field("_buttonSpacing", &Menu::_buttonSpacing);
    f.Field("_unselectedColour", &Menu::_unselectedColour);
    f.Field("_selectedColour", &Menu::_selectedColour);
    f.Field("_inputProcess", &Menu::_inputProcess);
    f.Field("_arrows", &Menu::_arrows);
    f.Field("_arrowsVisible", &Menu::_arrowsVisible);
    f.Field("_arrowsHide", &Menu::_arrowsHide);
    f.Field("dist", &Menu::dist);
    f.Field("_weatherIndex", &Menu::_weatherIndex);
    f.Field("_cityIndex", &Menu::_cityIndex);
    f.Field("_currentCityMark", &Menu::_currentCityMark);
    f.Field("_backgroundIndex", &Menu::_backgroundIndex);
    f.Field("_volumeIcon", &Menu::_volumeIcon);
    f.Field("_volumeOn", &Menu::_volumeOn);
    f.Field("_volumeOff", &Menu::_volumeOff);
    f.Field("_backgrounds", &Menu::_backgrounds);
    f.Field("_backgroundImage", &Menu::_backgroundImage);
    f.Field("_weaponsTransform", &Menu::_weaponsTransform);
    f.Field("_privacyUrl", &Menu::_privacyUrl);
    f.Field("_c4Button", &Menu::_c4Button);
    f.Method("OnWeaponSelected", &Menu::OnWeaponSelected);
    f.Method("HideArrows", &Menu::HideArrows);
    f.Method("SwipeWeapons", &Menu::SwipeWeapons);
    f.Method("EndSwipe", &Menu::EndSwipe);
    f.Method("ScrollWeapons", &Menu::ScrollWeapons);
    f.Method("ActivateMenu", &Menu::ActivateMenu);
    f.Method("HideAllMenus", &Menu::HideAllMenus);
    f.Method("StopScrolling", &Menu::StopScrolling);
    f.Method("OnButtonSelectWindow", &Menu::OnButtonSelectWindow);
    f.Method("OnWeatherSelect", &Menu::OnWeatherSelect);
    f.Method("OnBackgroundSelect", &Menu::OnBackgroundSelect);
    f.Method("OnVolumeSelected", &Menu::OnVolumeSelected);
    f.Method("Exit", &Menu::Exit);
    f.Method("OnButtonPressPrivacy", &Menu::OnButtonPressPrivacy);
    f.Method("ShowC4Button", &Menu::ShowC4Button);
    f.Method("HideC4Button", &Menu::HideC4Button);
    f.Method("TriggerC4Button", &Menu::TriggerC4Button);
}

void Menu::CheckLoaded(LoadContext& ctx) const {
    strip_.CheckLoaded(ctx);
}

void Menu::OnCreate() {
    // The strip's target goes back to the origin before the strip is built, so the build starts
    // from a known position.
    _weaponsTransformTarget = Vec2(0);
    strip_.Build();
    windows_.TakePanels();
    choices_.Restore();
}

void Menu::OnUpdate() {
    // The current city is a static that is read again each frame, so the mark needs no notice when
    // the city changes.
    choices_.MarkCity(CityController::_currentCity);
    // Cooldowns take the game's frame time, unlike the glide below, which takes real time.
    // Swapping the two would tie the waiting time of weapons to the wrong clock.
    selection_.UpdateCooldowns(GetTime().DeltaTime());
    strip_.FollowCamera();
    strip_.Glide(GetTime().RealDelta()); // the interface keeps real time
    strip_.FollowSwipe();
}

// ---- weapon selector ------------------------------------------------------------------------

void Menu::OnWeaponSelected(int index) {
    // A refused index leaves the input process with its previous weapon. The subscript below has
    // no range check of its own, so it relies on Highlight returning false for an index outside
    // `_weaponIndex`.
    if (!selection_.Highlight(index))
        return;
    if (InputProcess* input = _inputProcess.Get())
        input->SetProjectile(_weaponIndex[static_cast<size_t>(index)].Get(), index);
}

bool Menu::CoolingDown(int index) const {
    // The image's fill is the cooldown state itself: a fill of 0.25 means still cooling, 0 means
    // ready. A weapon without a cooldown image counts as ready.
    const UiImage* image = selection_.Cooldown(index);
    return image && image->FillAmount() > 0;
}

void Menu::SetCooldown(int index) {
    selection_.StartCooldown(index);
}

void Menu::SetArrows(Vec2 mouseStart, Vec2 mouseEnd) {
    selection_.SetArrows(mouseStart, mouseEnd);
}

void Menu::HideArrows() {
    selection_.HideArrows();
}

UiImage* Menu::Cooldown(int index) const {
    return selection_.Cooldown(index);
}

// ---- strip ----------------------------------------------------------------------------------

void Menu::SwipeWeapons() {
    strip_.StartSwipe();
}

void Menu::EndSwipe() {
    strip_.EndSwipe();
}

void Menu::ScrollWeapons(int amount) {
    strip_.Scroll(amount);
}

// ---- panels and windows ---------------------------------------------------------------------

void Menu::ActivateMenu(GameObject* menu) {
    // Needs no Menu state: the panel comes with the call, and a null one is ignored.
    MenuWindows::Activate(menu);
}

void Menu::HideAllMenus() {
    windows_.HideAll();
}

void Menu::StopScrolling(GameObject* menu) {
    MenuWindows::StopScrolling(menu);
}

void Menu::OnButtonSelectWindow(int index) {
    // Asking for the window that is already open closes it, so one button can serve for both.
    windows_.Switch(index);
}

// ---- stored choices, exit and the privacy page ----------------------------------------------

void Menu::OnWeatherSelect(int index) {
    choices_.SelectWeather(index);
}

void Menu::OnBackgroundSelect(int index) {
    choices_.SelectBackground(index);
}

void Menu::OnVolumeSelected() {
    choices_.ToggleVolume();
}

void Menu::Exit() {
    GetEngine().App().Quit();
}

void Menu::OnButtonPressPrivacy() {
    // The platform refuses, with a warning, an address that is not plain http or https.
    GetEngine().App().OpenUrl(_privacyUrl);
}

// ---- the C4 charges' detonate button -------------------------------------------------------

void Menu::ShowC4Button() {
    // The whole object is switched, not just its image, and an unset reference makes this and
    // HideC4Button do nothing.
    if (UiImage* button = _c4Button.Get())
        button->GetGameObject().SetActive(true);
}

void Menu::HideC4Button() {
    if (UiImage* button = _c4Button.Get())
        button->GetGameObject().SetActive(false);
}

void Menu::TriggerC4Button() {
    // Raises a static flag and does nothing else, so no reference to a manager is needed here, and
    // a second press before the flag is read changes nothing.
    C4Manager::_detonateC4 = true;
}

} // namespace sm
