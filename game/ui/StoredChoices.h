#pragma once
// The menu's choices that outlive the scene: weather and background, kept in the store under
// "Weather" and "Background" and written to disk at every change, the volume button, whose
// icon shows whether sound is on, and the mark on the city window's tile of the city played.

#include "engine/scene/Ref.h"

#include <cstddef>
#include <vector>

namespace sm {

class Menu;
class UiImage;

class StoredChoices {
public:
    /// The store's keys of the choices, for whatever else follows them.
    static constexpr const char* kWeatherKey = "Weather";
    static constexpr const char* kBackgroundKey = "Background";

    explicit StoredChoices(Menu& menu) : menu_(menu) {}

    /// At the scene's start: the stored weather and background chosen again (and written
    /// back), and the volume icon set to the sound's state, which outlives the scene.
    void Restore();
    void SelectWeather(int index);
    void SelectBackground(int index);
    /// Mutes or unmutes the game and shows which it now is.
    void ToggleVolume();
    /// Puts the mark over the tile of `city` (hidden when it has none); moves it only when
    /// the city has changed, so that it can be asked every frame.
    void MarkCity(int city);

private:
    /// The stored value of `key` when it indexes an array of `size`, else 0.
    int StoredIndex(const char* key, size_t size) const;
    /// Stores `index` under `key`, written to disk, and tints the chosen one of `buttons`.
    void Choose(const char* key, int index, const std::vector<Ref<UiImage>>& buttons);
    void ShowVolume();

    Menu& menu_;
    int markedCity_ = -1;
};

} // namespace sm
