#pragma once
// Sounds made from a few lines of JSON, so that the game ships without sound files.
//
// A recipe is a list of layers mixed into one mono clip, then peak-normalised:
//
//   {
//     "name": "explosion",          optional; else the file stem or the caller's name
//     "duration": 1.8,              seconds, 0.01 to 30
//     "seed": 7,                    optional, default 1; every random draw follows from it
//     "peak": -1,                   optional, dBFS of the loudest sample, -40 to -0.1
//     "loop_crossfade": 0.1,        optional, seconds: render that much longer and fold the
//                                   tail over the head, so the clip loops without a seam
//     "layers": [
//       { "noise": "white" | "brown"                  exactly one source per layer:
//         "tone": {"wave": "sine" | "square" | "saw" | "triangle", "freq": SWEEP,
//                  "vibrato": {"rate": Hz, "depth": 0..0.5}}
//         "clicks": {"rate": SWEEP clicks/s, "length": s}      random decaying crackles
//
//         "start": 0,               optional offset in seconds
//         "duration": 0.5,          optional, default the rest of the clip
//         "gain": 0.8,              optional linear gain, default 1
//         "seed": 3,                optional; default derived from the recipe seed and index
//         "filter": {"type": "lowpass" | "highpass" | "bandpass", "cutoff": SWEEP, "q": 0.707}
//                   or a list of such filters, applied in order
//         "drive": 4,               optional tanh saturation, 0.1 to 50
//         "envelope": {"attack": s, "decay": s, "sustain": 0..1, "release": s, "curve": 1}
//                   or {"points": [[t, level], ...], "curve": 1}, t in seconds from the
//                   layer's start; curve > 1 makes every segment fast at first, then slow
//         "tremolo": {"rate": Hz, "depth": 0..1} }
//     ]
//   }
//
// SWEEP is a number, or a list of numbers spread evenly over the layer; frequencies (tone
// "freq", filter "cutoff") move between them in equal ratios, click rates linearly.
// Unknown keys are errors, so a misspelt key is caught rather than silently ignored.

#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sm {

/// A value held constant or moved through evenly spaced breakpoints over a layer.
struct Sweep {
    std::vector<float> points; // at least one
    bool exponential = false;

    /// The value at `u`, the fraction of the layer elapsed (0 to 1).
    float At(float u) const;
};

enum class NoiseColor { White, Brown };
enum class Waveform { Sine, Square, Saw, Triangle };
enum class FilterType { LowPass, HighPass, BandPass };

struct NoiseSource {
    NoiseColor color = NoiseColor::White;
};
struct ToneSource {
    Waveform wave = Waveform::Sine;
    Sweep freq;
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;
};
struct ClickSource {
    Sweep rate;
    float length = 0.004f;
};

struct Filter {
    FilterType type = FilterType::LowPass;
    Sweep cutoff;
    float q = 0.707f;
};

/// Breakpoints (seconds from the layer's start, level) joined by shaped segments.
struct Envelope {
    std::vector<std::pair<float, float>> points;
    float curve = 1.0f;

    float At(float seconds) const;
};

struct RecipeLayer {
    std::variant<NoiseSource, ToneSource, ClickSource> source;
    float start = 0.0f;
    float duration = 0.0f;
    float gain = 1.0f;
    uint64_t seed = 0;
    std::vector<Filter> filters;
    float drive = 0.0f; // 0: no saturation
    Envelope envelope;
    float tremoloRate = 0.0f;
    float tremoloDepth = 0.0f;
};

struct Recipe {
    std::string name;
    float duration = 0.0f;
    float peakDb = -1.0f;
    float loopCrossfade = 0.0f;
    std::vector<RecipeLayer> layers;
};

/// Checks a recipe and resolves its defaults. Throws AudioError whose Path() is the JSON
/// path of the first fault and whose message says what was expected there.
Recipe ParseRecipe(const nlohmann::json& json, std::string fallbackName);

/// Renders a checked recipe. The same recipe always gives the same samples. Throws
/// AudioError when the layers add up to silence.
AudioClip Synthesize(const Recipe& recipe);

/// ParseRecipe then Synthesize.
AudioClip SynthesizeRecipe(const nlohmann::json& json, std::string fallbackName);

/// A recipe file's text. Throws AudioError naming the file.
std::string ReadRecipeFile(const std::filesystem::path& file);
/// Checks and renders the text of a recipe file (named after the file's stem unless it has a
/// "name"). Errors name the file.
AudioClip SynthesizeRecipeFile(const std::string& text, const std::filesystem::path& file);
/// ReadRecipeFile then SynthesizeRecipeFile.
AudioClip LoadRecipe(const std::filesystem::path& file);

} // namespace sm
