/*
 * Turns a JSON sound recipe into a checked Recipe and hands it to Synthesize. LoadRecipe reads the
 * file's text, SynthesizeRecipeFile parses it, and ParseRecipe walks the object from the top down,
 * with a RecipeObject around each JSON object to refuse unknown keys and fetch checked values.
 * Each reader passes its path down, so an error names the exact place in the document. The first
 * problem found throws an AudioError and ends the work, so no half-read recipe gets out. Lengths
 * are read before whatever they limit: the clip's before its layers, a layer's before its
 * envelope.
 */
#include "engine/audio/Recipe.h"

#include "engine/data/JsonDocument.h"
#include "engine/data/KeyCheck.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string_view>

namespace sm {
namespace {

using Json = nlohmann::json;

// A range a number must lie in and how to name it in a message.
struct Limits {
    // Both ends are inclusive.
    float lo;
    float hi;
    const char* what;
};

constexpr Limits kFrequency{1.0f, 20000.0f, "a frequency in Hz"};
constexpr Limits kCutoff{10.0f, 20000.0f, "a cutoff frequency in Hz"};
constexpr Limits kRate{0.01f, 100.0f, "a rate in Hz"};
constexpr Limits kLevel{0.0f, 1.0f, "a level"};
// Staying below 1000 also keeps the default layer seeds of neighbouring recipe seeds apart; see
// the end of ParseRecipe.
constexpr size_t kMaxLayers = 64;

// A stream prints six significant digits, so a float such as 0.1f, widened to a slightly larger
// double, still reads "0.1" in a message.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Brief(const Json& j) {
    return ShortForm(j);
}

// Builds a JSON Pointer, in which "~" and "/" inside a key must be escaped: the key "a/b" becomes
// "/a~1b". Going character by character means the "~" of an escape is not escaped again.
std::string Child(const std::string& path, std::string_view key) {
    std::string out = path + "/";
    for (char c : key)
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

std::string Child(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
    // The root's path is the empty string, which would be invisible in a message, so it is shown
    // as "/".
    throw AudioError(problem, path.empty() ? "/" : path);
}

[[noreturn]] void Expected(const std::string& path, const std::string& what, const Json* got) {
    Fail(path, "expected " + what + (got ? ", got " + Brief(*got) : std::string(" (missing)")));
}

std::string Describe(const Limits& l) {
    return std::string(l.what) + " from " + Number(l.lo) + " to " + Number(l.hi);
}

float CheckedNumber(const Json& j, const std::string& path, const Limits& limits) {
    if (!j.is_number())
        Expected(path, Describe(limits), &j);
    // Compared in float, the precision the value is kept in, so that a layer of "0.9"
    // seconds may hold an envelope point at 0.9.
    const auto v = static_cast<float>(j.get<double>());
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(v >= limits.lo && v <= limits.hi))
        Expected(path, Describe(limits), &j);
    return v;
}

// One JSON object of the recipe, with the keys it may hold.
class RecipeObject {
public:
    RecipeObject(const Json& json, std::string path, std::initializer_list<std::string_view> keys)
        : json_(json), path_(std::move(path)) {
        if (!json_.is_object())
            Expected(path_, "an object", &json_);
        // Unknown keys are refused before any value is read, so a misspelt optional key is
        // reported instead of quietly leaving its default in force.
        const AllowedKeys allowed(keys.begin(), keys.size());
        if (const std::string* key = FindUnknownKey(json_, allowed))
            Fail(Child(path_, *key), UnknownKeyProblem(*key, allowed));
    }

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view key) const { return Child(path_, key); }
    bool Has(std::string_view key) const { return json_.contains(key); }
    const Json& At(std::string_view key) const { return json_.at(key); }

    // An empty `fallback` makes the key required. The fallback itself is returned without a range
    // check, so a default may lie outside `limits`, as it does for "drive".
    float Num(std::string_view key, const Limits& limits, std::optional<float> fallback) const {
        if (!Has(key)) {
            if (!fallback)
                Expected(PathOf(key), Describe(limits), nullptr);
            return *fallback;
        }
        return CheckedNumber(At(key), PathOf(key), limits);
    }

