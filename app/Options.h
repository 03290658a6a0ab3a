#pragma once
// The command line of the game.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sm::app {

/// The largest screen side a run can have: what a texture holds.
constexpr int kMaxScreenSide = 16384;
/// The most frames a headless run may have (some two days at 60 a second): their times are
/// summed one by one, and a count beyond this is a slip of the finger.
constexpr int64_t kMaxRunFrames = 10'000'000;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    /// ./play: a window where a display can be opened, the headless demo elsewhere.
    bool playOrDemo = false;
    bool noRender = false;
    bool fullscreen = false;
    int64_t frames = -1;
    double seconds = -1;
    float dt = 1.0f / 60.0f;
    uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    std::string scene = "Main";
    std::optional<int> city;
    std::string dataDir;
    std::string prefsDir;
    /// Where the photo button saves; empty: the user's pictures folder.
    std::string picturesDir;
    std::string scriptFile;
    /// A window session's pointer input, frame durations and start, written as a script.
    std::string recordFile;
    /// Stored choices a run starts with (a recording's), before --city.
    std::map<std::string, int> prefs;
    std::string reportFile;
    std::string screenshot;
    /// Headless: the run's mix written here as a WAV file, its loudness in the report.
    std::string audioOut;
    std::vector<std::pair<double, std::string>> screenshotsAt;
    std::vector<std::pair<double, std::string>> reportsAt;
    /// Measure our fixed step against the library's bare step at the peak of awake bodies.
    bool physicsFloor = false;
    /// Game time from which the report's frame and step times are counted; below 0, all.
    double measureFrom = -1;
};

/// A command line that cannot be run as written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

} // namespace sm::app
