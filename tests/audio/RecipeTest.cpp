/*
 * Checks the synthesis of sound clips from JSON recipes, both from parsed text and from files on
 * disk. The recipes shipped with the game run through one parameterised test per file, while small
 * inline recipes isolate single features. Clips are judged by plain measures of their samples:
 * upward zero crossings for pitch and colour, RMS over a window for level, and the jump where a
 * loop wraps. Many level checks compare two windows of one clip, because the finished clip is
 * scaled to its peak and only ratios survive that. The later tests feed in bad recipes and check
 * the path and the wording of the AudioError.
 */
#include "engine/audio/Recipe.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace sm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Text that is not JSON makes the parser throw its own exception type, not AudioError, so a typo
// in a test's recipe shows up as an unexpected exception.
AudioClip Synth(const std::string& recipe) {
    return SynthesizeRecipe(json::parse(recipe), "test");
}

/// A one-second recipe of one layer.
AudioClip SynthLayer(const std::string& layer) {
    // The layer text is pasted in as it stands, so it must be one complete JSON object. With a
    // length of 1 s, times in the tests below read directly as fractions of the clip.
    return Synth(R"({"duration": 1, "layers": [)" + layer + "]}");
}

// Views the samples between two times in seconds. A frame index is used as a sample index, which
// holds for mono clips only. Just the end is clamped to the clip, so `from` must lie inside it and
// not after `to`. The span owns nothing: the clip has to outlive it.
std::span<const float> Window(const AudioClip& clip, double from, double to) {
    const auto a = static_cast<size_t>(from * kMixRate);
    const auto b = std::min(clip.Frames(), static_cast<size_t>(to * kMixRate));
    return clip.Samples().subspan(a, b - a);
}

// Divides by the width asked for, not by the frames found, so the window must fit in the clip.
// Short windows are coarse: over 0.05 s one crossing more or less moves the result by 20 a second,
// over 0.1 s by 10. The tolerances of the sweep tests have to leave room for that.
double CrossingsPerSecond(const AudioClip& clip, double from, double to) {
    return static_cast<double>(test::UpwardCrossings(Window(clip, from, to))) / (to - from);
}

