#include "game/ui/Menu.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/ui/ScrollRect.h"
#include "game/frame/AudioController.h"
#include "game/input/InputProcess.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include <algorithm>

namespace sm {

namespace {
constexpr const char* kWeatherKey = "Weather";
constexpr const char* kBackgroundKey = "Background";
constexpr const char* kWindowShow = "WindowShow";
constexpr const char* kMainTex = "_MainTex";
// The glide covers this share of the remaining way per second of frame time (at most all).
constexpr float kGlideRate = 10;
// A swipe steps once each time the pointer has travelled this share of the screen width.
constexpr int kSwipeDivisions = 20;
} // namespace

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
    f.Field("_weatherIndex", &Menu::_weatherIndex);
    f.Field("_backgroundIndex", &Menu::_backgroundIndex);
    f.Field("_volumeIcon", &Menu::_volumeIcon);
    f.Field("_volumeOn", &Menu::_volumeOn);
    f.Field("_volumeOff", &Menu::_volumeOff);
    f.Field("_backgrounds", &Menu::_backgrounds);
    f.Field("_backgroundImage", &Menu::_backgroundImage);
    f.Field("_weaponsTransform", &Menu::_weaponsTransform);
    f.Field("_privacyUrl", &Menu::_privacyUrl);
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
}

void Menu::OnCreate() {
    _weaponsTransformTarget = Vec2(0);
    _animator = GetGameObject().GetComponent<Animator>();
    _menus.clear();
    for (Transform* child : GetTransform().Children())
        _menus.emplace_back(&child->GetGameObject());
    OnWeatherSelect(StoredIndex(kWeatherKey, _weatherIndex.size()));
    OnBackgroundSelect(StoredIndex(kBackgroundKey, _backgroundIndex.size()));
}

int Menu::StoredIndex(const char* key, size_t size) const {
    int stored = GetEngine().Prefs().GetInt(key, 0);
    // A damaged or foreign settings file may hold anything: such a choice is the first one.
    return stored >= 0 && static_cast<size_t>(stored) < size ? stored : 0;
}

void Menu::OnUpdate() {
    UpdateCooldowns();
    GlideStrip(GetTime().DeltaTime());
    FollowSwipe();
}

void Menu::GlideStrip(float dt) {
    RectTransform* strip = _weaponsTransform.Get();
    if (!strip)
        return;
    const float k = std::clamp(kGlideRate * dt, 0.0f, 1.0f);
    strip->SetOffsetMax(strip->OffsetMax() + (_weaponsTransformTarget - strip->OffsetMax()) * k);
    strip->SetOffsetMin(strip->OffsetMin() + (_weaponsTransformTarget - strip->OffsetMin()) * k);
}

void Menu::FollowSwipe() {
    if (!_swipeStart)
        return;
    const Vec2 pointer = GetEngine().GetPointer().Position();
    const float dx = pointer.x - _mouseDown.x;
    const int s = GetEngine().App().ScreenWidth() / kSwipeDivisions;
    if (dx > static_cast<float>(s)) {
        _mouseDown = Vec3(pointer, 0);
        ScrollWeapons(static_cast<int>(kScrollStep));
    } else if (dx < -static_cast<float>(s)) {
        _mouseDown = Vec3(pointer, 0);
        ScrollWeapons(-static_cast<int>(kScrollStep));
    }
}

void Menu::SwipeWeapons() {
    _mouseDown = Vec3(GetEngine().GetPointer().Position(), 0);
    _swipeStart = true;
}

void Menu::EndSwipe() {
    _swipeStart = false;
}

float Menu::ScrollLimit(IVec2 screen) {
    // Screens less wide for their height show fewer buttons at once, so they scroll further.
    const float aspect =
        screen.x > 0 ? static_cast<float>(screen.y) / static_cast<float>(screen.x) : 0.0f;
    return -1075.0f * (0.15f + 0.5f * aspect);
}

void Menu::ScrollWeapons(int amount) {
    const float limit = ScrollLimit(GetEngine().App().ScreenSize());
    float x = _weaponsTransformTarget.x;
    if (x + static_cast<float>(amount) + 380.0f > limit)
        x += static_cast<float>(amount);
    _weaponsTransformTarget.x = std::min(x, 0.0f);
}

void Menu::ActivateMenu(GameObject* menu) {
    if (!menu)
        return;
    menu->SetActive(true);
    if (ScrollRect* view = menu->GetComponentInChildren<ScrollRect>())
        view->SetVerticalNormalizedPosition(1);
}

void Menu::HideAllMenus() {
    for (const Ref<GameObject>& panel : _menus)
        if (GameObject* o = panel.Get())
            o->SetActive(false);
}

void Menu::StopScrolling(GameObject* menu) {
    ScrollRect* view = menu ? menu->GetComponentInChildren<ScrollRect>(true) : nullptr;
    if (!view)
        return;
    view->StopMovement();
    view->EndDrag();
}

void Menu::OnButtonSelectWindow(int index) {
    Animator* animator = _animator.Get();
    if (!animator)
        return;
    animator->SetInteger(kWindowShow, animator->GetInteger(kWindowShow) == index ? 0 : index);
}

void Menu::Choose(const char* key, int index, const std::vector<Ref<UiImage>>& buttons) {
    // The store writes itself to disk at every change.
    GetEngine().Prefs().SetInt(key, index);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (UiImage* b = buttons[i].Get())
            b->SetColor(static_cast<int>(i) == index ? _selectedColour : _unselectedColour);
}

void Menu::OnWeatherSelect(int index) {
    Choose(kWeatherKey, index, _weatherIndex);
}

void Menu::OnBackgroundSelect(int index) {
    Choose(kBackgroundKey, index, _backgroundIndex);
    if (index < 0 || static_cast<size_t>(index) >= _backgrounds.size() || !_backgroundImage)
        return; // the buttons only pass indices of the pictures
    _backgroundImage->SetTexture(kMainTex, _backgrounds[static_cast<size_t>(index)]);
}

void Menu::OnVolumeSelected() {
    if (AudioController* audio = AudioController::Controller.Get())
        audio->SetMute();
    if (UiImage* icon = _volumeIcon.Get())
        icon->SetSprite(AudioController::_soundOn ? _volumeOn : _volumeOff);
}

bool Menu::OpenInBrowser(const std::string& url) {
    // SDL starts the desktop's opener straight from an argument vector: no shell sees the
    // address.
    if (SDL_OpenURL(url.c_str()) == 0)
        return true;
    log::Warning(std::string("could not open the web page: ") + SDL_GetError());
    return false;
}

void Menu::Exit() {
    GetEngine().App().Quit();
}

void Menu::OnButtonPressPrivacy() {
    if (!IsOpenableUrl(_privacyUrl)) {
        log::Warning("the privacy page is not opened: its address in the level data is not a "
                     "plain http or https address");
        return;
    }
    if (opener_)
        opener_(_privacyUrl);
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
