/*
 * Sets up an engine for a run and drives a headless run from its script to its report. The
 * HeadlessRun constructor merges the script into the options, refuses requests that cannot be met,
 * and only then builds the engine and loads the scene. Step feeds the input due and runs one frame
 * until it returns false; Finish then writes what is left and returns the report. Events, pictures
 * and timed reports all go by the engine's real time, summed from frame durations.
 */
#include "app/Run.h"

#include "content/CableTemplates.h"
#include "content/CarTemplates.h"
#include "content/CityTemplates.h"
#include "content/ContentModule.h"
#include "content/ScaledEffects.h"
#include "content/Tentacles.h"
#include "content/Volcano.h"

#include "engine/audio/AudioModule.h"
#include "engine/audio/Loudness.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/data/LevelData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderService.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/frame/Game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace sm::app {

std::filesystem::path DefaultDataDir() {
    // An installed binary reads the data installed beside it, wherever the prefix is; one in
    // the build tree has none there and reads the source tree's.
    std::error_code ec;
    // Passing ec turns a missing link into an error code instead of an exception, and the function
    // falls through to the source tree's folder.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (binary.parent_path() / SMITHEREENS_INSTALLED_DATA_DIR).lexically_normal();
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    return SMITHEREENS_DATA_DIR;
}

void ConnectDrawingToPhysics(Scene& scene) {
    RenderSystem* drawing = RenderSystem::Of(scene);
    // Both systems belong to the scene and go with it, so the cast may hold on to physics.
    PhysicsSystem* physics = PhysicsSystem::Of(scene);
    if (!drawing || !physics)
        return;
    drawing->SetWorldCast([physics](const Vec3& from, const Vec3& to,
                                    LayerMask mask) -> std::optional<RenderSystem::WorldHit> {
        // Bullet does not report a surface lying within about a hundredth of a unit of the
        // ray's start (a particle a step before a wall would pass through it), so the ray
        // starts a little further back; what it then meets from behind (a thin wall a
        // particle has just bounced off) is not a hit.
        constexpr float kSkin = 0.02f;
        Vec3 d = to - from;
        float length = glm::length(d);
        // Written as a negation so that a NaN length is refused along with a zero one; neither
        // gives a direction.
        if (!(length > 0))
            return std::nullopt;
        Vec3 direction = d / length;
        RayHit hit;
        // The length grows by the same kSkin as the start moves back, so the ray still ends at
        // `to`: a cast from 0 to 1 runs from -0.02 over 1.02. A normal that points along the ray,
        // or square to it, means the surface was not met from its front.
        if (!physics->Raycast(from - direction * kSkin, direction, length + kSkin, hit, mask,
                              false) ||
            glm::dot(hit.normal, direction) >= 0)
            return std::nullopt;
        return RenderSystem::WorldHit{hit.point, hit.normal, hit.gameObject, hit.collider};
    });
}

void InstallModules(Engine& engine, const std::filesystem::path& dataDir, bool headless) {
    // LevelData comes first because the installers and most of the registrations below take it.
    // RegisterVolcanoShaders dereferences the RenderService untested, so it must not move ahead of
    // InstallRender.
    LevelData& data = LevelData::Install(engine, dataDir);
    InstallAudio(engine, data, headless ? AudioOutput::Null : AudioOutput::Auto);
    InstallPhysics(engine, data);
    InstallRender(engine, data);
    InstallUi(engine, data);
    RegisterContent(data);
    RegisterVolcanoShaders(*engine.Service<RenderService>());
    RegisterCityTemplates(data);
    RegisterScaledEffects(data);
    RegisterCableTemplates(data);
    RegisterCarTemplates(data);
    RegisterTentacleTemplates(data);
    InstallGame(engine, data);
    // After the installers of both systems, so that each new scene has them.
    engine.AddSystemInstaller(ConnectDrawingToPhysics);
}

// What a script holds wins over the command line, and what it leaves out stays as given. Stored
// choices are merged key by key, so a --graphics level survives unless the recording has that key.
Options WithRecording(Options o, const Script& script) {
    if (script.seed)
        o.seed = *script.seed;
    if (script.scene)
        o.scene = *script.scene;
    if (script.size) {
        o.width = script.size->x;
        o.height = script.size->y;
    }
    for (auto& [key, value] : script.prefs)
        o.prefs[key] = value;
    // SetUpEngine writes o.city after o.prefs, so without this a --city on the command line would
    // overwrite the recorded city.
    if (auto city = script.prefs.find(Game::kCityKey); city != script.prefs.end())
        o.city = city->second;
    return o;
}