// Directory iteration has no defined order, so the list is sorted to keep the order of the
// generated tests the same from run to run. It is also called while tests are being registered,
// before any of them runs.
std::vector<fs::path> ShippedRecipes() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(SMITHEREENS_RECIPE_DIR))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The jump from a clip's last sample to its first, and the largest step between neighbours.
std::pair<float, float> SeamAndStep(const AudioClip& clip) {
    // Needs at least one sample, because front() and back() are undefined on an empty span.
    const auto s = clip.Samples();
    float step = 0.0f;
    for (size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    return std::pair{std::abs(s.front() - s.back()), step};
}

TEST(ShippedRecipes, CoverEverySoundTheGameNeeds) {
    std::set<std::string> names;
    for (const fs::path& file : ShippedRecipes())
        names.insert(file.stem().string());
    // These names are a minimum: further recipes may be present without failing. A stem missing
    // here means the recipe file was removed or renamed.
    for (const char* needed : {"explosion", "building_break_1", "thunder", "beam_hum",
                               "monster_step", "water_splash", "particle_beam", "gravity_beam"})
        EXPECT_TRUE(names.count(needed)) << needed;
}

// The parameter is the path of one recipe, so a broken recipe fails under its own name and leaves
// the others' results visible.
class ShippedRecipe : public ::testing::TestWithParam<fs::path> {};

TEST_P(ShippedRecipe, IsAudibleDeterministicAndPeaksBelowFullScale) {
    const fs::path& file = GetParam();
    const AudioClip clip = LoadRecipe(file);
    EXPECT_EQ(clip.Name(), file.stem().string());
    EXPECT_EQ(clip.Channels(), 1);

    std::ifstream in(file);
    const json recipe = json::parse(in);
    // A clip holds whole frames, so its length can differ from the recipe's duration by up to one
    // frame.
    EXPECT_NEAR(clip.Length(), recipe.at("duration").get<double>(), 1.0 / kMixRate);

    // Turns decibels into a linear peak, with -1 dB when the recipe gives none: 10^(-1/20) =
    // 0.891. That passes the 0.9 limit below by a little; a recipe asking for more than about -0.9
    // dB would fail it.
    const float ceiling = std::pow(10.0f, recipe.value("peak", -1.0f) / 20.0f);
    EXPECT_NEAR(clip.Peak(), ceiling, 1e-5f);
    EXPECT_LT(clip.Peak(), 0.9f) << "must leave room below the mixer's limiter";
    EXPECT_GT(test::Rms(clip.Samples()), 0.02) << "barely audible";

    // Compared sample for sample with no tolerance, so random state carried over from the first
    // synthesis, or a seed that varies, would show.
    const AudioClip again = LoadRecipe(file);
    EXPECT_TRUE(std::equal(clip.Samples().begin(), clip.Samples().end(), again.Samples().begin(),
                           again.Samples().end()))
        << "two syntheses of one recipe differ";

    // When a loop wraps, its last and first samples become neighbours. The seam is therefore held
    // to the size of steps the sound already makes, with half as much again as slack, and not to a
    // fixed number.
    if (recipe.contains("loop_crossfade")) {
        const auto [seam, step] = SeamAndStep(clip);
        EXPECT_LE(seam, 1.5f * step) << "a loop that clicks where it starts again";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// the file stems of shipped recipes must keep to that.
INSTANTIATE_TEST_SUITE_P(Files, ShippedRecipe, ::testing::ValuesIn(ShippedRecipes()),
                         [](const auto& info) { return info.param.stem().string(); });

// Upward zero crossings per second track the dominant frequency: they tell a tone's pitch,
// a noise's colour and where a filter cuts, without a spectrum analyser. (Gentle slopes,
// such as brown noise's or a band-pass's skirts, pull the rate above the centre.)
struct Brightness {
    // Becomes the name of the generated test, so it must be unique and alphanumeric.
    const char* label;
    // JSON of one layer, as SynthLayer takes it.
    const char* layer;
    // Inclusive bounds in upward crossings per second.
    double minRate;
    double maxRate;
};

class RecipeBrightness : public ::testing::TestWithParam<Brightness> {};

TEST_P(RecipeBrightness, CrossingRateShowsTheSourceAndFilter) {
    // The window covers the whole one-second clip, so the rate is simply the count of crossings. A
    // tone may gain or lose one at the ends, which the 998 to 1002 range of the wave rows allows
    // for.
    const AudioClip clip = SynthLayer(GetParam().layer);
    const double rate = CrossingsPerSecond(clip, 0.0, 1.0);
    EXPECT_GE(rate, GetParam().minRate);
    EXPECT_LE(rate, GetParam().maxRate);
}

// Neighbouring samples of white noise are independent, so about one pair in four goes from
// negative to positive: 12000 a second at a mix rate of 48000. An upward crossing takes at least
// two samples, which makes 24000 the most a high-pass can reach. The four wave shapes share one
// range because shape does not change how often a tone crosses zero. The filter chain must apply
// both its filters: either one alone would leave the rate free to drift past a bound.
INSTANTIATE_TEST_SUITE_P(
    Layers, RecipeBrightness,
    ::testing::Values(
        Brightness{"WhiteNoise", R"({"noise": "white"})", 11000, 13000},
        Brightness{"BrownNoise", R"({"noise": "brown"})", 200, 3000},
        Brightness{"Sine", R"({"tone": {"wave": "sine", "freq": 1000}})", 998, 1002},
        Brightness{"Square", R"({"tone": {"wave": "square", "freq": 1000}})", 998, 1002},
        Brightness{"Saw", R"({"tone": {"wave": "saw", "freq": 1000}})", 998, 1002},
        Brightness{"Triangle", R"({"tone": {"wave": "triangle", "freq": 1000}})", 998, 1002},
        Brightness{"LowPass", R"({"noise": "white", "filter": {"type": "lowpass", "cutoff": 300}})",
                   150, 600},
        Brightness{"HighPass",
                   R"({"noise": "white", "filter": {"type": "highpass", "cutoff": 8000}})", 9000,
                   24000},
        Brightness{"BandPass",
                   R"({"noise": "white", "filter": {"type": "bandpass", "cutoff": 2000, "q": 5}})",
                   1700, 2800},
        Brightness{"FilterChain", R"({"noise": "white", "filter": [
                       {"type": "highpass", "cutoff": 1000}, {"type": "lowpass", "cutoff": 1500}]})",
                   900, 2100}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RecipeSweeps, FrequenciesMoveInEqualRatiosAndCutoffsFollow) {
    // 200 Hz to 2000 Hz in equal ratios passes 632 Hz half-way (a straight line would be at
    // 1100 Hz there).
    const AudioClip tone = SynthLayer(R"({"tone": {"freq": [200, 2000]}})");
    // The frequency follows 200 * 10^t, and each expected value is roughly its mean over the
    // window: 200 * 10^0.025 = 212 in the first 0.05 s, and 200 * 10^0.975, about 1889, in the
    // last.
    EXPECT_NEAR(CrossingsPerSecond(tone, 0.0, 0.05), 212, 25);
    EXPECT_NEAR(CrossingsPerSecond(tone, 0.45, 0.55), 632, 25);
    EXPECT_NEAR(CrossingsPerSecond(tone, 0.95, 1.0), 1889, 60);

    // Breakpoints spread evenly: up to 2000 Hz at the middle, back down by the end.
    const AudioClip upDown = SynthLayer(R"({"tone": {"freq": [200, 2000, 200]}})");
    // Each leg now takes 0.5 s, so the window reaches a tenth of a leg to either side of the top.
    // The frequency there lies between 1589 and 2000 Hz and averages 1787, well below the top
    // itself.
    EXPECT_NEAR(CrossingsPerSecond(upDown, 0.45, 0.55), 1787, 60);
    // The last tenth of the second leg falls from 252 to 200 Hz.
    EXPECT_NEAR(CrossingsPerSecond(upDown, 0.95, 1.0), 212, 25);

    // The crossing rate of filtered noise follows the cutoff only loosely, so the test asks for a
    // fourfold drop between the ends and not for exact rates. The cutoff itself drops by a factor
    // of 40.
    const AudioClip falling =
        SynthLayer(R"({"noise": "white", "filter": {"type": "lowpass", "cutoff": [8000, 200]}})");
    EXPECT_GT(CrossingsPerSecond(falling, 0.0, 0.1), 4 * CrossingsPerSecond(falling, 0.9, 1.0));
}

TEST(RecipeShaping, EnvelopesTremoloAndDriveShapeTheLevel) {
    // RMS over 40 ms centred on a time, long enough to average out noise and short against the
    // envelopes tested. The time must be at least 0.02 s from either end of the clip, or the
    // window would leave it.
    auto level = [](const AudioClip& clip, double at) {
        return test::Rms(Window(clip, at - 0.02, at + 0.02));
    };
    const AudioClip ramp =
        SynthLayer(R"({"noise": "white", "envelope": {"points": [[0, 0], [0.5, 1], [1, 0]]}})");
    // Half-way up the ramp the envelope is 0.5 and at 0.5 s it is 1. Dividing the two cancels the
    // noise's own level and the scaling to the peak.
    EXPECT_NEAR(level(ramp, 0.25) / level(ramp, 0.5), 0.5, 0.08);
    EXPECT_NEAR(level(ramp, 0.75) / level(ramp, 0.5), 0.5, 0.08);

    // A curve of 3 makes the fall fast then slow: (1 - 0.5)^3 of the way down at half-time.
    const AudioClip curved =
        SynthLayer(R"({"noise": "white", "envelope": {"points": [[0, 1], [1, 0]], "curve": 3}})");
    // The reference is taken at 0.05 s to leave room for the window, where the curve has already
    // fallen to (1 - 0.05)^3 = 0.857. The expected ratio is about 0.146.
    EXPECT_NEAR(level(curved, 0.5) / level(curved, 0.05), 0.125 / 0.857, 0.04);

    // The attack ends at 0.1 s, the decay reaches 0.5 at 0.3 s, and the sustain holds until the
    // release starts at 0.7 s.
    const AudioClip adsr = SynthLayer(R"({"noise": "white", "envelope":
        {"attack": 0.1, "decay": 0.2, "sustain": 0.5, "release": 0.3}})");
    EXPECT_NEAR(level(adsr, 0.5) / level(adsr, 0.1), 0.5, 0.08);
    // A straight release from 0.5 over 0.3 s has 0.0033 left 2 ms before the end, under 1% of the
    // sustain level. A clip cut off without its release would fail here.
    EXPECT_LT(test::Rms(Window(adsr, 0.998, 1.0)), 0.01 * level(adsr, 0.5));

    // Tremolo of depth 1 at 2 Hz starts at full level, is silent at 0.25 s and 0.75 s.
    const AudioClip tremolo =
        SynthLayer(R"({"tone": {"freq": 1000}, "tremolo": {"rate": 2, "depth": 1}})");
    // One tremolo cycle lasts 0.5 s, so 0.5 s is back at full level and serves as the reference
    // for both dips.
    EXPECT_LT(level(tremolo, 0.25), 0.1 * level(tremolo, 0.5));
    EXPECT_LT(level(tremolo, 0.75), 0.1 * level(tremolo, 0.5));

    // Heavy drive squares a sine off: its RMS approaches its peak.
    const AudioClip driven = SynthLayer(R"({"tone": {"freq": 200}, "drive": 20})");
    // RMS over peak is 0.707 for a pure sine and 1 for a square wave, so 0.9 can only be passed
    // with strong clipping. The ends are left out so that a fade there does not lower the RMS.
    EXPECT_GT(test::Rms(Window(driven, 0.1, 0.9)) / driven.Peak(), 0.9);
}

