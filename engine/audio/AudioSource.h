#pragma once
// A sound player on a game object: one-shots that overlap, and one looping clip. Each player
// is a source of the engine's mixer, so its volume, pitch and mute apply to all it plays.

#include "engine/audio/AudioModule.h"
#include "engine/scene/Component.h"

namespace sm {

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";

    /// The clip Play() loops (or plays once when not looping).
    ClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    static void Describe(Fields<AudioSource>& f) {
        f.Field("clip", &AudioSource::clip);
        f.Field("volume", &AudioSource::volume);
        f.Field("pitch", &AudioSource::pitch);
        f.Field("loop", &AudioSource::loop);
        f.Field("mute", &AudioSource::mute);
        f.Field("playOnAwake", &AudioSource::playOnAwake);
        f.Method("Play", &AudioSource::Play);
        f.Method("Stop", &AudioSource::Stop);
    }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Plays `c` once on top of whatever this player plays.
    /// `pan`: −1 left, 0 middle, 1 right (see Mixer::PlayOneShot).
    void PlayOneShot(const ClipPtr& c, float volumeScale = 1, float pan = 0);
    /// Starts `clip`: looping when `loop` is set, else once.
    void Play();
    /// Stops the loop.
    void Stop();
    bool IsLooping() const;

    void SetPitch(float p);
    void SetVolume(float v);
    void SetMute(bool m);
    void SetClip(ClipPtr c);

private:
    Mixer* Mix() const;
    void Apply();
    SourceId source_;
};

} // namespace sm