void SetUpEngine(Engine& engine, const Options& o, bool headless,
                 const std::function<void(Engine&)>& extra) {
    // The store has to be in place before the choices are written into it below. A headless run
    // without --prefs-dir keeps the store the engine already has.
    if (!o.prefsDir.empty())
        engine.SetPrefs(std::make_unique<KeyValueStore>(o.prefsDir));
    else if (!headless)
        engine.SetPrefs(std::make_unique<KeyValueStore>(KeyValueStore::OpenDefault()));
    // A window session being recorded gets the same seeded clock as a headless run, so that its
    // replay starts from the same time.
    if (headless || !o.recordFile.empty())
        engine.SetClock(std::make_unique<SteppingClock>(static_cast<int64_t>(o.seed)));
    engine.GetRandom().Seed(o.seed);
    engine.App().SetScreenSize(o.width, o.height);
    for (auto& [key, value] : o.prefs)
        engine.Prefs().SetInt(key, value);
    // Comes after the stored choices so that the city asked for wins over one among them.
    if (o.city)
        engine.Prefs().SetInt(Game::kCityKey, *o.city);
    if (!o.picturesDir.empty())
        engine.App().SetPicturesFolder(std::filesystem::absolute(o.picturesDir));
    InstallModules(engine, o.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(o.dataDir),
                   headless);
    // Runs once the modules are in and before the first scene loads, so that the scene starts with
    // whatever it adds.
    if (extra)
        extra(engine);
    engine.LoadScene(o.scene);
}

namespace {
Script ScriptOf(const Options& o) {
    // Without a script file the run has no events and no recorded durations, and leans on --frames
    // or --seconds.
    return o.scriptFile.empty() ? Script{} : LoadScript(o.scriptFile);
}
void RefuseAfterEnd(const char* option, const TimedFiles& due, double end) {
    // The small slack lets a time equal to the run's end pass although the end is a sum of rounded
    // frame durations.
    if (due.LastTime() > end + 1e-6)
        throw UsageError(std::string(option) + " " + std::to_string(due.LastTime()) +
                         " is after the end of the run (" + std::to_string(end) + " s)");
}

} // namespace

// Members are initialised in the order the class declares them, so script_ must be declared before
// options_, and options_ before screenshots_ and reportsDue_, which read it.
HeadlessRun::HeadlessRun(Options options, std::function<void(Engine&)> extra, ContextMaker drawInto)
    : script_(ScriptOf(options)), options_(WithRecording(std::move(options), script_)),
      screenshots_(options_), reportsDue_(options_.reportsAt), drawInto_(std::move(drawInto)) {
    if (options_.frames < 0 && options_.seconds < 0 && script_.frameMicros.empty())
        throw UsageError("a headless run needs --frames N, --seconds S or a recorded script");
    if (screenshots_.Wanted() && options_.noRender)
        throw UsageError("screenshots need drawing: leave out --no-render");
    // EndTime sums over totalFrames_, so this must be set first. The checks come before
    // SetUpEngine, so a bad request fails before the engine loads anything.
    totalFrames_ = TotalFrames();
    const double end = EndTime();
    RefuseAfterEnd("--screenshot-at", screenshots_.Due(), end);
    RefuseAfterEnd("--report-at", reportsDue_, end);
    if (options_.physicsFloor)
        floor_.emplace();
    SetUpEngine(engine_, options_, true, extra);
    if (!options_.noRender)
        StartDrawing();
    // Switched on before the first Step, so that the capture covers all of the run's frames.
    if (!options_.audioOut.empty())
        HeadlessSound().SetCapture(true);
}

// The cast is unchecked; it holds because the constructor passes headless as true to SetUpEngine,
// which makes InstallModules ask for the null output.
NullAudioDevice& HeadlessRun::HeadlessSound() {
    // A headless run always mixes into the null device.
    return static_cast<NullAudioDevice&>(engine_.Service<SoundOutput>()->Device());
}