    // Accepts a single number or a non-empty list, and either way the sweep ends up with at least
    // one point. An error in a list names the element, such as "/layers/0/tone/freq/2"; one in a
    // single number names the key.
    Sweep SweepOf(std::string_view key, const Limits& limits, bool exponential) const {
        const std::string path = PathOf(key);
        const std::string what = Describe(limits) + ", or a list of them";
        if (!Has(key))
            Expected(path, what, nullptr);
        const Json& j = At(key);
        Sweep sweep{{}, exponential};
        if (j.is_number()) {
            sweep.points.push_back(CheckedNumber(j, path, limits));
        } else if (j.is_array() && !j.empty()) {
            for (size_t i = 0; i < j.size(); ++i)
                sweep.points.push_back(CheckedNumber(j[i], Child(path, i), limits));
        } else {
            Expected(path, what, &j);
        }
        return sweep;
    }

    template <class E>
    E Choice(std::string_view key, std::initializer_list<std::pair<std::string_view, E>> names,
             std::optional<E> fallback) const {
        // Builds the list of choices for the message, such as: one of "lowpass", "highpass",
        // "bandpass". The opening words go in only while the string is still empty.
        std::string what;
        for (const auto& [name, value] : names)
            what += (what.empty() ? "one of \"" : ", \"") + std::string(name) + "\"";
        if (!Has(key)) {
            if (!fallback)
                Expected(PathOf(key), what, nullptr);
            return *fallback;
        }
        const Json& j = At(key);
        if (j.is_string())
            for (const auto& [name, value] : names)
                if (j.get<std::string>() == name)
                    return value;
        // Reached both when the value is not a string and when no name matches. Expected does not
        // return, so no return statement is needed after it.
        Expected(PathOf(key), what, &j);
    }

    uint64_t Seed(std::string_view key, uint64_t fallback) const {
        if (!Has(key))
            return fallback;
        const Json& j = At(key);
        // The JSON parser marks only integers written without a minus sign or fraction as
        // unsigned, so -1 and 5.0 are both refused. The value is read as a 64-bit integer and not
        // through a double, which keeps large seeds exact.
        if (!j.is_number_unsigned())
            Expected(PathOf(key), "a non-negative integer", &j);
        return j.get<uint64_t>();
    }

private:
    // Held by reference, so the JSON value must outlive this object.
    const Json& json_;
    std::string path_;
};

Filter ReadFilter(const Json& json, const std::string& path) {
    RecipeObject o(json, path, {"type", "cutoff", "q"});
    Filter f;
    f.type = o.Choice<FilterType>("type",
                                  {{"lowpass", FilterType::LowPass},
                                   {"highpass", FilterType::HighPass},
                                   {"bandpass", FilterType::BandPass}},
                                  std::nullopt);
    // The sweep is exponential, which needs points above 0; the lower bound of kCutoff sees to
    // that.
    f.cutoff = o.SweepOf("cutoff", kCutoff, true);
    f.q = o.Num("q", {0.1f, 30.0f, "a resonance (q)"}, 0.707f);
    return f;
}

// "filter" may be one object or a list of them, kept in the order written. An absent key and an
// empty list both give no filters. Only the list form adds an index to the error path.
std::vector<Filter> ReadFilters(const RecipeObject& layer) {
    std::vector<Filter> filters;
    if (!layer.Has("filter"))
        return filters;
    const Json& j = layer.At("filter");
    const std::string path = layer.PathOf("filter");
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            filters.push_back(ReadFilter(j[i], Child(path, i)));
    } else {
        filters.push_back(ReadFilter(j, path));
    }
    return filters;
}

