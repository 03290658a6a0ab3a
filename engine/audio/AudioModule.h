#pragma once
// Sound in the engine: clips as level-data resources, and the one output (mixer and device)
// that every sound of a run goes through.
//
// Where things are in engine/audio:
//   AudioClip.h     a sound ready to mix, and AudioError, the fault every reader throws
//   Recipe.h        sounds written as JSON recipes, checked; Synth.cpp renders them
//   Wav.h           WAV files in, a mix out
//   Mixer.h         every voice summed into one stereo stream (sources, one-shots, loops)
//   AudioDevice.h   where the mix goes: SDL's device, or the null device of headless runs
//   AudioSource.h   the sound player component on a game object
//   Loudness.h      how loud a mix sounds (a headless run reports it for its mix)
//
// Clip resources ("kind": "clip"):
//   {"generator": "recipe", "recipe": {...}}          a synthesis recipe written in place
//   {"generator": "recipeFile", "file": "sounds/explosion.json"}
//   {"generator": "wav", "file": "sounds/click.wav"}
// Files are named relative to the level-data folder.

#include "engine/audio/AudioDevice.h"
#include "engine/data/LevelData.h"

#include <memory>

namespace sm {

template <> struct ResourceTraits<const AudioClip> {
    static constexpr const char* kKind = "clip";
    static const std::string& Name(const AudioClip& c) { return c.Name(); }
};

/// The engine's sound output, kept as an engine service: it outlives scene reloads, so a
/// sound that is playing when the city restarts plays on.
class SoundOutput {
public:
    explicit SoundOutput(AudioOutput output);
    Mixer& GetMixer() { return *mixer_; }
    AudioDevice& Device() { return *device_; }

private:
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<AudioDevice> device_;
};

/// Opens the output (the null device for headless runs), advances it with every frame,
/// registers the clip generators and adds the mixer's figures to run reports ("audio").
SoundOutput& InstallAudio(Engine& engine, LevelData& data, AudioOutput output);

} // namespace sm