void HeadlessRun::WriteMix() {
    const std::vector<float> mix = HeadlessSound().TakeCaptured();
    // No measured loudness leaves loudness_ empty, which the report shows as null.
    if (std::optional<double> lufs = IntegratedLoudness(mix))
        loudness_ = *lufs;
    try {
        SaveWav(options_.audioOut, mix);
    } catch (const AudioError& e) {
        // The report is still worth having; the caller says the run failed.
        audioOutError_ = e.what();
    }
}

int64_t HeadlessRun::TotalFrames() const {
    // An explicit frame count comes first, then --seconds, and the recording's own length only
    // when neither is given.
    if (options_.frames >= 0)
        return options_.frames;
    if (options_.seconds < 0)
        return static_cast<int64_t>(script_.frameMicros.size());
    // Whole frames of the recording, then the run's own, up to the time asked for.
    double left = options_.seconds;
    int64_t n = 0;
    // With three recorded frames of 0.5 s, --seconds 2 and a dt of 0.25, this loop uses all three
    // and leaves 0.5 s, which takes two more frames: five in all. The slack keeps a rounding
    // remainder from using up one more recorded frame.
    for (; n < static_cast<int64_t>(script_.frameMicros.size()) && left > 1e-6; ++n)
        left -= FrameDt(n);
    // Counted as a double first: a long enough run is more frames than an integer holds.
    double own = std::ceil(std::max(0.0, left) / options_.dt - 1e-6);
    // Recorded frames count towards the limit too, hence the n taken off it.
    if (own > static_cast<double>(kMaxRunFrames - n))
        throw UsageError("--seconds " + std::to_string(options_.seconds) + " is more than " +
                         std::to_string(kMaxRunFrames) + " frames");
    return n + static_cast<int64_t>(own);
}

// Replays the recorded durations by position; a run that goes on past the recording continues at
// its own fixed duration.
float HeadlessRun::FrameDt(int64_t frame) const {
    if (frame < static_cast<int64_t>(script_.frameMicros.size()))
        return FrameSeconds(script_.frameMicros[static_cast<size_t>(frame)]);
    return options_.dt;
}

double HeadlessRun::EndTime() const {
    double end = 0;
    // Added frame by frame because recorded durations may differ from one another.
    for (int64_t i = 0, n = totalFrames_; i < n; ++i)
        end += FrameDt(i);
    return end;
}

void HeadlessRun::StartDrawing() {
    try {
        const IVec2 size(options_.width, options_.height);
        // A caller may supply the context to draw into, as the browser run does with its canvas;
        // otherwise a headless one of the run's size is made.
        engine_.Service<RenderService>()->Attach(drawInto_ ? drawInto_(size)
                                                           : GlContext::CreateHeadless({size}));
    } catch (const std::runtime_error& e) {
        // Missing drawing ends the run only when pictures were asked for.
        if (screenshots_.Wanted())
            throw std::runtime_error(std::string("cannot draw for the screenshots: ") + e.what());
        // Visibility and everything else still run; only pictures are missing.
        log::Warning(std::string("headless drawing is not available (") + e.what() +
                     "); running without it");
    }
}