// Reads explicit [seconds, level] pairs, with times bounded by the layer's duration. The caller
// must have checked that "points" exists.
Envelope ReadPoints(const RecipeObject& o, float duration) {
    const Json& j = o.At("points");
    const std::string path = o.PathOf("points");
    if (!j.is_array() || j.empty())
        Expected(path, "a list of [seconds, level] points", &j);
    Envelope env;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = Child(path, i);
        if (!j[i].is_array() || j[i].size() != 2)
            Expected(at, "a [seconds, level] pair", &j[i]);
        const float t = CheckedNumber(j[i][0], Child(at, 0), {0.0f, duration, "a time in seconds"});
        const float level = CheckedNumber(j[i][1], Child(at, 1), kLevel);
        // Equal times are allowed, so two points at 0.5 with levels 1 and 0.2 can describe a
        // sudden step.
        if (!env.points.empty() && t < env.points.back().first)
            Fail(Child(at, 0), "expected times that do not decrease, got " + Number(t) + " after " +
                                   Number(env.points.back().first));
        env.points.emplace_back(t, level);
    }
    return env;
}

Envelope ReadAdsr(const RecipeObject& o, float duration) {
    const Limits seconds{0.0f, duration, "a number of seconds"};
    // The default attack and release are capped at a quarter of the layer, so together they take
    // at most half of even the shortest one. A layer of 0.004 s gets 0.001 s for each.
    const float attack = o.Num("attack", seconds, std::min(0.002f, duration / 4));
    const float decay = o.Num("decay", seconds, 0.0f);
    const float sustain = o.Num("sustain", kLevel, 1.0f);
    const float release = o.Num("release", seconds, std::min(0.005f, duration / 4));
    const float total = attack + decay + release;
    // The small tolerance absorbs float rounding when the parts are meant to fill the layer
    // exactly. Defaults count towards the total as well.
    if (total > duration * 1.0001f)
        Fail(o.Path(), "expected attack + decay + release within the layer's " + Number(duration) +
                           " s, got " + Number(total) + " s");
    Envelope env;
    // With a duration of 1, attack 0.1, decay 0.2, sustain 0.5 and release 0.3 the points are (0,
    // 0), (0.1, 1), (0.3, 0.5), (0.7, 0.5) and (1, 0). The max keeps the end of the sustain from
    // falling before the end of the decay when the sum only just passes the check above.
    env.points = {{0.0f, 0.0f},
                  {attack, 1.0f},
                  {attack + decay, sustain},
                  {std::max(attack + decay, duration - release), sustain},
                  {duration, 0.0f}};
    return env;
}

Envelope ReadEnvelope(const RecipeObject& layer, float duration) {
    // Without an envelope the layer still gets the default short attack and release, read from an
    // empty object. That temporary lives until the whole return expression is done, which is long
    // enough for the reference RecipeObject keeps.
    if (!layer.Has("envelope"))
        return ReadAdsr(RecipeObject(Json::object(), layer.PathOf("envelope"), {}), duration);
    RecipeObject o(layer.At("envelope"), layer.PathOf("envelope"),
                   {"attack", "decay", "sustain", "release", "points", "curve"});
    // "curve" is left out of this test because it may go with either form.
    const bool adsr = o.Has("attack") || o.Has("decay") || o.Has("sustain") || o.Has("release");
    if (adsr && o.Has("points"))
        Fail(o.Path(), "expected either \"points\" or attack/decay/sustain/release, not both");
    Envelope env = o.Has("points") ? ReadPoints(o, duration) : ReadAdsr(o, duration);
    env.curve = o.Num("curve", {0.1f, 10.0f, "a curve exponent"}, 1.0f);
    return env;
}

// The two optional low-frequency modulations share one shape: {"rate", "depth"}.
std::pair<float, float> ReadModulation(const RecipeObject& parent, std::string_view key,
                                       float maxDepth) {
    // A missing modulation is {0, 0}. Once the object is there both keys are required, and the
    // rate must be at least 0.01, so a rate of 0 can only mean that the modulation is absent.
    if (!parent.Has(key))
        return {0.0f, 0.0f};
    RecipeObject o(parent.At(key), parent.PathOf(key), {"rate", "depth"});
    return {o.Num("rate", kRate, std::nullopt),
            o.Num("depth", {0.0f, maxDepth, "a depth"}, std::nullopt)};
}

