#include "engine/audio/Loudness.h"

#include "engine/audio/AudioClip.h"

#include <array>
#include <cmath>
#include <vector>

namespace sm {
namespace {

/// One second-order section in direct form I, run over one channel.
struct Biquad {
    std::array<double, 3> b;
    std::array<double, 3> a; // a[0] is 1
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double operator()(double x) {
        const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting filter's two stages at 48 kHz, as the recommendation gives them.
constexpr std::array<double, 3> kShelfB = {1.53512485958697, -2.69169618940638, 1.19839281085285};
constexpr std::array<double, 3> kShelfA = {1.0, -1.69065929318241, 0.73248077421585};
constexpr std::array<double, 3> kHighPassB = {1.0, -2.0, 1.0};
constexpr std::array<double, 3> kHighPassA = {1.0, -1.99004745483398, 0.99007225036621};

constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

double Loudness(double power) {
    return -0.691 + 10.0 * std::log10(power);
}

/// Mean K-weighted power (left plus right) of each 400 ms block, a block every 100 ms.
std::vector<double> BlockPowers(std::span<const float> stereo) {
    static_assert(kMixRate == 48000, "the filter coefficients are those for 48 kHz");
    constexpr size_t kStep = kMixRate / 10, kBlock = 4 * kStep;
    const size_t frames = stereo.size() / 2;
    std::vector<double> stepPower; // summed over each 100 ms step
    std::array<Biquad, 2> shelf{Biquad{kShelfB, kShelfA}, Biquad{kShelfB, kShelfA}};
    std::array<Biquad, 2> highPass{Biquad{kHighPassB, kHighPassA}, Biquad{kHighPassB, kHighPassA}};
    for (size_t f = 0; f < frames; ++f) {
        if (f % kStep == 0)
            stepPower.push_back(0.0);
        for (size_t c = 0; c < 2; ++c) {
            const double z = highPass[c](shelf[c](stereo[2 * f + c]));
            stepPower.back() += z * z;
        }
    }
    if (frames % kStep != 0)
        stepPower.pop_back(); // a step cut short by the end is in no whole block
    std::vector<double> blocks;
    for (size_t s = 0; s + 4 <= stepPower.size(); ++s)
        blocks.push_back((stepPower[s] + stepPower[s + 1] + stepPower[s + 2] + stepPower[s + 3]) /
                         static_cast<double>(kBlock));
    return blocks;
}

/// Mean of the blocks louder than `gate` (LUFS), with how many there were.
std::pair<double, size_t> MeanAbove(const std::vector<double>& blocks, double gate) {
    double sum = 0;
    size_t n = 0;
    for (double p : blocks)
        if (p > 0 && Loudness(p) > gate) {
            sum += p;
            ++n;
        }
    return {n ? sum / static_cast<double>(n) : 0.0, n};
}

} // namespace

std::optional<double> IntegratedLoudness(std::span<const float> stereo) {
    const std::vector<double> blocks = BlockPowers(stereo);
    const auto [loud, n] = MeanAbove(blocks, kAbsoluteGate);
    if (n == 0)
        return std::nullopt;
    const auto [gated, m] = MeanAbove(blocks, Loudness(loud) + kRelativeGate);
    return Loudness(m ? gated : loud);
}

} // namespace sm