TEST(RecipeLayers, StartOffsetsGainsPeakAndSeedsCompose) {
    const AudioClip late = Synth(R"({"duration": 1, "peak": -6, "layers": [
        {"noise": "white", "start": 0.3, "duration": 0.2}]})");
    // The clip takes its length from the recipe, not from the layer, which ends at 0.5 s.
    EXPECT_EQ(late.Frames(), static_cast<size_t>(kMixRate));
    // Exact zero is expected outside the layer: nothing may leak in before its start or ring on
    // after its end. The window for the audible part stays 10 ms inside both edges.
    EXPECT_EQ(test::Rms(Window(late, 0.0, 0.3)), 0.0);
    EXPECT_GT(test::Rms(Window(late, 0.31, 0.49)), 0.05);
    EXPECT_EQ(test::Rms(Window(late, 0.5, 1.0)), 0.0);
    EXPECT_NEAR(late.Peak(), std::pow(10.0f, -6.0f / 20.0f), 1e-5f);

    // The gains of layers set their balance before the whole is normalised.
    const AudioClip balance = Synth(R"({"duration": 1, "layers": [
        {"tone": {"freq": 500}, "duration": 0.5, "gain": 1, "envelope": {"attack": 0, "release": 0}},
        {"tone": {"freq": 500}, "start": 0.5, "gain": 0.25, "envelope": {"attack": 0, "release": 0}}]})");
    // Normalising multiplies both halves by the same factor, so the ratio of the gains, 0.25 to 1,
    // has to come through unchanged. The second layer gives no duration and runs to the end of the
    // clip.
    EXPECT_NEAR(test::Rms(Window(balance, 0.6, 0.9)) / test::Rms(Window(balance, 0.1, 0.4)), 0.25,
                0.01);

    // The tail of a recipe, starting with a comma so that it can follow an opening brace and a
    // seed. The two clips then differ in nothing but the seed.
    const std::string noise = R"(, "duration": 0.2, "layers": [{"noise": "white"}]})";
    const AudioClip a = Synth(R"({"seed": 1)" + noise);
    const AudioClip b = Synth(R"({"seed": 2)" + noise);
    // This form of std::equal reads as many samples from `b` as `a` has, which is fine because
    // both last 0.2 s.
    EXPECT_FALSE(std::equal(a.Samples().begin(), a.Samples().end(), b.Samples().begin()));

    // Clicks are sparse crackles: mostly quiet, with about `rate` bursts a second.
    const AudioClip clicks = SynthLayer(R"({"clicks": {"rate": 20, "length": 0.003}})");
    const auto s = clicks.Samples();
    const auto quiet =
        std::count_if(s.begin(), s.end(), [](float x) { return std::abs(x) < 0.01f; });
    // Twenty clicks of 3 ms fill about 6% of the second, and even the 35 allowed below fill about
    // 10%, so 80% near-silence leaves a margin.
    EXPECT_GT(quiet, static_cast<long>(s.size() * 8 / 10));
    int bursts = 0;
    size_t lastLoud = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < 0.05f)
            continue;
        // Adds one when a loud sample starts a new burst: the first one found, or one more than 4
        // ms (192 samples at 48000) after the last. The gap exceeds a click's 3 ms, so the swings
        // inside a click count once. Clicks that overlap or nearly touch merge into one burst, one
        // reason for the wide bounds below.
        bursts += bursts == 0 || i - lastLoud > kMixRate / 250;
        lastLoud = i;
    }
    EXPECT_GE(bursts, 8);
    EXPECT_LE(bursts, 35);
}

