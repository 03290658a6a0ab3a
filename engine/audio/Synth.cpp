// Rendering of checked recipes. Everything runs in double precision with one seeded
// generator per layer, so a recipe gives the same samples on every run.

#include "engine/audio/Recipe.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sm {
namespace {

constexpr double kRate = kMixRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

size_t ToFrames(double seconds) {
    return static_cast<size_t>(std::llround(seconds * kRate));
}

// Smooths the jump of a saw or square edge over one sample, which keeps high notes from
// folding back as audible aliasing.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wave(Waveform wave, double phase, double step) {
    switch (wave) {
    case Waveform::Sine:
        return std::sin(kTwoPi * phase);
    case Waveform::Square:
        return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, step) -
               PolyBlep(std::fmod(phase + 0.5, 1.0), step);
    case Waveform::Saw:
        return 2.0 * phase - 1.0 - PolyBlep(phase, step);
    case Waveform::Triangle:
        return 1.0 - 4.0 * std::abs(std::fmod(phase + 0.25, 1.0) - 0.5);
    }
    return 0.0;
}

// Per-sample generators; `u` is the fraction of the layer elapsed, `t` its seconds.
struct SourceRenderer {
    SourceRenderer(Random& r, size_t n) : rng(r), frames(n), out(n) {}

    Random& rng;
    size_t frames;
    std::vector<double> out;

    double U(size_t i) const { return static_cast<double>(i) / static_cast<double>(frames); }

    void operator()(const NoiseSource& noise) {
        double brown = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            const double white = rng.Range(-1.0f, 1.0f);
            if (noise.color == NoiseColor::White) {
                out[i] = white;
                continue;
            }
            // Leaky integration: a -6 dB/octave rumble that cannot drift away from zero.
            brown = (brown + 0.02 * white) / 1.02;
            out[i] = brown * 3.5;
        }
    }

    void operator()(const ToneSource& tone) {
        double phase = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double vibrato =
                tone.vibratoDepth == 0.0f
                    ? 1.0
                    : 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t);
            const double step =
                std::min(0.5, tone.freq.At(static_cast<float>(U(i))) * vibrato / kRate);
            out[i] = Wave(tone.wave, phase, step);
            phase += step;
            phase -= std::floor(phase);
        }
    }

    void operator()(const ClickSource& clicks) {
        // Each click is a burst of noise that falls by 40 dB over the click's length.
        const double fall = std::exp(std::log(0.01) / (clicks.length * kRate));
        double level = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            const double chance = clicks.rate.At(static_cast<float>(U(i))) / kRate;
            if (rng.Value() < chance)
                level = rng.Range(0.3f, 1.0f);
            out[i] = level * rng.Range(-1.0f, 1.0f);
            level *= fall;
        }
    }
};

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps, and
// gives low-, high- and band-pass from one structure.
void ApplyFilter(const Filter& filter, std::vector<double>& x) {
    const double k = 1.0 / filter.q;
    double ic1 = 0.0, ic2 = 0.0;
    // The coefficients follow the cutoff, worked out again only when it moves: most filters
    // hold one cutoff, and its tangent per sample was a large part of a scene's first load.
    double cutoff = -1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(x.size());
        const double now = std::min<double>(filter.cutoff.At(static_cast<float>(u)), 0.45 * kRate);
        if (now != cutoff) {
            cutoff = now;
            const double g = std::tan(std::numbers::pi * cutoff / kRate);
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const double v0 = x[i];
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (filter.type) {
        case FilterType::LowPass:
            x[i] = v2;
            break;
        case FilterType::HighPass:
            x[i] = v0 - k * v1 - v2;
            break;
        case FilterType::BandPass:
            x[i] = k * v1; // unity gain at the centre frequency
            break;
        }
    }
}

std::vector<double> RenderLayer(const RecipeLayer& layer) {
    Random rng(layer.seed);
    SourceRenderer source(rng, ToFrames(layer.duration));
    std::visit(source, layer.source);
    std::vector<double>& x = source.out;
    for (const Filter& filter : layer.filters)
        ApplyFilter(filter, x);
    const double driveNorm = layer.drive > 0.0f ? 1.0 / std::tanh(layer.drive) : 1.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (layer.drive > 0.0f)
            x[i] = std::tanh(layer.drive * x[i]) * driveNorm;
        const double tremolo =
            layer.tremoloDepth == 0.0f
                ? 1.0
                : 1.0 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer.tremoloRate * t));
        x[i] *= layer.gain * layer.envelope.At(static_cast<float>(t)) * tremolo;
    }
    return x;
}

// Crossfades the rendered tail (the `fade` frames past `length`) into the head, so that the
// last frame of the clip runs on into its first.
void FoldLoop(std::vector<double>& mix, size_t length, size_t fade) {
    for (size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / static_cast<double>(fade);
        mix[i] = mix[i] * w + mix[length + i] * (1.0 - w);
    }
    mix.resize(length);
}

} // namespace

float Sweep::At(float u) const {
    if (points.size() == 1)
        return points.front();
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(points.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), points.size() - 2);
    const float f = x - static_cast<float>(i);
    const float a = points[i], b = points[i + 1];
    return exponential ? a * std::pow(b / a, f) : a + (b - a) * f;
}

float Envelope::At(float seconds) const {
    auto next = std::upper_bound(points.begin(), points.end(), seconds,
                                 [](float t, const auto& p) { return t < p.first; });
    if (next == points.begin())
        return points.front().second;
    if (next == points.end())
        return points.back().second;
    const auto prev = next - 1;
    const float u = (seconds - prev->first) / (next->first - prev->first);
    const float shaped = curve == 1.0f ? u : 1.0f - std::pow(1.0f - u, curve);
    return prev->second + (next->second - prev->second) * shaped;
}

AudioClip Synthesize(const Recipe& recipe) {
    const size_t length = ToFrames(recipe.duration);
    const size_t fade = ToFrames(recipe.loopCrossfade);
    std::vector<double> mix(length + fade);
    for (const RecipeLayer& layer : recipe.layers) {
        const std::vector<double> x = RenderLayer(layer);
        const size_t start = std::min(ToFrames(layer.start), mix.size());
        const size_t n = std::min(x.size(), mix.size() - start);
        for (size_t i = 0; i < n; ++i)
            mix[start + i] += x[i];
    }
    if (fade > 0)
        FoldLoop(mix, length, fade);

    double peak = 0.0;
    for (double s : mix)
        peak = std::max(peak, std::abs(s));
    if (peak < 1e-9)
        throw AudioError("expected at least one audible layer; together they are silent",
                         "/layers");
    const double scale = std::pow(10.0, recipe.peakDb / 20.0) / peak;
    std::vector<float> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [scale](double s) { return static_cast<float>(s * scale); });
    return AudioClip(recipe.name, 1, std::move(samples));
}

} // namespace sm
