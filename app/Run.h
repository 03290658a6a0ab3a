#pragma once
// Setting up the engine from the command line, and the headless run with its report.

#include "app/Options.h"
#include "app/PhysicsFloor.h"
#include "app/Screenshots.h"
#include "app/Script.h"
#include "app/TimedFiles.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/render/GlContext.h"
#include "engine/scene/Engine.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace sm::app {

/// Every module of the game, installed into an engine: component classes, generators, systems.
/// Drawing reaches the physics of each scene through its world cast (particle collisions).
void InstallModules(Engine& engine, const std::filesystem::path& dataDir, bool headless);

/// Gives the scene's drawing system a world cast made of the scene's physics ray cast
/// (trigger volumes are not hit).
void ConnectDrawingToPhysics(Scene& scene);

/// The game's own level data: installed beside the binary (../share/smithereens/data from its
/// folder) when it is there, else the source tree's data/ folder.
std::filesystem::path DefaultDataDir();

/// Options with a recording's start in place of their own.
Options WithRecording(Options options, const Script& script);

/// Prepares `engine` for a run as the options say and loads the first scene. Headless and
/// recorded runs read a clock that steps from the seed, so that a replay builds the same city.
/// `extra` installs more (tests add their own component classes). Throws LoadError.
void SetUpEngine(Engine& engine, const Options& options, bool headless,
                 const std::function<void(Engine&)>& extra = {});

/// A headless run: scripted input at a fixed frame duration (or a recording's durations),
/// drawn through EGL surfaceless unless drawing is off. Throws LoadError for bad level data or
/// a bad script (before the first frame) and for a script event that cannot be placed,
/// UsageError for a run with no length or screenshots that cannot be taken, and
/// std::runtime_error when a screenshot cannot be written.
class HeadlessRun {
public:
    /// Makes the context a run draws into, of the run's size; throws std::runtime_error.
    using ContextMaker = std::function<std::unique_ptr<GlContext>(IVec2 size)>;

    /// Draws through EGL surfaceless unless `drawInto` is given (a browser's canvas).
    explicit HeadlessRun(Options options, std::function<void(Engine&)> extra = {},
                         ContextMaker drawInto = {});
    /// Runs every frame and returns the report.
    Json Run();
    /// One frame of Run(): false, with nothing done, once every frame has run.
    bool Step();
    /// Ends the run as Run() does after its last frame and returns the report.
    Json Finish();
    /// Why --audio-out could not be written ("" when it was, or was not asked for).
    const std::string& AudioOutError() const { return audioOutError_; }
    Engine& GetEngine() { return engine_; }

private:
    int64_t TotalFrames() const;
    /// Duration of frame `frame`: the recording's, then the run's own.
    float FrameDt(int64_t frame) const;
    double EndTime() const;
    void StartDrawing();
    void FeedEvents(double until);
    /// Writes the --report-at reports whose time has come (all of them at the end).
    void WriteDueReports(bool atEnd);
    Json Report() const;
    NullAudioDevice& HeadlessSound();
    /// Writes the captured mix to --audio-out and measures its loudness.
    void WriteMix();

    // Lives longest: what the run said many times is summed up after everything else.
    log::RepeatCount repeats_;
    // The script comes first: a recording it holds changes the options.
    Script script_;
    Options options_;
    Engine engine_;
    Screenshots screenshots_;
    TimedFiles reportsDue_;
    std::optional<PhysicsFloor> floor_;
    /// The mix's integrated loudness, once written by --audio-out.
    std::optional<double> loudness_;
    std::string audioOutError_;
    /// Frames and fixed steps timed before --measure-from's game time, once it is reached.
    std::optional<std::pair<size_t, size_t>> measureStart_;
    ContextMaker drawInto_;
    int64_t totalFrames_ = 0;
    size_t nextEvent_ = 0;
    int64_t frames_ = 0;
};

/// The report's timing summary of a series: {"p50", "p95", "p99", "max"} in milliseconds.
Json Percentiles(std::vector<float> values);
/// Each measured part's share of all frames' CPU time: {"physics": 0.4, ...}.
Json Shares(const Profile& profile, const std::vector<float>& frameCpuMs);
/// Peak resident memory of this process so far, MiB.
double PeakRssMiB();
/// A hash of every object's name, activity and world pose, in hierarchy order: equal for
/// runs that did the same thing.
uint64_t StateHash(const Scene& scene);

} // namespace sm::app