TEST(RecipeLoop, CrossfadeJoinsTheEndToTheStart) {
    // A triangle that stops at its crest: without the fold the loop jumps from +1 to 0.
    const std::string recipe = R"({"duration": 0.493243, "layers": [{"tone":
        {"wave": "triangle", "freq": 37}, "envelope": {"attack": 0, "release": 0}}])";
    // 0.493243 s at 37 Hz is 18.25 cycles, hence the stop at a crest. The triangle climbs 4 * 37 /
    // 48000 = 0.0031 of its peak per sample, so a jump of the full peak is over 300 steps. The
    // zero attack and release matter: a fade would bring the end down to 0 and hide the seam.
    const auto [openSeam, openStep] = SeamAndStep(Synth(recipe + "}"));
    EXPECT_GT(openSeam, 100 * openStep) << "the check below would not notice a seam";

    const AudioClip looped = Synth(recipe + R"(, "loop_crossfade": 0.1})");
    // Folding the end into the start must not shorten the clip: it still lasts as long as the
    // recipe says.
    EXPECT_NEAR(looped.Length(), 0.493243, 1.0 / kMixRate);
    const auto [seam, step] = SeamAndStep(looped);
    EXPECT_LE(seam, 1.5f * step);
}

// A recipe that parses as JSON but breaks one rule. `path` locates the offending value, with list
// positions counted from 0 and "/" for the whole document, and each of `words` must occur in the
// message.
struct BadRecipe {
    const char* label;
    const char* recipe;
    const char* path;
    std::vector<std::string> words;
};

