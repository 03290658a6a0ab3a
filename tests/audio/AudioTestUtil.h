/*
 * Makes clips from formulas, renders a mixer into memory and measures the result, so that tests
 * can compare output with computed values. Clips are mono, whereas rendered sound is interleaved
 * stereo, left sample first; Channel splits it for measurements that need one side.
 */
#pragma once
// Small signal helpers shared by the audio tests.

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace sm::test {

/// A mono clip whose frame i is f(i).
inline ClipPtr MakeClip(std::string name, size_t frames, const std::function<float(size_t)>& f) {
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = f(i);
    return std::make_shared<AudioClip>(std::move(name), 1, std::move(samples));
}

inline ClipPtr ConstantClip(std::string name, size_t frames, float value) {
    return MakeClip(std::move(name), frames, [value](size_t) { return value; });
}

// The frame is a double, so positions between samples can be asked for too. At 48000 frames a
// second, 480 Hz repeats every 100 frames.
inline float SineAt(double freq, double frame, float amplitude = 1.0f) {
    return amplitude *
           static_cast<float>(std::sin(2.0 * std::numbers::pi * freq * frame / kMixRate));
}

inline ClipPtr SineClip(std::string name, size_t frames, double freq, float amplitude) {
    return MakeClip(std::move(name), frames,
                    [=](size_t i) { return SineAt(freq, static_cast<double>(i), amplitude); });
}

/// Renders `frames` frames, in blocks of `block` frames so that block edges get exercised.
inline std::vector<float> Render(Mixer& mixer, size_t frames, size_t block = 1000) {
    std::vector<float> out(2 * frames);
    for (size_t at = 0; at < frames; at += block) {
        // The last block may be short: 2500 frames go out as 1000, 1000 and 500. A block of 0
        // would never advance.
        const size_t n = std::min(block, frames - at);
        mixer.Render(std::span<float>(out).subspan(2 * at, 2 * n));
    }
    return out;
}

// Channel 0 is left, 1 is right.
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + static_cast<size_t>(channel)];
    return out;
}

/// Times the signal passes upwards through `level`.
inline size_t UpwardCrossings(std::span<const float> x, float level = 0.0f) {
    size_t n = 0;
    for (size_t i = 1; i < x.size(); ++i)
        n += x[i - 1] < level && x[i] >= level;
    return n;
}

inline double Rms(std::span<const float> x) {
    double sum = 0.0;
    for (float s : x)
        sum += double{s} * s;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

} // namespace sm::test