void HeadlessRun::FeedEvents(double until) {
    Pointer& pointer = engine_.GetPointer();
    const std::vector<ScriptEvent>& events = script_.events;
    // nextEvent_ is kept between calls, so no event is fed twice. The loop stops at the first
    // event that is not yet due, so the list has to be in order of time: an early event behind a
    // late one would wait for it.
    for (; nextEvent_ < events.size() && events[nextEvent_].t <= until + 1e-9; ++nextEvent_) {
        const ScriptEvent& e = events[nextEvent_];
        if (e.Zooms()) {
            if (e.kind == ScriptEvent::Kind::Scroll)
                pointer.Scroll(e.by);
            else
                pointer.Pinch(e.by);
            continue;
        }
        std::optional<Vec2> at = e.at;
        // World points and element names are looked up only when the event is due, so they follow
        // the camera and the scene as the previous frame left them.
        if (e.world)
            at = engine_.LocateWorldPoint(*e.world);
        if (e.kind == ScriptEvent::Kind::Press)
            at = engine_.LocateElement(e.name);
        // The error points into the script: a Press at index 3 whose element is not found is
        // reported at "/3/name", a world point that cannot be placed at "/3/world".
        if (!at) {
            bool press = e.kind == ScriptEvent::Kind::Press;
            std::string path(1, '/'); // (GCC 12 warns falsely on "/" + std::string)
            path += std::to_string(e.index);
            path += press ? "/name" : "/world";
            std::string expected = "a main camera to place the world point with";
            if (press)
                expected = "a UI element named \"" + e.name + "\" in the running scene";
            throw LoadError(options_.scriptFile, path, expected);
        }
        switch (e.kind) {
        case ScriptEvent::Kind::Down:
            pointer.Down(*at);
            break;
        case ScriptEvent::Kind::Move:
            pointer.Move(*at);
            break;
        case ScriptEvent::Kind::Up:
            pointer.Up(*at);
            break;
        case ScriptEvent::Kind::Scroll:
        case ScriptEvent::Kind::Pinch:
            break; // fed above: they point nowhere
        case ScriptEvent::Kind::Tap:
        case ScriptEvent::Kind::Press:
            // The pointer shows the press in this frame and the release in the next.
            pointer.Down(*at);
            pointer.Up(*at);
            break;
        }
    }
}

Json HeadlessRun::Run() {
    while (Step()) {
    }
    return Finish();
}

bool HeadlessRun::Step() {
    // Once the frames are used up or the game has asked to quit, this returns false without
    // touching the engine, and the caller goes on to Finish.
    if (frames_ >= totalFrames_ || engine_.App().QuitRequested())
        return false;
    // Input due by the end of the coming frame is fed before it runs: at 1.0 s with a frame of 0.5
    // s, events up to 1.5 s go in. A recorded event, stamped mid-frame, so lands ahead of the
    // frame it belongs to.
    float dt = FrameDt(frames_);
    // Scripts, pictures and reports keep the run's own clock, which a pause does not stop.
    FeedEvents(engine_.GetTime().RealTime() + dt);
    engine_.Frame(dt);
    ++frames_;
    // Set once, after the first frame that reaches the time asked for. It keeps how many times
    // each list holds by then, and Report skips that many.
    if (!measureStart_ && options_.measureFrom >= 0 &&
        engine_.GetTime().RealTime() + 1e-9 >= options_.measureFrom)
        measureStart_.emplace(engine_.FrameCpuMs().size(), engine_.FixedStepCpuMs().size());
    screenshots_.AfterFrame(engine_.GetTime().RealTime(), *engine_.Service<RenderService>());
    WriteDueReports(false);
    if (floor_)
        floor_->AfterFrame(engine_);
    return true;
}

Json HeadlessRun::Finish() {
    screenshots_.AtEnd(*engine_.Service<RenderService>());
    // The mix is written before the last reports so that they can carry its loudness or its write
    // error.
    if (!options_.audioOut.empty())
        WriteMix();
    WriteDueReports(true);
    return Report();
}

void HeadlessRun::WriteDueReports(bool atEnd) {
    // At the end only those left by rounding remain: later ones were refused at the start.
    reportsDue_.WriteDue(engine_.GetTime().RealTime(), atEnd, [this](const std::string& file) {
        std::ofstream out(file);
        out << Report().dump(2) << "\n";
        out.close(); // what is still buffered fails here on a full disk
        if (!out)
            throw std::runtime_error("could not write the report to " + file);
    });
}

namespace {
/// The times after the first `before`.
std::vector<float> Since(const std::vector<float>& times, size_t before) {
    // The min keeps the start inside the list; a count beyond its end gives an empty result.
    return {times.begin() + std::ptrdiff_t(std::min(before, times.size())), times.end()};
}
} // namespace

