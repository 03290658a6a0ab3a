/*
 * Plays one-shot sounds through one audio source and works out how loud, and how far to the side,
 * a placed sound is heard. The static Play and PlayAt forward to the controller that OnCreate
 * registered and do nothing without one. PlaySoundAt asks Heard for volume and pan, while
 * PlaySound leaves both out.
 */
#include "game/frame/AudioController.h"

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace sm {

void AudioController::OnCreate() {
    // The first controller made stays in charge; a second one removes its own object.
    if (Controller && Controller.Get() != this) {
        GetScene().Destroy(GetGameObject());
        return;
    }
    Controller = this;
    // The switch outlives a restart: the new scene's players start as it was left.
    MuteSources();
}

void AudioController::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(_fullVolumeDistance > 0, "_fullVolumeDistance", "a distance above 0");
    ctx.Require(_offscreenFalloff >= 0, "_offscreenFalloff", "a falloff of 0 or more");
    ctx.Require(_quietestVolume >= 0 && _quietestVolume <= 1, "_quietestVolume",
                "a volume from 0 to 1");
    ctx.Require(_panWidth >= 0 && _panWidth <= 1, "_panWidth", "a share from 0 to 1");
}

void AudioController::Play(const ClipPtr& sound) {
    if (AudioController* audio = Controller.Get())
        audio->PlaySound(sound);
}

void AudioController::PlayAt(const ClipPtr& sound, const Vec3& where) {
    if (AudioController* audio = Controller.Get())
        audio->PlaySoundAt(sound, where);
}

void AudioController::PlaySound(const ClipPtr& sound) {
    if (!_soundOn || !_audioSource)
        return;
    // Pitch belongs to the source and not to the single shot, so it is drawn afresh before each
    // one, up to 5 percent lower or higher.
    _audioSource->SetPitch(GetRandom().Range(0.95f, 1.05f));
    _audioSource->PlayOneShot(sound);
}

void AudioController::PlaySoundAt(const ClipPtr& sound, const Vec3& where) {
    if (!_soundOn || !_audioSource)
        return;
    const auto [volume, pan] = Heard(where);
    _audioSource->SetPitch(GetRandom().Range(0.95f, 1.05f));
    _audioSource->PlayOneShot(sound, volume, pan);
}

std::pair<float, float> AudioController::Heard(const Vec3& where) const {
    const Camera* camera = Camera::Main(GetScene());
    // With no camera to hear from, the sound is played at full volume and centred.
    if (!camera)
        return {1.0f, 0.0f};
    // Viewport: (0, 0) the screen's lower left, (1, 1) its upper right, z the depth.
    const Vec3 v = camera->WorldToViewportPoint(where);
    // The projection can divide by a zero depth; the result would carry through into volume and
    // pan, so such a point is heard centred and at its quietest.
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        return {_quietestVolume, 0.0f};
    const float sideways = (v.x - 0.5f) * 2.0f, upwards = (v.y - 0.5f) * 2.0f;
    // Both offsets run from -1 to 1 across the screen, so beyond is 0 for a point on it. With v.x
    // = 2, sideways is 3 and beyond is 2, which at a falloff of 1 gives a volume of 1/3.
    const float beyond = std::max({0.0f, std::abs(sideways) - 1.0f, std::abs(upwards) - 1.0f});
    float volume = 1.0f / (1.0f + beyond * _offscreenFalloff);
    if (!camera->orthographic) {
        const float distance = glm::length(where - camera->GetTransform().Position());
        // Volume falls in inverse proportion past the limit: at 120 with the default 60 it is
        // halved. The two reductions multiply, and the floor is applied once, at the end.
        if (distance > _fullVolumeDistance)
            volume *= _fullVolumeDistance / distance;
    }
    // Sideways is clamped before it is scaled, so a sound far off to the right pans no further
    // than one at the edge: 0.5 by default.
    return {std::max(volume, _quietestVolume), std::clamp(sideways, -1.0f, 1.0f) * _panWidth};
}

void AudioController::BuildingBreak() {
    if (const ClipPtr* sound = AnyBuildingBreak())
        PlaySound(*sound);
}

void AudioController::BuildingBreakAt(const Vec3& where) {
    if (const ClipPtr* sound = AnyBuildingBreak())
        PlaySoundAt(*sound, where);
}

const ClipPtr* AudioController::AnyBuildingBreak() {
    // An empty list would pick index 0 of nothing.
    if (_buildingBreak.empty())
        return nullptr;
    return &_buildingBreak[GetRandom().Range(0, static_cast<int>(_buildingBreak.size()))];
}

void AudioController::SetMute() {
    _soundOn = !_soundOn;
    MuteSources();
}

void AudioController::MuteSources() {
    // Muting the sources also silences what is already playing; the _soundOn test in PlaySound and
    // PlaySoundAt only keeps new sounds from starting.
    for (auto* source : {_audioSource.Get(), _holdAudio.Get()})
        if (source)
            source->SetMute(!_soundOn);
}

} // namespace sm
