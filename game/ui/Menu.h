#pragma once
// The menu: the component behind the game's interface, on the canvas object.
//
// The weapon selector — a button per weapon that selects it and is tinted while selected, a
// cooldown image per weapon that empties over the weapon's cooldown after each shot, and the
// three aiming arrows laid from the press point towards the pointer.
//
// The rest of the interface: the weapon strip, which glides towards a target offset that
// swipes move in steps of 70 units; the panels (the canvas's children), shown and hidden;
// the windows, which the animation controller on the canvas slides in and out by its
// integer "WindowShow"; the weather and background choices, kept in the store under
// "Weather" and "Background"; the volume, exit and privacy-page buttons.

#include "engine/render/RenderResources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/input/WeaponBase.h"

#include <functional>
#include <string>
#include <vector>

namespace sm {

class InputProcess;

class Menu : public Component {
public:
    static constexpr const char* kTypeName = "Menu";
    /// How far below the press the end of the aiming arrows stays at least, in pixels.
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

    /// One scroll step of the weapon strip, in canvas units.
    static constexpr float kScrollStep = 70;

    /// The canvas's children, in order: its panels. Taken at creation.
    std::vector<Ref<GameObject>> _menus;
    std::vector<Ref<UiImage>> _weatherIndex;
    std::vector<Ref<UiImage>> _backgroundIndex;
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

    /// Opens a checked web address in the user's browser; true when it was handed over.
    using UrlOpener = std::function<bool(const std::string& url)>;

    static void Describe(Fields<Menu>& f);

    void OnCreate() override;
    void OnUpdate() override;

    void OnWeaponSelected(int index);
    void SetCooldown(int index);
    void SetArrows(Vec2 mouseStart, Vec2 mouseEnd);
    void HideArrows();
    /// The cooldown image of weapon `index`, or nullptr.
    UiImage* Cooldown(int index) const;

    void SwipeWeapons();
    void EndSwipe();
    void ScrollWeapons(int amount);
    /// How far left the strip's target may go on a screen of this shape (never reached: a
    /// step stops while its offset plus 380 is still above it).
    static float ScrollLimit(IVec2 screen);

    void ActivateMenu(GameObject* menu);
    void HideAllMenus();
    void StopScrolling(GameObject* menu);
    void OnButtonSelectWindow(int index);
    void OnWeatherSelect(int index);
    void OnBackgroundSelect(int index);
    void OnVolumeSelected();
    void Exit();
    void OnButtonPressPrivacy();

    /// Replaces the browser opener (tests keep the browser shut).
    void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

private:
    void UpdateCooldowns();
    void GlideStrip(float dt);
    void FollowSwipe();
    /// The stored value of `key` when it indexes an array of `size`, else 0.
    int StoredIndex(const char* key, size_t size) const;
    /// Stores `index` under `key`, written to disk, and tints the chosen one of `buttons`.
    void Choose(const char* key, int index, const std::vector<Ref<UiImage>>& buttons);

    static bool OpenInBrowser(const std::string& url);

    UrlOpener opener_ = OpenInBrowser;
};

} // namespace sm