Json HeadlessRun::Report() const {
    // The engine's accessors are called on a non-const reference, though this method is const and
    // may run in mid-run for --report-at. What is called through it should therefore only read.
    Engine& e = const_cast<Engine&>(engine_);
    Json r;
    r["frames"] = frames_;
    r["fixedSteps"] = e.GetTime().FixedStepCount();
    r["gameTime"] = e.GetTime().GameTime(); // what ran: less than the run's time when slowed
    r["runTime"] = e.GetTime().RealTime();
    r["seed"] = options_.seed;
    r["city"] = e.Prefs().GetInt(Game::kCityKey, 0);
    // While no start is set both counts are 0, so every time is included.
    const auto [framesBefore, stepsBefore] = measureStart_.value_or(std::pair<size_t, size_t>{});
    const std::vector<float> timed = Since(e.FrameCpuMs(), framesBefore);
    r["framesTimed"] = timed.size();
    r["frameCpuMs"] = Percentiles(timed);
    r["fixedStepCpuMs"] = Percentiles(Since(e.FixedStepCpuMs(), stepsBefore));
    if (options_.measureFrom >= 0)
        r["measuredFrom"] = options_.measureFrom;
    r["peakRssMiB"] = PeakRssMiB();
    // Goes by the full list of frame times, not just those after measureStart_ as the percentiles
    // above do.
    r["share"] = Shares(e.GetProfile(), e.FrameCpuMs());
    if (floor_)
        r["physicsFloor"] = floor_->Report();
    r["sceneStartMs"] = e.SceneStartMs();
    r["dataDir"] = options_.dataDir.empty() ? DefaultDataDir().string() : options_.dataDir;
    r["drawn"] = e.Service<RenderService>()->Drawing();
    r["screenshots"] = screenshots_.Written();
    // Without a current scene these keys are absent from the report, not null.
    if (Scene* scene = e.CurrentScene()) {
        r["scene"] = scene->Name();
        r["objects"] = scene->LiveObjectCount();
        r["stateHash"] = StateHash(*scene);
        for (auto& s : scene->Systems())
            s->Report(r);
    }
    if (!options_.audioOut.empty()) {
        r["audio"]["file"] = options_.audioOut;
        if (!audioOutError_.empty())
            r["audio"]["fileError"] = audioOutError_;
        // null while the mix is not yet written, or when it was silent
        r["audio"]["loudnessLufs"] = loudness_ ? Json(*loudness_) : Json();
    }
    return r;
}

Json Percentiles(std::vector<float> v) {
    Json j = {{"p50", 0.0}, {"p95", 0.0}, {"p99", 0.0}, {"max", 0.0}};
    if (v.empty())
        return j;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        // Takes the nearest rank, without interpolating: of 10 values, p50 is the fifth smallest
        // (index 4) and p99 the largest (index 9). The list must not be empty, or the subtraction
        // would wrap round; the early return sees to that.
        size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
        return static_cast<double>(v[std::min(i, v.size() - 1)]);
    };
    j["p50"] = at(0.50);
    j["p95"] = at(0.95);
    j["p99"] = at(0.99);
    j["max"] = static_cast<double>(v.back());
    return j;
}

Json Shares(const Profile& profile, const std::vector<float>& frameCpuMs) {
    double total = 0;
    for (float ms : frameCpuMs)
        total += ms;
    Json shares = Json::object();
    // A part that took 30 ms of frames totalling 120 ms gets 0.25. With no frame time at all the
    // shares are 0, which avoids a division by zero.
    for (const auto& [part, ms] : profile.TotalsMs())
        shares[part] = total > 0 ? ms / total : 0.0;
    return shares;
}

double PeakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives the figure in kB after the label; stod skips the blanks and stops before
    // the unit, so 204800 kB becomes 200. Where there is no such file or line, the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

namespace {
// Carries the hash on in h, so the order in which values are mixed in counts as much as the
// values.
void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL; // FNV-1a
    }
}

// Walks the tree depth first, each parent before its children. Positions and rotations are hashed
// by their bytes, so the smallest rounding difference gives another hash, and so does another
// order of the same children.
void HashObject(uint64_t& h, const GameObject& o) {
    Mix(h, o.Name().data(), o.Name().size());
    bool active = o.ActiveSelf();
    Mix(h, &active, sizeof active);
    Vec3 p = o.GetTransform().Position();
    Quat q = o.GetTransform().Rotation();
    Mix(h, &p, sizeof p);
    Mix(h, &q, sizeof q);
    for (Transform* c : o.GetTransform().Children())
        HashObject(h, c->GetGameObject());
}
} // namespace

uint64_t StateHash(const Scene& scene) {
    // The 64-bit FNV-1a starting value; a scene without root objects returns it unchanged.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (GameObject* root : scene.Roots())
        HashObject(h, *root);
    return h;
}

} // namespace sm::app