// A missing key is reported at the path it would have had, such as "/duration", while a rule about
// several keys together is reported at the object holding them. A single filter adds no index to
// the path, but a list does: compare "/filter/cutoff" with "/filter/1/type". Where the limit
// concerns a sum, the message must give it: a start of 0.5 plus a duration of 0.8 is "1.3 s".
const BadRecipe kBadRecipes[] = {
    {"NotAnObject", "[]", "/", {"expected an object"}},
    {"NoDuration", R"({"layers": [{"noise": "white"}]})", "/duration", {"expected", "missing"}},
    {"DurationNotANumber",
     R"({"duration": "long", "layers": [{"noise": "white"}]})",
     "/duration",
     {"expected a number of seconds", "\"long\""}},
    {"DurationTooLong",
     R"({"duration": 100, "layers": [{"noise": "white"}]})",
     "/duration",
     {"from 0.01 to 30", "got 100"}},
    {"EmptyName",
     R"({"name": "", "duration": 1, "layers": [{"noise": "white"}]})",
     "/name",
     {"non-empty string"}},
    {"NegativeSeed",
     R"({"duration": 1, "seed": -3, "layers": [{"noise": "white"}]})",
     "/seed",
     {"non-negative integer"}},
    {"NoLayers", R"({"duration": 1, "layers": []})", "/layers", {"expected a list of 1 to 64"}},
    {"CrossfadeTooLong",
     R"({"duration": 1, "loop_crossfade": 0.8, "layers": [{"noise": "white"}]})",
     "/loop_crossfade",
     {"from 0 to 0.5"}},
    {"NoSource",
     R"({"duration": 1, "layers": [{"gain": 1}]})",
     "/layers/0",
     {"exactly one source", "\"noise\"", "\"tone\"", "\"clicks\""}},
    {"TwoSources",
     R"({"duration": 1, "layers": [{"noise": "white", "tone": {"freq": 50}}]})",
     "/layers/0",
     {"exactly one source"}},
    {"UnknownNoise",
     R"({"duration": 1, "layers": [{"noise": "pink"}]})",
     "/layers/0/noise",
     {"\"white\", \"brown\"", "got \"pink\""}},
    {"CutoffNotANumber",
     R"({"duration": 1, "layers": [{"noise": "white"},
        {"noise": "brown", "filter": {"type": "lowpass", "cutoff": "high"}}]})",
     "/layers/1/filter/cutoff",
     {"expected a cutoff frequency in Hz", "\"high\""}},
    {"CutoffSweepPointOutOfRange",
     R"({"duration": 1, "layers": [{"noise": "white",
        "filter": {"type": "lowpass", "cutoff": [1000, 50000]}}]})",
     "/layers/0/filter/cutoff/1",
     {"from 10 to 20000", "50000"}},
    {"UnknownFilterType",
     R"({"duration": 1, "layers": [{"noise": "white", "filter": [
        {"type": "lowpass", "cutoff": 500}, {"type": "notch", "cutoff": 100}]}]})",
     "/layers/0/filter/1/type",
     {"\"lowpass\", \"highpass\", \"bandpass\"", "\"notch\""}},
    {"MisspeltKey",
     R"({"duration": 1, "layers": [{"noise": "white",
        "filter": {"type": "lowpass", "cutof": 500}}]})",
     "/layers/0/filter/cutof",
     {"unknown key", "cutoff"}},
    {"ToneWithoutFrequency",
     R"({"duration": 1, "layers": [{"tone": {"wave": "saw"}}]})",
     "/layers/0/tone/freq",
     {"expected a frequency", "missing"}},
    {"LayerPastTheEnd",
     R"({"duration": 1, "layers": [{"noise": "white", "start": 0.5,
        "duration": 0.8}]})",
     "/layers/0/duration",
     {"end within the clip's 1 s", "1.3 s"}},
    {"EnvelopeTooLong",
     R"({"duration": 1, "layers": [{"noise": "white",
        "envelope": {"attack": 0.5, "decay": 0.4, "release": 0.3}}]})",
     "/layers/0/envelope",
     {"attack + decay + release", "1.2 s"}},
    {"EnvelopeBothForms",
     R"({"duration": 1, "layers": [{"noise": "white",
        "envelope": {"attack": 0.1, "points": [[0, 1]]}}]})",
     "/layers/0/envelope",
     {"not both"}},
    {"EnvelopePointNotAPair",
     R"({"duration": 1, "layers": [{"noise": "white",
        "envelope": {"points": [[0, 1, 2]]}}]})",
     "/layers/0/envelope/points/0",
     {"[seconds, level] pair"}},
    {"EnvelopeTimesGoBack",
     R"({"duration": 1, "layers": [{"noise": "white",
        "envelope": {"points": [[0, 0], [0.5, 1], [0.2, 0]]}}]})",
     "/layers/0/envelope/points/2/0",
     {"do not decrease", "0.2 after 0.5"}},
    {"TremoloTooDeep",
     R"({"duration": 1, "layers": [{"noise": "white",
        "tremolo": {"rate": 2, "depth": 2}}]})",
     "/layers/0/tremolo/depth",
     {"from 0 to 1", "got 2"}},
    {"Silent",
     R"({"duration": 1, "layers": [{"noise": "white", "gain": 0}]})",
     "/layers",
     {"silent"}},
};

