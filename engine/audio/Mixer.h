#pragma once
// Every sound of the game summed into one interleaved stereo stream at kMixRate.
//
// Sounds play on sources. A source has a volume, a pitch and a mute switch, which apply at
// once to everything it plays: any number of overlapping one-shot voices, each with a
// volume and pitch of its own, and one looping clip (the "hold" sound of a held beam).
// Pitch is playback rate: at pitch 1.05 a clip lasts 1/1.05 as long and sounds higher.
// A one-shot may stand to one side (its pan); the side away from it is turned down, so a
// sound is never louder panned than in the middle.
// Muted voices keep their place in time, so unmuting resumes them where they would be.
//
// Many sounds at once (a city's cars going up together) must not sum to a roar that clips:
// a clip plays on at most `maxVoicesPerClip` voices at once (more of the same sound adds
// little but level), and the sum passes a leveller that turns the whole mix down at once
// when it would pass `ceiling` and lets it back up over `release` seconds. What leaves the
// mixer never passes the ceiling, and a sum under it passes bit for bit.
//
// The game calls the mixer from its main thread while the audio device renders from its
// own; every public call takes the mixer's lock, and clips are immutable and shared, so
// neither side can see the other half-way through a change.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace sm {

/// Names a source. A destroyed source's id stays dead: calls with it do nothing.
struct SourceId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: no source

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const SourceId&, const SourceId&) = default;
};

/// What the mixer has played since it was made.
struct MixReport {
    uint64_t oneShotsStarted = 0;
    /// StartLoop calls that started a loop, and loop clips swapped in while looping.
    uint64_t loopsStarted = 0;
    /// One-shots cut short because the voice limit was reached (the oldest goes first).
    uint64_t voicesDropped = 0;
    /// One-shots not started because their clip already played on its most voices.
    uint64_t voicesSkipped = 0;
    /// Starts of one-shots and loops, by clip name.
    std::map<std::string, uint64_t> startedByClip;
    uint64_t framesMixed = 0;
    /// Largest absolute value of the voices' sum, before the leveller.
    float sumPeak = 0.0f;
    /// Largest absolute value of what left the mixer, after the leveller.
    float peak = 0.0f;
    /// The leveller's smallest gain (1: it never turned the mix down).
    float leastGain = 1.0f;
    /// Frames the leveller turned down.
    uint64_t framesLevelled = 0;
};

class Mixer {
public:
    struct Settings {
        /// Most one-shot voices playing at once; a barrage beyond it drops its oldest.
        size_t maxVoices = 32;
        /// Most voices of one clip at once; a start beyond it is skipped.
        size_t maxVoicesPerClip = 4;
        /// The level the leveller keeps the mix under (the clips' own ceiling of -1 dBFS,
        /// so that a lone clip passes untouched), and the seconds its gain takes to come
        /// back most of the way (to within 1/e) once the mix is quieter.
        float ceiling = 0.8913f;
        float release = 0.3f;
    };

    Mixer() : Mixer(Settings{}) {}
    explicit Mixer(Settings settings);

    SourceId CreateSource();
    /// Stops everything the source plays.
    void DestroySource(SourceId source);
    bool IsAlive(SourceId source) const;

    /// Starts `clip` once on `source`, on top of whatever it plays. Volume is clamped to
    /// [0, 16], pitch to [1/16, 16] and pan (−1 left, 0 middle, 1 right) to [−1, 1] (a
    /// non-number gives 0, 1 and 0). False when the source is dead, the clip is null or the
    /// clip already plays on its most voices.
    bool PlayOneShot(SourceId source, ClipPtr clip, float volume = 1.0f, float pitch = 1.0f,
                     float pan = 0.0f);

    /// The clip the source loops. Changing it while looping restarts from the new clip's
    /// start; a null clip stops the loop.
    void SetLoopClip(SourceId source, ClipPtr clip);
    /// Starts the loop from its first frame; does nothing when already looping or when
    /// there is no loop clip.
    void StartLoop(SourceId source);
    void StopLoop(SourceId source);
    bool IsLooping(SourceId source) const;

    void SetVolume(SourceId source, float volume);
    void SetPitch(SourceId source, float pitch);
    void SetMuted(SourceId source, bool muted);
    bool IsMuted(SourceId source) const;

    void SetMasterVolume(float volume);
    /// Every voice's and loop's rate times this: the game's time scale, so that slow motion
    /// sounds slowed. At 0 everything holds where it is, silent, until the pitch comes back.
    /// Clamped to [0, 16] (a non-number gives 1).
    void SetMasterPitch(float pitch);
    void SetMasterMuted(bool muted);
    bool IsMasterMuted() const;

    /// One-shot voices still playing.
    size_t ActiveVoices() const;

    /// Mixes the next size/2 frames into `stereo` (interleaved left, right), overwriting it.
    void Render(std::span<float> stereo);

    MixReport Report() const;

private:
    struct Source {
        uint32_t generation = 1;
        bool alive = false;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool muted = false;
        ClipPtr loopClip;
        bool looping = false;
        double loopPosition = 0.0;
    };
    struct Voice {
        ClipPtr clip;
        SourceId source;
        float volume;
        float pitch;
        float pan;
        double position;
    };

    Source* Find(SourceId id);
    const Source* Find(SourceId id) const;
    float Gain(const Source& source, float volume) const;
    void CountStart(const AudioClip& clip);
    void Level(std::span<float> stereo);

    mutable std::mutex mutex_;
    Settings settings_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSources_;
    std::vector<Voice> voices_; // oldest first
    float masterVolume_ = 1.0f;
    float masterPitch_ = 1.0f;
    bool masterMuted_ = false;
    float levelLack_ = 0.0f; // the leveller's gain is 1 minus this
    MixReport report_;
};

} // namespace sm
