// Loudness as broadcasters measure it: the reference tones read what the recommendation says
// they read, and the gates leave silence and quiet passages out of a loud mix's figure.

#include "engine/audio/Loudness.h"
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace sm {
namespace {

/// `seconds` of a sine at `freq` and `amplitude` in the left channel, and `right` times it
/// in the right, appended to `stereo`.
void AddTone(std::vector<float>& stereo, double seconds, double freq, float amplitude,
             float right) {
    const auto frames = static_cast<size_t>(seconds * kMixRate);
    for (size_t i = 0; i < frames; ++i) {
        const auto x = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / kMixRate));
        stereo.push_back(x);
        stereo.push_back(right * x);
    }
}

TEST(Loudness, ReferenceTonesReadWhatTheyShould) {
    struct Case {
        const char* label;
        float amplitude, right;
        double lufs;
    };
    const Case cases[] = {
        {"full-scale 1 kHz in one channel", 1.0f, 0.0f, -3.01},
        {"the same in both channels", 1.0f, 1.0f, 0.0},
        {"20 dB down in both", 0.1f, 1.0f, -20.0},
    };
    for (const Case& c : cases) {
        std::vector<float> stereo;
        AddTone(stereo, 5, 1000, c.amplitude, c.right);
        const std::optional<double> lufs = IntegratedLoudness(stereo);
        ASSERT_TRUE(lufs) << c.label;
        EXPECT_NEAR(*lufs, c.lufs, 0.05) << c.label;
    }
}

TEST(Loudness, SilenceAndQuietStretchesAreGatedOut) {
    EXPECT_FALSE(IntegratedLoudness(std::vector<float>(2 * kMixRate * 3, 0.0f))) << "silence";
    EXPECT_FALSE(IntegratedLoudness(std::vector<float>(2 * kMixRate / 10, 0.5f)))
        << "shorter than one block";

    // Three seconds of a tone at -20 LUFS with ten of silence and ten 40 dB quieter around it:
    // the gates leave the tone's 27 whole blocks and the 6 that overlap its ends (3/4, 1/2
    // and 1/4 of the tone at either end), nothing of the quiet ten seconds.
    std::vector<float> stereo(2 * kMixRate * 10, 0.0f);
    AddTone(stereo, 3, 1000, 0.1f, 1.0f);
    AddTone(stereo, 10, 1000, 0.001f, 1.0f);
    const std::optional<double> lufs = IntegratedLoudness(stereo);
    ASSERT_TRUE(lufs);
    EXPECT_NEAR(*lufs, -20.0 + 10 * std::log10(30.0 / 33.0), 0.05);
}

} // namespace
} // namespace sm