class RecipeRefused : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(RecipeRefused, NamesThePathAndWhatWasExpected) {
    const BadRecipe& row = GetParam();
    try {
        // FAIL records the failure and returns, so the catch is reached only by a real refusal. An
        // exception of another type is not caught here and fails the test as well.
        SynthesizeRecipe(json::parse(row.recipe), "bad");
        FAIL() << "synthesised a bad recipe";
    } catch (const AudioError& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.Path(), row.path) << message;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the path.
        EXPECT_EQ(message.rfind(std::string(row.path) + ": ", 0), 0u) << message;
        for (const std::string& word : row.words)
            EXPECT_NE(message.find(word), std::string::npos)
                << "'" << word << "' missing from: " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Recipes, RecipeRefused, ::testing::ValuesIn(kBadRecipes),
                         [](const auto& info) { return std::string(info.param.label); });

// Loading from disk puts the file's name in front of the message, but Path() must still give the
// bare path inside the recipe.
TEST(RecipeFiles, ErrorsNameTheFileAndKeepThePath) {
    test::TempDir temp;
    const fs::path& dir = temp.Path();
    auto write = [&](const char* name, const char* text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded.
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    const fs::path pink = write("pink.json", R"({"duration": 1, "layers": [{"noise": "pink"}]})");
    const fs::path broken = write("broken.json", R"({"duration": 1, "layers": [)");
    auto messageOf = [](const fs::path& file, std::string* path) {
        try {
            LoadRecipe(file);
        } catch (const AudioError& e) {
            *path = e.Path();
            return std::string(e.what());
        }
        // A load that succeeds by mistake returns this word, which makes the comparisons below
        // fail with a readable message.
        return std::string("loaded");
    };
    std::string path;
    const std::string pinkMessage = messageOf(pink, &path);
    // Both parts are checked in order from the start of the message: first the file, then the path
    // within it.
    EXPECT_EQ(pinkMessage.rfind(pink.string() + ": /layers/0/noise: expected", 0), 0u)
        << pinkMessage;
    EXPECT_EQ(path, "/layers/0/noise");
    const std::string brokenMessage = messageOf(broken, &path);
    EXPECT_NE(brokenMessage.find(broken.string() + ": not valid JSON"), std::string::npos)
        << brokenMessage;
    // Nothing wrote this file, so opening it has to fail.
    const std::string missingMessage = messageOf(dir / "missing.json", &path);
    EXPECT_NE(missingMessage.find("missing.json: cannot open"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
} // namespace sm
