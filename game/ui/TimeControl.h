#pragma once
// The top bar's time control: the game at normal speed, in slow motion or paused. It sets
// the game's time scale (physics keeps its fixed step and runs fewer of them; effects, the
// camera shake and timed calls follow game time) and the sound's pitch with it (silent and
// held while paused). The interface keeps real time, so windows open and weapons are chosen
// while paused; the input fires nothing until the game plays again. The choice outlives a
// rebuild (the engine keeps the time scale), and the chosen button is tinted.
//   {"type": "TimeControl", "_play": "Canvas/Time/Play", "_slowMotion": "Canvas/Time/SlowMotion",
//    "_pause": "Canvas/Time/Pause", "_slowMotionScale": 0.25}

#include "engine/ui/UiImage.h"

namespace sm {

class TimeControl : public Component {
public:
    static constexpr const char* kTypeName = "TimeControl";

    Ref<UiImage> _play;
    Ref<UiImage> _slowMotion;
    Ref<UiImage> _pause;
    float _slowMotionScale = 0.25f;
    Color _unselectedColour{0.08f, 0.1f, 0.14f, 0.72f};
    Color _selectedColour{0.85f, 0.6f, 0.15f, 0.9f};

    static void Describe(Fields<TimeControl>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;

    void Play();
    void SlowMotion();
    void Pause();

private:
    void SetScale(float scale);
    /// Tints the button of the scale the game runs at.
    void ShowScale();
};

} // namespace sm
