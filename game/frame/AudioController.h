#pragma once
// Plays the game's short sounds, each at a slightly random pitch so that repeats do not sound
// alike, and holds the game-wide mute switch.

#include "engine/audio/AudioSource.h"

#include <vector>

namespace sm {

class AudioController : public Component {
public:
    static constexpr const char* kTypeName = "AudioController";

    /// The controller in use.
    static inline Ref<AudioController> Controller;
    /// Whether sounds play; survives scene reloads, is not stored.
    static inline bool _soundOn = true;

    std::vector<ClipPtr> _buildingBreak;
    Ref<AudioSource> _audioSource;
    Ref<AudioSource> _holdAudio;

    static void Describe(Fields<AudioController>& f) {
        f.Field("_buildingBreak", &AudioController::_buildingBreak);
        f.Field("_audioSource", &AudioController::_audioSource);
        f.Field("_holdAudio", &AudioController::_holdAudio);
        f.Method("BuildingBreak", &AudioController::BuildingBreak);
        f.Method("SetMute", &AudioController::SetMute);
    }

    void OnCreate() override;

    void PlaySound(const ClipPtr& sound);
    /// PlaySound on the controller in use; nothing when there is none.
    static void Play(const ClipPtr& sound);
    void BuildingBreak();
    /// Toggles the mute switch.
    void SetMute();

private:
    void MuteSources();
};

} // namespace sm
