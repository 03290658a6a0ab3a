#pragma once
// Where the mix goes. A real SDL device pulls from the mixer on SDL's audio thread; the
// null device, for headless runs and tests, mixes the same way but only when the engine
// tells it how much time has passed, and can keep what it mixed for inspection.

#include "engine/audio/Mixer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sm {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Called by the engine once a frame with the frame's duration. A real device ignores it
    /// (its thread keeps time); the null device mixes that much audio.
    virtual void Advance(double seconds) = 0;
    /// True for the null device.
    virtual bool IsHeadless() const = 0;
    /// For logs and reports: "null", or "SDL (<driver>)".
    virtual std::string Describe() const = 0;

    Mixer& GetMixer() { return *mixer_; }

protected:
    explicit AudioDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

    // Shared, so that the mixer outlives every thread that renders from it.
    std::shared_ptr<Mixer> mixer_;
};

class NullAudioDevice final : public AudioDevice {
public:
    static constexpr double kMaxAdvance = 60.0;

    explicit NullAudioDevice(std::shared_ptr<Mixer> mixer);

    /// Mixes `seconds` of audio. Fractions of a frame carry over, so sixty calls of 1/60 s
    /// mix exactly one second. A negative or non-finite duration mixes nothing, and more
    /// than kMaxAdvance at once is cut to it (a stalled run should not mix for minutes).
    void Advance(double seconds) override;
    bool IsHeadless() const override { return true; }
    std::string Describe() const override { return "null"; }

    /// While capturing, every mixed frame is kept (interleaved stereo).
    void SetCapture(bool capture) { capture_ = capture; }
    /// Returns the kept frames and starts a fresh capture.
    std::vector<float> TakeCaptured() { return std::exchange(captured_, {}); }
    uint64_t FramesMixed() const { return framesMixed_; }

private:
    double elapsed_ = 0.0; // seconds advanced in all
    uint64_t framesMixed_ = 0;
    bool capture_ = false;
    std::vector<float> captured_;
    std::vector<float> block_;
};

enum class AudioOutput {
    Auto, ///< the system's sound device, or the null device when there is none
    Null, ///< always the null device (headless runs)
};

/// Opens the output. With Auto, a device SDL cannot open (no sound card, no sound server)
/// gives the null device and one log line saying why.
std::unique_ptr<AudioDevice> OpenAudioDevice(std::shared_ptr<Mixer> mixer,
                                             AudioOutput output = AudioOutput::Auto);

} // namespace sm