ToneSource ReadTone(const RecipeObject& layer) {
    RecipeObject o(layer.At("tone"), layer.PathOf("tone"), {"wave", "freq", "vibrato"});
    ToneSource tone;
    tone.wave = o.Choice<Waveform>("wave",
                                   {{"sine", Waveform::Sine},
                                    {"square", Waveform::Square},
                                    {"saw", Waveform::Saw},
                                    {"triangle", Waveform::Triangle}},
                                   Waveform::Sine);
    tone.freq = o.SweepOf("freq", kFrequency, true);
    std::tie(tone.vibratoRate, tone.vibratoDepth) = ReadModulation(o, "vibrato", 0.5f);
    return tone;
}

ClickSource ReadClicks(const RecipeObject& layer) {
    RecipeObject o(layer.At("clicks"), layer.PathOf("clicks"), {"rate", "length"});
    ClickSource clicks;
    // Zero clicks per second is allowed here, so the sweep is not exponential: no constant ratio
    // leads to or from 0.
    clicks.rate = o.SweepOf("rate", {0.0f, 5000.0f, "a number of clicks per second"}, false);
    clicks.length = o.Num("length", {0.0002f, 0.5f, "a click length in seconds"}, 0.004f);
    return clicks;
}

// `clipLength` is the rendered length, crossfade included. `defaultSeed` applies only when the
// layer gives no seed of its own.
RecipeLayer ReadLayer(const Json& json, const std::string& path, float clipLength,
                      uint64_t defaultSeed) {
    RecipeObject o(json, path,
                   {"noise", "tone", "clicks", "start", "duration", "gain", "seed", "filter",
                    "drive", "envelope", "tremolo"});
    // Counting the keys catches both a layer with no source and one with several, and lets the
    // last branch below take "clicks" for granted.
    const int sources = int{o.Has("noise")} + int{o.Has("tone")} + int{o.Has("clicks")};
    if (sources != 1)
        Fail(path, "expected exactly one source: \"noise\", \"tone\" or \"clicks\"");

    RecipeLayer layer;
    if (o.Has("noise"))
        layer.source = NoiseSource{o.Choice<NoiseColor>(
            "noise", {{"white", NoiseColor::White}, {"brown", NoiseColor::Brown}}, std::nullopt)};
    else if (o.Has("tone"))
        layer.source = ReadTone(o);
    else
        layer.source = ReadClicks(o);

    constexpr float kShortest = 0.001f;
    // The latest start leaves room for the shortest layer. ParseRecipe demands at least 0.01 s for
    // the clip, so this range is not empty.
    layer.start = o.Num("start", {0.0f, clipLength - kShortest, "a start time in seconds"}, 0.0f);
    layer.duration =
        o.Num("duration", {kShortest, clipLength, "a number of seconds"}, clipLength - layer.start);
    // Each value can be in range while their sum is not: in a 1 s clip, a start of 0.5 with a
    // duration of 0.6 ends at 1.1 and is refused. The tolerance is for float rounding, as when 0.3
    // and 0.7 are meant to fill the clip.
    if (layer.start + layer.duration > clipLength * 1.0001f)
        Fail(o.PathOf("duration"), "expected the layer to end within the clip's " +
                                       Number(clipLength) + " s, but it ends at " +
                                       Number(layer.start + layer.duration) + " s");
    layer.gain = o.Num("gain", {0.0f, 16.0f, "a linear gain"}, 1.0f);
    layer.seed = o.Seed("seed", defaultSeed);
    layer.filters = ReadFilters(o);
    // The fallback of 0 stands for "no drive" and lies below the range on purpose of the check: a
    // recipe leaves the key out, since writing 0 is refused.
    layer.drive = o.Num("drive", {0.1f, 50.0f, "a drive amount"}, 0.0f);
    // Needs the final layer.duration, which bounds the envelope's times and places its end.
    layer.envelope = ReadEnvelope(o, layer.duration);
    std::tie(layer.tremoloRate, layer.tremoloDepth) = ReadModulation(o, "tremolo", 1.0f);
    return layer;
}

} // namespace

