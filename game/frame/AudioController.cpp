#include "game/frame/AudioController.h"

#include "engine/core/Random.h"
#include "engine/scene/Scene.h"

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

void AudioController::Play(const ClipPtr& sound) {
    if (AudioController* audio = Controller.Get())
        audio->PlaySound(sound);
}

void AudioController::PlaySound(const ClipPtr& sound) {
    if (!_soundOn || !_audioSource)
        return;
    _audioSource->SetPitch(GetRandom().Range(0.95f, 1.05f));
    _audioSource->PlayOneShot(sound);
}

void AudioController::BuildingBreak() {
    // An empty list would pick index 0 of nothing.
    if (_buildingBreak.empty())
        return;
    PlaySound(_buildingBreak[GetRandom().Range(0, static_cast<int>(_buildingBreak.size()))]);
}

void AudioController::SetMute() {
    _soundOn = !_soundOn;
    MuteSources();
}

void AudioController::MuteSources() {
    for (auto* source : {_audioSource.Get(), _holdAudio.Get()})
        if (source)
            source->SetMute(!_soundOn);
}

} // namespace sm
