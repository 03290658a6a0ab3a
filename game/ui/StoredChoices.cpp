#include "game/ui/StoredChoices.h"

#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/ui/Menu.h"

namespace sm {

namespace {
constexpr const char* kMainTex = "_MainTex";
} // namespace

void StoredChoices::Restore() {
    SelectWeather(StoredIndex(kWeatherKey, menu_._weatherIndex.size()));
    SelectBackground(StoredIndex(kBackgroundKey, menu_._backgroundIndex.size()));
    ShowVolume();
}

int StoredChoices::StoredIndex(const char* key, size_t size) const {
    int stored = menu_.GetEngine().Prefs().GetInt(key, 0);
    // A damaged or foreign settings file may hold anything: such a choice is the first one.
    return stored >= 0 && static_cast<size_t>(stored) < size ? stored : 0;
}

void StoredChoices::Choose(const char* key, int index, const std::vector<Ref<UiImage>>& buttons) {
    const Menu& m = menu_;
    // The store writes itself to disk at every change.
    m.GetEngine().Prefs().SetInt(key, index);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (UiImage* b = buttons[i].Get())
            b->SetColor(static_cast<int>(i) == index ? m._selectedColour : m._unselectedColour);
}

void StoredChoices::SelectWeather(int index) {
    Choose(kWeatherKey, index, menu_._weatherIndex);
}

void StoredChoices::SelectBackground(int index) {
    const Menu& m = menu_;
    Choose(kBackgroundKey, index, m._backgroundIndex);
    if (index < 0 || static_cast<size_t>(index) >= m._backgrounds.size() || !m._backgroundImage)
        return; // the buttons only pass indices of the pictures
    m._backgroundImage->SetTexture(kMainTex, m._backgrounds[static_cast<size_t>(index)]);
}

void StoredChoices::ToggleVolume() {
    if (AudioController* audio = AudioController::Controller.Get())
        audio->SetMute();
    ShowVolume();
}

void StoredChoices::MarkCity(int city) {
    const Menu& m = menu_;
    RectTransform* mark = m._currentCityMark.Get();
    if (!mark || city == markedCity_)
        return;
    markedCity_ = city;
    const bool listed = city >= 0 && static_cast<size_t>(city) < m._cityIndex.size();
    RectTransform* tile = listed ? m._cityIndex[static_cast<size_t>(city)].Get() : nullptr;
    mark->GetGameObject().SetActive(tile != nullptr);
    // The mark's anchors and size are relative to the tile it is the last child of.
    if (tile)
        mark->GetTransform().SetParent(&tile->GetTransform(), false);
}

void StoredChoices::ShowVolume() {
    const Menu& m = menu_;
    const auto& sprite = AudioController::_soundOn ? m._volumeOn : m._volumeOff;
    // Without the sprite the level data's own icon stays.
    if (UiImage* icon = m._volumeIcon.Get(); icon && sprite)
        icon->SetSprite(sprite);
}

} // namespace sm
