/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks the
 * arguments once from left to right and hands the values that need checking to small readers,
 * which either return a checked result or throw UsageError naming the flag. The readers build on
 * one another: Size uses Number, while TimedFile uses Seconds, which uses Decimal. Rules that tie
 * two options together are tested after the walk, so they hold in whatever order the options were
 * given.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace sm::app {

namespace {

// Reads a whole number and insists that the text is used up: "12x" stops after the 2 and is
// refused, and so are an empty text, a leading blank and a number too large for T. With an
// unsigned T a minus sign is refused as well, so a seed of -1 does not wrap round.
template <class T> T Number(const std::string& flag, const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(flag + " expects a number, not \"" + text + "\"");
    return value;
}

/// A decimal number as from_chars reads one, which the browser's C++ library (libc++ 14)
/// cannot do for floating point: digits with an optional sign, point and exponent, read in
/// the C locale the game never leaves.
double Decimal(const std::string& flag, const std::string& text) {
    // The character test shuts out what strtod would otherwise take: leading blanks, "inf", "nan"
    // and hexadecimal such as "0x10". A leading plus is refused because from_chars refuses it too.
    const bool plain = !text.empty() &&
                       text.find_first_not_of("0123456789.eE+-") == std::string::npos &&
                       text[0] != '+';
    char* end = nullptr;
    const double value = plain ? std::strtod(text.c_str(), &end) : 0;
    // A text can pass the character test and still be no number: "1.5.2" stops at the second point
    // and "-" converts nothing, so end falls short of the text's end. For a text that is not
    // plain, end is still null and is not looked at.
    if (!plain || end != text.c_str() + text.size())
        throw UsageError(flag + " expects a number, not \"" + text + "\"");
    return value;
}

double Seconds(const std::string& flag, const std::string& text) {
    double v = Decimal(flag, text);
    // "1e999" passes Decimal as infinity and is caught here. Refusing negatives also keeps -1 free
    // to mean "not given" in the seconds and measureFrom fields.
    if (!std::isfinite(v) || v < 0)
        throw UsageError(flag + " expects a duration of 0 seconds or more, not \"" + text + "\"");
    return v;
}

std::pair<int, int> Size(const std::string& flag, const std::string& text) {
    // The split is at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
    // Number cannot use up "720x2". A missing side is an empty text, which Number refuses as well.
    size_t x = text.find('x');
    if (x == std::string::npos)
        throw UsageError(flag + " expects WIDTHxHEIGHT, not \"" + text + "\"");
    int w = Number<int>(flag, text.substr(0, x));
    int h = Number<int>(flag, text.substr(x + 1));
    if (w < 16 || h < 16 || w > kMaxScreenSide || h > kMaxScreenSide)
        throw UsageError(flag + " expects a size from 16x16 to " + std::to_string(kMaxScreenSide) +
                         "x" + std::to_string(kMaxScreenSide) + ", not \"" + text + "\"");
    return {w, h};
}

/// SECONDS:FILE
std::pair<double, std::string> TimedFile(const std::string& option, const std::string& v,
                                         const char* file) {
    // Only the first colon separates, so a file name may hold others: "2.5:a:b.png" gives 2.5 and
    // "a:b.png". An empty time, as in ":a.png", gets past this test and is refused by Decimal.
    size_t colon = v.find(':');
    if (colon == std::string::npos || colon + 1 == v.size())
        throw UsageError(option + " expects SECONDS:" + file + ", not \"" + v + "\"");
    return {Seconds(option, v.substr(0, colon)), v.substr(colon + 1)};
}

} // namespace

// An option given twice keeps its last value, except --screenshot-at and --report-at, which add to
// a list. Neither --help nor --version ends the walk, so a bad option after them still throws.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so that the loop does not read it as an option next; call it
        // once for each option that takes one. The next argument is taken whatever it looks like:
        // "--scene --headless" asks for a scene named "--headless".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--play-or-demo")
            o.playOrDemo = true;
        else if (a == "--no-render")
            o.noRender = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--frames") {
            // Zero frames is a valid request, distinct from the -1 that stands for no --frames at
            // all.
            o.frames = Number<int64_t>(a, value());
            if (o.frames < 0 || o.frames > kMaxRunFrames)
                throw UsageError("--frames expects 0 to " + std::to_string(kMaxRunFrames));
        } else if (a == "--seconds")
            o.seconds = Seconds(a, value());
        else if (a == "--dt") {
            double dt = Seconds(a, value());
            // The range is tested on the double, before it is narrowed to the float the run uses.
            // It also keeps out 0, by which the headless run's frame count would divide.
            if (dt < 1e-4 || dt > 1)
                throw UsageError("--dt expects a frame duration from 0.0001 to 1 second");
            o.dt = static_cast<float>(dt);
        } else if (a == "--seed")
            o.seed = Number<uint64_t>(a, value());
        else if (a == "--size")
            std::tie(o.width, o.height) = Size(a, value());
        else if (a == "--scene")
            o.scene = value();
        else if (a == "--city") {
            // Only the lower bound is known here; how many cities there are is not checked.
            int c = Number<int>(a, value());
            if (c < 0)
                throw UsageError("--city expects 0 or more");
            o.city = c;
        } else if (a == "--graphics") {
            int level = Number<int>(a, value());
            if (level < 0)
                throw UsageError("--graphics expects 0 or more");
            // The level has no field of its own: it goes among the stored choices, which
            // SetUpEngine writes to the preferences before the scene loads. A recording that holds
            // the same key replaces it.
            o.prefs["Resolution"] = level;
        } else if (a == "--data")
            o.dataDir = value();
        else if (a == "--prefs-dir")
            o.prefsDir = value();
        else if (a == "--pictures-dir")
            o.picturesDir = value();
        else if (a == "--script")
            o.scriptFile = value();
        else if (a == "--record")
            o.recordFile = value();
        else if (a == "--report")
            o.reportFile = value();
        else if (a == "--screenshot")
            o.screenshot = value();
        else if (a == "--audio-out")
            o.audioOut = value();
        else if (a == "--screenshot-at")
            o.screenshotsAt.push_back(TimedFile(a, value(), "FILE.png"));
        else if (a == "--report-at")
            o.reportsAt.push_back(TimedFile(a, value(), "FILE"));
        else if (a == "--physics-floor")
            o.physicsFloor = true;
        else if (a == "--measure-from")
            o.measureFrom = Seconds(a, value());
        else
            throw UsageError("unknown option \"" + a + "\" (see --help)");
    }
    // Both fields start at -1, so 0 or more means the option was given; even "--frames 0 --seconds
    // 0" is refused.
    if (o.frames >= 0 && o.seconds >= 0)
        throw UsageError("give --frames or --seconds, not both");
    // This has to wait for the end of the walk, since --headless may come after --audio-out.
    if (!o.headless && !o.audioOut.empty())
        throw UsageError("--audio-out writes a headless run's mix; a window plays it aloud");
    if (o.headless && !o.recordFile.empty())
        throw UsageError("--record records a window session; a headless run is its own script");
    return o;
}

