#pragma once
// Plays the game's short sounds, each at a slightly random pitch so that repeats do not sound
// alike, and holds the game-wide mute switch.
//
// A sound with a place is heard from the main camera: to the side it is on screen, quieter
// off screen (by `_offscreenFalloff` for each half screen width beyond the edge), and in a
// perspective view quieter beyond `_fullVolumeDistance` (by distance), never below
// `_quietestVolume`. So a city's cars going up together swell rather than roar.

#include "engine/audio/AudioSource.h"

#include <utility>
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
    float _fullVolumeDistance = 60;
    float _offscreenFalloff = 1;
    float _quietestVolume = 0.15f;
    /// How far to the side a sound at the screen's edge stands (1: all the way).
    float _panWidth = 0.5f;

    static void Describe(Fields<AudioController>& f) {
        f.Field("_buildingBreak", &AudioController::_buildingBreak);
        f.Field("_audioSource", &AudioController::_audioSource);
        f.Field("_holdAudio", &AudioController::_holdAudio);
        f.Field("_fullVolumeDistance", &AudioController::_fullVolumeDistance);
        f.Field("_offscreenFalloff", &AudioController::_offscreenFalloff);
        f.Field("_quietestVolume", &AudioController::_quietestVolume);
        f.Field("_panWidth", &AudioController::_panWidth);
        f.Method("BuildingBreak", &AudioController::BuildingBreak);
        f.Method("SetMute", &AudioController::SetMute);
    }

    void OnCreate() override;

    void CheckLoaded(LoadContext& ctx) const;

    void PlaySound(const ClipPtr& sound);
    /// PlaySound heard from the main camera, as made at `where`.
    void PlaySoundAt(const ClipPtr& sound, const Vec3& where);
    /// PlaySound on the controller in use; nothing when there is none.
    static void Play(const ClipPtr& sound);
    static void PlayAt(const ClipPtr& sound, const Vec3& where);
    void BuildingBreak();
    void BuildingBreakAt(const Vec3& where);
    /// Toggles the mute switch.
    void SetMute();

private:
    void MuteSources();
    /// One of the building-break sounds at random; null when there are none.
    const ClipPtr* AnyBuildingBreak();
    /// The volume and pan of a sound made at `where`, as the main camera hears it.
    std::pair<float, float> Heard(const Vec3& where) const;
};

} // namespace sm
