/*
 * Sets the game's speed from three buttons and keeps sound and tint in step with it. Play,
 * SlowMotion and Pause all go through SetScale, which changes the engine's time scale, passes it
 * on as the sound's pitch and then tints the buttons.
 */
#include "game/ui/TimeControl.h"

#include "engine/audio/AudioModule.h"
#include "engine/scene/Engine.h"

namespace sm {

void TimeControl::Describe(Fields<TimeControl>& f) {
    f.Field("_play", &TimeControl::_play);
    f.Field("_slowMotion", &TimeControl::_slowMotion);
    f.Field("_pause", &TimeControl::_pause);
    f.Field("_slowMotionScale", &TimeControl::_slowMotionScale);
    f.Field("_unselectedColour", &TimeControl::_unselectedColour);
    f.Field("_selectedColour", &TimeControl::_selectedColour);
    f.Method("Play", &TimeControl::Play);
    f.Method("SlowMotion", &TimeControl::SlowMotion);
    f.Method("Pause", &TimeControl::Pause);
}

void TimeControl::CheckLoaded(LoadContext& ctx) const {
    // Both ends are excluded: at 0 or 1 ShowScale would tint the pause or the play button for slow
    // motion.
    ctx.Require(_slowMotionScale > 0 && _slowMotionScale < 1, "_slowMotionScale",
                "a share of normal speed between 0 and 1");
}

void TimeControl::OnCreate() {
    SetScale(GetTime().TimeScale()); // as the last scene left it
}

void TimeControl::Play() {
    SetScale(1);
}

void TimeControl::SlowMotion() {
    SetScale(_slowMotionScale);
}

void TimeControl::Pause() {
    SetScale(0);
}

void TimeControl::SetScale(float scale) {
    Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(scale);
    if (SoundOutput* sound = engine.Service<SoundOutput>())
        sound->GetMixer().SetMasterPitch(engine.GetTime().TimeScale());
    ShowScale();
}

void TimeControl::ShowScale() {
    const float scale = GetTime().TimeScale();
    // At most one condition holds: 0.25 picks slow motion, and a scale above 1 would tint none of
    // the buttons.
    const std::pair<UiImage*, bool> buttons[] = {{_play.Get(), scale == 1},
                                                 {_slowMotion.Get(), scale > 0 && scale < 1},
                                                 {_pause.Get(), scale == 0}};
    for (const auto& [button, chosen] : buttons)
        if (button)
            button->SetColor(chosen ? _selectedColour : _unselectedColour);
}

} // namespace sm