// A raw string, printed as it stands: its line breaks and indents are part of the output, and a
// closing parenthesis followed by a double quote would end it early. The defaults it names, such
// as 1/60, 1280x720, Main and 1, repeat the initial values in Options and have to change with
// them.
const char* UsageText() {
    return R"(usage: smithereens [options]

Starts the game in a window. With --headless it runs with no window: scripted input, a fixed
frame duration, and a JSON report of what happened. Its times (--seconds, a script's "t",
--screenshot-at, --report-at, --measure-from) are the run's own clock, frames at their
duration, which slow motion and a pause do not slow; the report's gameTime is what the game
ran.

  --headless              run with no window (needs --frames, --seconds or a recording)
  --play-or-demo          a window where one can be opened, else the headless demo
  --frames N              run N frames (a window run also stops after them)
  --seconds S             run S seconds
  --dt S                  frame duration of a headless run (default 1/60)
  --seed N                seed of the shared random generator and the run's clock (default 1)
  --size WxH              screen size in pixels (default 1280x720)
  --scene NAME            scene to load (default Main)
  --city N                city index to start on (stored as the player's choice)
  --graphics N            graphics level to start on (stored as the player's choice)
  --data DIR              level-data folder (default: the game's own data, installed
                          beside the binary or in the source tree)
  --prefs-dir DIR         where the player's choices are kept (default: the user's config
                          folder; headless runs keep them in memory unless this is given)
  --pictures-dir DIR      where the photo button saves its pictures (default: the user's
                          pictures folder, as xdg-user-dir names it, else ~/Pictures)
  --script FILE           JSON list of input events for a headless run, or a recording
                          (its seed, scene, size, stored choices and frame durations
                          replace the command line's; it runs as long as it was recorded
                          unless --frames or --seconds say otherwise)
  --record FILE           window: write the session's pointer input, frame durations,
                          seed, scene, size and stored choices to FILE as a script, so that
                          --headless --script FILE replays it
  --report FILE           write the run's JSON report there
  --screenshot FILE.png   headless: picture of the last frame
  --screenshot-at S:FILE.png  headless: picture at S seconds into the run (repeatable)
  --report-at S:FILE      headless: the report as it stands at S seconds (repeatable)
  --audio-out FILE.wav    headless: write the run's mix there (16-bit stereo, 48 kHz); the
                          report's "audio" gains its loudness in LUFS
  --physics-floor         headless: at the peak of awake bodies, step a bare copy of the
                          physics world and report our fixed step against it
  --measure-from S        headless: the report's frame and step times count from S
                          seconds on (what one weapon costs late in a run)
  --no-render             headless: skip drawing (visibility is still computed)
  --fullscreen            start full screen (F11 toggles)
  --version               print the version
  --help                  print this text

Exit status: 0 done, 1 failed (no window, a file not written), 2 bad level data or script,
64 bad command line.
)";
}

} // namespace sm::app