Recipe ParseRecipe(const Json& json, std::string fallbackName) {
    RecipeObject o(json, "", {"name", "duration", "seed", "peak", "loop_crossfade", "layers"});
    Recipe recipe;
    // The fallback holds unless the recipe names itself; a name that is present but empty is an
    // error and does not fall back.
    recipe.name = std::move(fallbackName);
    if (o.Has("name")) {
        const Json& name = o.At("name");
        if (!name.is_string() || name.get<std::string>().empty())
            Expected(o.PathOf("name"), "a non-empty string", &name);
        recipe.name = name.get<std::string>();
    }
    recipe.duration = o.Num("duration", {0.01f, 30.0f, "a number of seconds"}, std::nullopt);
    const uint64_t seed = o.Seed("seed", 1);
    recipe.peakDb = o.Num("peak", {-40.0f, -0.1f, "a peak level in dBFS"}, -1.0f);
    // Limited to half the clip, so the duration has to be read first.
    recipe.loopCrossfade =
        o.Num("loop_crossfade", {0.0f, recipe.duration / 2, "a number of seconds"}, 0.0f);

    const std::string layersPath = o.PathOf("layers");
    if (!o.Has("layers"))
        Expected(layersPath, "a non-empty list of layers", nullptr);
    const Json& layers = o.At("layers");
    if (!layers.is_array() || layers.empty() || layers.size() > kMaxLayers)
        Expected(layersPath, "a list of 1 to " + std::to_string(kMaxLayers) + " layers", &layers);
    // A looping clip is rendered longer by its crossfade, and its layers may fill that too.
    const float rendered = recipe.duration + recipe.loopCrossfade;
    // Gives each layer a default seed of its own, so that layers of the same noise do not repeat
    // each other. Recipe seed 1 yields 1001, 1002 and so on, and seed 2 starts at 2001. Changing
    // this formula, or the order of layers in a recipe, changes the seeds of layers that set none.
    for (size_t i = 0; i < layers.size(); ++i)
        recipe.layers.push_back(
            ReadLayer(layers[i], Child(layersPath, i), rendered, seed * 1000 + i + 1));
    return recipe;
}

AudioClip SynthesizeRecipe(const Json& json, std::string fallbackName) {
    return Synthesize(ParseRecipe(json, std::move(fallbackName)));
}

std::string ReadRecipeFile(const std::filesystem::path& file) {
    std::string text, problem;
    // On failure `problem` says what was expected. The file name goes into the message here
    // because this runs outside the try block of SynthesizeRecipeFile, which names the file for
    // later errors.
    if (!ReadDocumentFile(file, text, problem))
        throw AudioError(file.string() + ": cannot open (expected " + problem + ")");
    return text;
}

AudioClip SynthesizeRecipeFile(const std::string& text, const std::filesystem::path& file) {
    const std::string shown = file.string();
    try {
        Json json;
        try {
            json = ReadJson(text, shown);
        } catch (const LoadError& e) {
            // A parse error is turned into an AudioError inside the outer try, so the handler
            // below catches it too and adds the file name just as it does for a bad value.
            throw AudioError(e.Expected(), e.Path());
        }
        // The file's stem is the fallback name: "zap.json" gives a clip called "zap" unless the
        // recipe has a "name".
        return SynthesizeRecipe(json, file.stem().string());
    } catch (const AudioError& e) {
        throw AudioError(shown, e);
    }
}

AudioClip LoadRecipe(const std::filesystem::path& file) {
    return SynthesizeRecipeFile(ReadRecipeFile(file), file);
}

} // namespace sm
