#pragma once
// The menu: the one component behind the game's interface, on the canvas object. It holds
// what level data sets and hands each of its jobs to a room of its own:
//   WeaponStrip      the strip's buttons, made at creation from the `_weapons` list and laid
//                    out for the camera's mode, and the strip's glide and swipe;
//   WeaponSelection  the weapon buttons' highlight, the cooldown images and the aiming arrows;
//   MenuWindows      the panels (the canvas's children) and the windows that the animation
//                    controller on the canvas slides in and out by its integer "WindowShow";
//   StoredChoices    weather and background, kept in the store under "Weather" and
//                    "Background", the volume icon, and the mark on the city window's tile of
//                    the city being played.
// The detonate button of the placed C4 charges is shown and hidden by the charges' manager,
// and its press starts their detonation.
// The exit and privacy-page buttons ask the application.
//
// Level data (the rest as the fields below):
//   {"type": "Menu", "_weapons": [{"_weapon": "@Bomb", "_icon": "BombIcon"},
//                                 {"_weapon": "@C4", "_icon": "C4Icon", "_offeredIn": "sideOn"}],
//    "_buttonTemplate": "@WeaponButton", "_firstButtonX": 110, "_buttonSpacing": 140,
//    "_weaponsTransform": "Canvas/Strip/Weapons", "_inputProcess": "Main Camera", ...}

#include "engine/render/RenderResources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/input/WeaponBase.h"
#include "game/input/WeaponSelector.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/StoredChoices.h"
#include "game/ui/WeaponSelection.h"
#include "game/ui/WeaponStrip.h"

#include <string>
#include <vector>

namespace sm {

class InputProcess;

class Menu final : public WeaponSelector {
public:
    static constexpr const char* kTypeName = "Menu";

    // ---- the strip's list, in strip order, and how its buttons are made and placed
    std::vector<StripEntry> _weapons;
    /// Cloned once for each entry: an Image (the icon), a Button, a PointerTrigger (a swipe
    /// may start on a button) and a child "Cooldown" with an Image.
    Ref<GameObject> _buttonTemplate;
    /// Where the first offered button's centre sits from the strip's left edge, and how far
    /// apart the offered buttons stand, in canvas units.
    float _firstButtonX = 110;
    float _buttonSpacing = 140;

    // ---- the weapon selector; the three arrays are made from `_weapons` at creation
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

    // ---- panels, strip scrolling and stored choices
    /// The canvas's children, in order: its panels. Taken at creation.
    std::vector<Ref<GameObject>> _menus;
    std::vector<Ref<UiImage>> _weatherIndex;
    std::vector<Ref<UiImage>> _backgroundIndex;
    /// The city window's tiles in city order, and the frame that is moved onto the current
    /// one as its last child (anchored and sized relative to the tile).
    std::vector<Ref<RectTransform>> _cityIndex;
    Ref<RectTransform> _currentCityMark;
    Ref<UiImage> _volumeIcon;
    std::shared_ptr<Sprite> _volumeOn;
    std::shared_ptr<Sprite> _volumeOff;
    std::vector<std::shared_ptr<Texture>> _backgrounds;
    /// The material of the scene's background picture; its "_MainTex" is swapped.
    std::shared_ptr<Material> _backgroundImage;
    Ref<Animator> _animator;
    Ref<RectTransform> _weaponsTransform;
    /// Never above 0 in x; y stays 0.
    Vec2 _weaponsTransformTarget{0};
    bool _swipeStart = false;
    Vec3 _mouseDown{0};
    /// The privacy-policy page; opened only when it is a plain http or https address.
    std::string _privacyUrl;

    // ---- the C4 charges' detonate button
    Ref<UiImage> _c4Button;

    static void Describe(Fields<Menu>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;

    // ---- weapon selector
    void OnWeaponSelected(int index);
    bool CoolingDown(int index) const override;
    void SetCooldown(int index) override;
    void SetArrows(Vec2 mouseStart, Vec2 mouseEnd) override;
    void HideArrows() override;
    /// The cooldown image of weapon `index`, or nullptr.
    UiImage* Cooldown(int index) const;

    // ---- strip
    void SwipeWeapons();
    void EndSwipe();
    void ScrollWeapons(int amount);

    // ---- panels and windows
    void ActivateMenu(GameObject* menu);
    void HideAllMenus();
    void StopScrolling(GameObject* menu);
    void OnButtonSelectWindow(int index);

    // ---- stored choices, exit and the privacy page
    void OnWeatherSelect(int index);
    void OnBackgroundSelect(int index);
    void OnVolumeSelected();
    void Exit();
    void OnButtonPressPrivacy();

    // ---- the C4 charges' detonate button
    void ShowC4Button();
    void HideC4Button();
    /// The button's press: the placed charges go off one after another.
    void TriggerC4Button();

private:
    WeaponStrip strip_{*this};
    WeaponSelection selection_{*this};
    MenuWindows windows_{*this};
    StoredChoices choices_{*this};
};

} // namespace sm
