#pragma once
// A sound ready to mix: float samples at the mixer's rate, so the mixer never converts
// sample rates while it plays. Clips are immutable once made and shared by the voices that
// play them (ClipPtr), which is what lets the audio thread read them without a lock.

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sm {

/// Frames per second of every clip and of the mixer's output.
inline constexpr int kMixRate = 48000;

/// A clip that could not be made. `Path()` is the JSON path inside a synthesis recipe
/// ("/layers/1/filter/cutoff"), empty for other sources; what() reads "<path>: <problem>".
class AudioError : public std::runtime_error {
public:
    explicit AudioError(const std::string& problem, std::string path = {});
    /// The same fault, its message prefixed with the file or other source it came from.
    AudioError(const std::string& source, const AudioError& inner);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class AudioClip {
public:
    /// `samples` are interleaved frames at kMixRate; `channels` is 1 or 2. Throws AudioError
    /// when the channel count is unsupported, the samples do not fill whole frames or a
    /// sample is not finite.
    AudioClip(std::string name, int channels, std::vector<float> samples);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    double Length() const { return static_cast<double>(Frames()) / kMixRate; }
    /// Interleaved samples, Frames() * Channels() of them.
    std::span<const float> Samples() const { return samples_; }
    /// Largest absolute sample value.
    float Peak() const;

private:
    std::string name_;
    int channels_;
    std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

/// Linear resampling of interleaved frames from `fromRate` to kMixRate; the length scales
/// with the rate ratio (rounded, at least one frame for a non-empty input).
std::vector<float> ResampleToMixRate(std::span<const float> samples, int channels, int fromRate);

} // namespace sm
