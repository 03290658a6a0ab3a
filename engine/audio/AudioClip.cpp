/*
 * Checks samples before they become a clip, and brings sound of other rates to the mixer's rate.
 * The constructor throws at the first check that fails, so a finished clip holds whole frames of
 * finite numbers. The resampler makes no such checks: it divides by the channel count, which its
 * caller must keep above zero.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace sm {
namespace {

std::string Describe(const std::string& problem, const std::string& path) {
    return path.empty() ? problem : path + ": " + problem;
}

} // namespace

AudioError::AudioError(const std::string& problem, std::string path)
    : std::runtime_error(Describe(problem, path)), path_(std::move(path)) {}

// The inner message already carries its path, so it is not put through Describe, which would write
// the path twice.
AudioError::AudioError(const std::string& source, const AudioError& inner)
    : std::runtime_error(source + ": " + inner.what()), path_(inner.Path()) {}

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
    if (channels_ != 1 && channels_ != 2)
        throw AudioError("clip '" + name_ + "': expected 1 or 2 channels, got " +
                         std::to_string(channels_));
    // Needs the channel check above, since a count of 0 would divide by zero here.
    if (samples_.size() % static_cast<size_t>(channels_) != 0)
        throw AudioError("clip '" + name_ + "': samples do not fill whole frames");
    auto bad =
        std::find_if(samples_.begin(), samples_.end(), [](float s) { return !std::isfinite(s); });
    if (bad != samples_.end())
        throw AudioError("clip '" + name_ + "': sample " + std::to_string(bad - samples_.begin()) +
                         " is not a finite number");
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples_)
        peak = std::max(peak, std::abs(s));
    return peak;
}

std::vector<float> ResampleToMixRate(std::span<const float> samples, int channels, int fromRate) {
    const size_t ch = static_cast<size_t>(channels);
    const size_t inFrames = samples.size() / ch;
    if (fromRate == kMixRate || inFrames == 0)
        return {samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(inFrames * ch)};

    // Input frames per output frame: 24000 Hz gives 0.5, so 100 frames become 200.
    const double step = static_cast<double>(fromRate) / kMixRate;
    const auto outFrames = std::max<size_t>(
        1, static_cast<size_t>(std::llround(static_cast<double>(inFrames) / step)));
    std::vector<float> out(outFrames * ch);
    for (size_t k = 0; k < outFrames; ++k) {
        const double pos = static_cast<double>(k) * step;
        const size_t i = std::min(static_cast<size_t>(pos), inFrames - 1);
        // The last input frame has no successor, so it is held: with those 200 frames, k = 199
        // gives pos 99.5 and i = j = 99.
        const size_t j = std::min(i + 1, inFrames - 1);
        const auto f = static_cast<float>(pos - static_cast<double>(i));
        for (size_t c = 0; c < ch; ++c)
            out[k * ch + c] = samples[i * ch + c] + (samples[j * ch + c] - samples[i * ch + c]) * f;
    }
    return out;
}

} // namespace sm
