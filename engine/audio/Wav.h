#pragma once
// WAV files into clips, and a mix out to one. A small parser of our own rather than SDL_LoadWAV so
// that every malformed file gets a message saying what is wrong with it, and so that loading does
// not need the audio subsystem. Reads PCM 8/16/24/32-bit and IEEE float 32/64-bit, plain or
// WAVE_FORMAT_EXTENSIBLE, mono or stereo, at any rate from 1 kHz to 384 kHz (resampled to
// kMixRate).

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace sm {

/// Decodes a whole WAV file held in memory. Throws AudioError naming `name` and the fault.
AudioClip DecodeWav(std::span<const std::byte> bytes, std::string name);

/// Reads and decodes a WAV file; the clip is named after the file's stem. Throws AudioError.
AudioClip LoadWav(const std::filesystem::path& file);

/// Writes interleaved stereo at kMixRate as 16-bit PCM (values past full scale are held at
/// it). Throws AudioError naming the file when it cannot be written.
void SaveWav(const std::filesystem::path& file, std::span<const float> stereo);

} // namespace sm
