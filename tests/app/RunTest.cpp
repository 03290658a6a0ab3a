/*
 * Checks headless runs from three sides: the JSON report of a HeadlessRun made in this process,
 * the parsers for scripts and command lines, and the real binary's exit status, output and files.
 * The in-process tests start from TinyRun's options, change what they need and go through RunOnce,
 * which drops the measured timings so that two reports can be compared whole. The binary tests go
 * through RunBinary, which appends both output streams to one string. The exact frame and step
 * counts rest on frames of 1/60 s and fixed steps of 0.02 s.
 */
#include "app/Run.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/data/LevelData.h"
#include "engine/scene/GameObject.h"
#include "tests/app/RunBinary.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <tuple>

namespace sm::app {
namespace {

/// Walks at random, spawns sparks at random and at every press of the pointer, and lets them go
/// after a while: a small scene that uses the random generator, scripted input, cloning,
/// scheduled calls and destruction.
class Wanderer : public Component {
public:
    static constexpr const char* kTypeName = "Wanderer";
    // Set on the object that spawns; left empty, it makes OnStart schedule the object's own end,
    // and OnUpdate then spawns nothing.
    Ref<GameObject> _spark;
    // Chance per frame, not per second: unless the scene sets another value, 0.02 over 300 frames
    // gives about 6 sparks besides those from presses.
    float _spawnChance = 0.02f;

    // Vanish has to be listed here under the same text that OnStart passes to Invoke, since the
    // call is scheduled by name and not by pointer.
    static void Describe(Fields<Wanderer>& f) {
        f.Field("_spark", &Wanderer::_spark);
        f.Field("_spawnChance", &Wanderer::_spawnChance);
        f.Method("Vanish", &Wanderer::Vanish);
    }
    // The delay comes from the run's own generator, so the moment of vanishing depends on the seed
    // and shows in the state hash.
    void OnStart() override {
        if (!_spark)
            Invoke("Vanish", GetRandom().Range(0.2f, 1.0f));
    }
    void OnUpdate() override {
        // The random vector is at most one unit long, so an object moves no more than one unit per
        // second of game time.
        GetTransform().Translate(GetRandom().InsideUnitSphere() * GetTime().DeltaTime());
        // Drawn before the test below, so that this draw is made in each update whether or not
        // there is a spark or a press. Inside the condition, short-circuiting could skip it and
        // shift the numbers that follow.
        const bool spawn = GetRandom().Value() < _spawnChance;
        // The chance and a press in the same frame still make one spark. The rotation is drawn
        // only when one is spawned, so a press also changes the random numbers that come after it.
        if (_spark && (spawn || GetEngine().GetPointer().WentDown()))
            GetScene().Instantiate(*_spark, GetTransform().Position(), GetRandom().Rotation());
    }
    void Vanish() { GetScene().Destroy(GetGameObject()); }
};

// Five seconds of game time: 300 frames of 1/60 s. Tests that change the frame count or the scene
// do so on the returned copy.
Options TinyRun(uint64_t seed) {
    Options o;
    o.headless = true;
    o.scene = "Wander";
    o.dataDir = SMITHEREENS_TEST_DATA_DIR;
    o.frames = 300;
    o.seed = seed;
    return o;
}

Json RunOnce(const Options& o) {
    // The Wander scene uses a component that exists only in this test, so its type is registered
    // through the setup callback, before Run is called.
    HeadlessRun run(o, [](Engine& e) { e.Service<LevelData>()->Register<Wanderer>(); });
    Json r = run.Run();
    // These depend on the machine and its load, so they would differ between two equal runs.
    // Checking that each is present before erasing it keeps a renamed key from slipping through
    // unnoticed.
    for (const char* timing :
         {"frameCpuMs", "fixedStepCpuMs", "peakRssMiB", "sceneStartMs", "share"}) {
        EXPECT_TRUE(r.contains(timing)) << timing;
        r.erase(timing);
    }
    return r;
}

TEST(HeadlessRun, SameSeedAndScriptGiveTheSameReport) {
    test::TempDir dir;
    // The tap and the later press each make WentDown true for a frame, which spawns a spark
    // whatever the random draw says. The release at 2.5 s spawns nothing.
    std::ofstream(dir / "presses.json") << R"([{"t": 0.5, "do": "tap", "at": [640, 300]},
                                                {"t": 2, "do": "down", "at": [10, 10]},
                                                {"t": 2.5, "do": "up", "at": [20, 10]}])";
    auto scripted = [&](uint64_t seed) {
        Options o = TinyRun(seed);
        o.scriptFile = dir / "presses.json";
        return o;
    };
    Json a = RunOnce(scripted(7));
    Json b = RunOnce(scripted(7));
    // Compares the whole report apart from the timings, so a new figure in it that varies from run
    // to run makes this fail until RunOnce erases it.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["frames"], 300);
    // 300 frames of 1/60 s make 5 s, and 5 s hold 250 fixed steps of 0.02 s.
    EXPECT_EQ(a["fixedSteps"], 250);
    EXPECT_EQ(a["scene"], "Wander");
    EXPECT_GT(a["objects"].get<int>(), 2) << "some sparks are alive at the end";
    // Only the seed differs here, which shows that the hash really depends on the random walk;
    // otherwise the equality above would prove little.
    EXPECT_NE(RunOnce(scripted(8))["stateHash"], a["stateHash"]);
    EXPECT_NE(RunOnce(TinyRun(7))["stateHash"], a["stateHash"]) << "the presses were felt";
}

TEST(HeadlessRun, CityOptionIsStoredAsThePlayersChoice) {
    Options o = TinyRun(1);
    o.frames = 1;
    o.city = 4;
    EXPECT_EQ(RunOnce(o)["city"], 4);
}

TEST(HeadlessRun, ReportsAtGivenTimesShowTheRunAsItStoodThen) {
    test::TempDir dir;
    Options o = TinyRun(3);
    // Listed latest first on purpose: the run has to take them by time and not by their place in
    // the list.
    o.reportsAt = {{2.5, dir / "late.json"}, {1, dir / "early.json"}};
    Json end = RunOnce(o);
    auto read = [&](const char* name) {
        std::ifstream in(dir / name);
        return Json::parse(in);
    };
    // 1 s is 60 frames of 1/60 s, and 2.5 s is 150; the run still goes on to its full 300.
    EXPECT_EQ(read("early.json")["frames"], 60);
    EXPECT_NEAR(read("early.json")["gameTime"].get<double>(), 1, 1e-6);
    EXPECT_EQ(read("late.json")["frames"], 150);
    EXPECT_EQ(end["frames"], 300);

    // The run lasts 5 s, so a report at 6 s could not be taken. This counts as a usage error,
    // unlike the missing folder below, which is a failure to write.
    o.reportsAt = {{6, dir / "never.json"}};
    EXPECT_THROW(RunOnce(o), UsageError) << "after the end of the run";
    o.reportsAt = {{1, dir / "no-such-folder/r.json"}};
    EXPECT_THROW(RunOnce(o), std::runtime_error);
}

TEST(HeadlessRun, FrameTimesCountFromTheMeasuringTimeOn) {
    Options o = TinyRun(3);
    EXPECT_EQ(RunOnce(o)["framesTimed"], 300);
    // 300 frames last 5 s, so measuring from 4 s leaves 1 s, or 60 frames. The run itself is not
    // shortened.
    o.measureFrom = 4;
    Json late = RunOnce(o);
    EXPECT_EQ(late["framesTimed"], 60) << "the last second of five";
    EXPECT_EQ(late["measuredFrom"], 4);
    EXPECT_EQ(late["frames"], 300);
}

TEST(HeadlessRun, AMessageRepeatedThroughTheRunIsSaidOnceAndCountedAtItsEnd) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so the previous one is put back before the
    // ASSERT below, which may leave the test early.
    const log::Sink previous =
        log::SetSink([&](log::Level, const std::string& m) { lines.push_back(m); });
    {
        Options o = TinyRun(1);
        o.frames = 30;
        HeadlessRun run(o, [](Engine& e) {
            e.Service<LevelData>()->Register<Wanderer>();
            // The hook logs once per frame, so 30 frames give the 30 in the closing message.
            e.AddFrameStartHook([] { log::Repeating(log::Level::Warning, "the same again"); });
        });
        run.Run();
        // Must be checked inside the block: the line with the count comes when the run object is
        // destroyed at the closing brace.
        EXPECT_EQ(lines.size(), 1u) << "said once while the run lasts";
    }
    log::SetSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "the same again (30 times in this run)");
}

// A heap of crates falling onto a slab: enough awake bodies for the comparison with the bare
// library to be made.
TEST(HeadlessRun, PhysicsFloorSetsOurStepAgainstTheBareLibrarysAtThePeak) {
    Options o = TinyRun(1);
    o.scene = "Heap";
    // 90 frames are 1.5 s, short enough for the crates to be still falling and awake when the
    // comparison is made.
    o.frames = 90;
    o.physicsFloor = true;
    Json r = RunOnce(o);
    ASSERT_TRUE(r["physicsFloor"].is_object()) << r.dump();
    const Json& floor = r["physicsFloor"];
    EXPECT_EQ(floor["awakeBodies"], 64);
    EXPECT_EQ(floor["awakeAfterSteps"], 64) << "the heap is still falling";
    // Taken from the constants, so changing the number of windows or of steps in a window needs no
    // change here.
    EXPECT_EQ(floor["steps"], app::PhysicsFloor::kWindows * app::PhysicsFloor::kSteps);
    EXPECT_GT(floor["bareStepMs"].get<double>(), 0);
    EXPECT_GT(floor["fixedStepMs"].get<double>(), 0);
    EXPECT_GT(floor["libraryStepMs"].get<double>(), 0);
    // Only the order of the two times is checked, as their sizes depend on the machine.
    EXPECT_LT(floor["libraryStepMs"].get<double>(), floor["fixedStepMs"].get<double>())
        << "the library's step is part of ours";
    EXPECT_NEAR(floor["ratio"].get<double>(),
                floor["fixedStepMs"].get<double>() / floor["bareStepMs"].get<double>(), 1e-9);
    const Json& probes = floor["probes"];
    ASSERT_EQ(probes.size(), 1u) << "the heap reaches its peak at once";
    // With a single probe, the headline figures have to be that probe's own, copied exactly and
    // not averaged or measured again.
    for (const char* key : {"awakeBodies", "fixedStepMs", "libraryStepMs", "bareStepMs"})
        EXPECT_EQ(probes[0][key], floor[key]) << key;
    const Json& scaling = floor["scaling"];
    ASSERT_EQ(scaling.size(), 1u) << "all 64 awake throughout: " << scaling.dump();
    EXPECT_EQ(scaling[0]["awakeFrom"], 0);
    EXPECT_LT(scaling[0]["steps"].get<int>(), r["fixedSteps"].get<int>())
        << "the steps right after each copy are left out";
    EXPECT_GT(scaling[0]["usPerAwake"].get<double>(), 0);
    EXPECT_EQ(r["peakRigidbodiesAwake"], 64);

    // The comparison is made only on request; without the option the key is absent, not null.
    o.physicsFloor = false;
    EXPECT_FALSE(RunOnce(o).contains("physicsFloor"));
}

TEST(Script, EventsAreSortedByTimeAndTapsBecomeDownThenUp) {
    // The entry at 0.5 s is written second and has to come out first. The two at 1 s keep the
    // order they were written in, the tap before the down. The tap stays one event of kind Tap, so
    // three entries give three events.
    auto events = ParseScript(R"([{"t": 1, "do": "tap", "at": [10, 20]},
                                  {"t": 0.5, "do": "press", "name": "Bomb"},
                                  {"t": 1, "do": "down", "world": [1, 2, 3]}])",
                              "s.json")
                      .events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Press);
    EXPECT_EQ(events[0].name, "Bomb");
    EXPECT_EQ(events[1].kind, ScriptEvent::Kind::Tap);
    EXPECT_EQ(*events[1].at, Vec2(10, 20));
    EXPECT_EQ(*events[2].world, Vec3(1, 2, 3));
}

TEST(Script, BadScriptsAreRefusedBeforeTheRun) {
    // The words to look for include the path to the faulty value: /0/do is key "do" of the first
    // event, and /events/0/do the same inside a session object. The large numbers sit just past a
    // limit: 1e39 is beyond a float (about 3.4e38), 1e999 beyond a double, and
    // 18446744073709551616 is 2 to the 64th, one more than an unsigned 64-bit seed can hold.
    const test::BadCase cases[] = {
        {"not a list", R"({"t": 1})", {"s.json", "a list of events"}},
        {"unknown kind",
         R"([{"t": 1, "do": "jump", "at": [1, 1]}])",
         {"/0/do", "down, move, up, tap, press, scroll or pinch", "jump"}},
        {"no time", R"([{"do": "tap", "at": [1, 1]}])", {"/0/t", "time"}},
        {"negative time",
         R"([{"t": -1, "do": "tap", "at": [1, 1]}])",
         {"/0/t", "0 seconds or more"}},
        {"no place", R"([{"t": 1, "do": "tap"}])", {"/0", "\"at\"", "\"world\""}},
        {"short place", R"([{"t": 1, "do": "tap", "at": [1]}])", {"/0/at", "[x, y]"}},
        {"press without a name", R"([{"t": 1, "do": "press"}])", {"/0", "name"}},
        {"unknown key", R"([{"t": 1, "do": "tap", "at": [1, 1], "speed": 3}])", {"/0/speed"}},
        {"scroll without notches", R"([{"t": 1, "do": "scroll"}])", {"/0/by", "wheel notches"}},
        {"scroll at a place",
         R"([{"t": 1, "do": "scroll", "by": 1, "at": [1, 1]}])",
         {"/0", "\"by\" only"}},
        {"pinch to nothing", R"([{"t": 1, "do": "pinch", "by": 0}])", {"/0/by", "0.01 to 100"}},
        {"tap by",
         R"([{"t": 1, "do": "tap", "at": [1, 1], "by": 2}])",
         {"/0/by", "scroll and pinch"}},
        {"not JSON", "[{]", {"s.json", "not valid JSON"}},
        {"session without events", R"({"seed": 1})", {"s.json", "\"events\""}},
        {"unknown session key", R"({"speed": 2, "events": []})", {"/speed", "frameMicros"}},
        {"negative seed", R"({"seed": -1, "events": []})", {"/seed", "0 or more"}},
        {"tiny size", R"({"size": [8, 100], "events": []})", {"/size", "16 or more"}},
        {"fractional choice",
         R"({"prefs": {"City": 1.5}, "events": []})",
         {"/prefs/City", "an integer"}},
        {"empty frame", R"({"frameMicros": [16667, 0], "events": []})", {"/frameMicros/1"}},
        {"bad session event",
         R"({"events": [{"t": 1, "do": "jump", "at": [1, 1]}]})",
         {"/events/0/do", "jump"}},
        // Hostile ones.
        {"time beyond a double",
         R"([{"t": 1e999, "do": "tap", "at": [1, 1]}])",
         {"s.json", "not valid JSON", "beyond the range"}},
        {"place beyond a float", R"([{"t": 1, "do": "tap", "at": [1e39, 1]}])", {"/0/at"}},
        {"key given twice", R"([{"t": 1, "t": 2, "do": "tap", "at": [1, 1]}])", {"/0/t", "twice"}},
        {"size past a texture",
         R"({"size": [100000, 100], "events": []})",
         {"/size", "at most 16384"}},
        {"seed past 64 bits", R"({"seed": 18446744073709551616, "events": []})", {"/seed"}},
        {"choice wrapping to -1",
         R"({"prefs": {"City": 18446744073709551615}, "events": []})",
         {"/prefs/City", "an integer"}},
        {"nested 100,000 deep",
         std::string(100000, '[') + std::string(100000, ']'),
         {"s.json", "levels of nesting"}},
    };
    // ParseScript works on the text itself; "s.json" is only the name that its messages give, and
    // no such file is needed.
    test::ExpectRefused(cases, [](const std::string& text) { ParseScript(text, "s.json"); });
}

TEST(Script, ARecordedSessionReadsBackAsWritten) {
    Script recorded;
    // The largest 64-bit value: a seed that passed through a double or a signed integer on its way
    // would come back changed.
    recorded.seed = 18446744073709551615ull;
    recorded.scene = "Main";
    recorded.size = IVec2(800, 600);
    recorded.prefs = {{"City", 9}, {"Weather", -2}};
    recorded.frameMicros = {16667, 100000, 1};
    // The second field is the running number of the event, taken from the list's size before the
    // push: 0, 1, 2 here and 3, 4 in the loop below.
    for (auto [t, kind, at] : {std::tuple{0.0083335, ScriptEvent::Kind::Down, Vec2(0.5f, 1.25f)},
                               {1234.5678901234, ScriptEvent::Kind::Move, Vec2(1e-3f, 719.5f)},
                               {1234.6, ScriptEvent::Kind::Up, Vec2(3, 4)}})
        recorded.events.push_back({t, recorded.events.size(), kind, at, std::nullopt, ""});
    // Both events share the time 1235, so their order has to survive writing and reading for the
    // comparison by index to hold.
    for (auto [kind, by] :
         {std::pair{ScriptEvent::Kind::Scroll, -2.5f}, {ScriptEvent::Kind::Pinch, 1.125f}})
        recorded.events.push_back(
            {1235, recorded.events.size(), kind, std::nullopt, std::nullopt, "", by});

    Script read = ParseScript(WriteScript(recorded), "r.json");
    EXPECT_EQ(read.seed, recorded.seed);
    EXPECT_EQ(read.scene, recorded.scene);
    EXPECT_EQ(read.size, recorded.size);
    EXPECT_EQ(read.prefs, recorded.prefs);
    EXPECT_EQ(read.frameMicros, recorded.frameMicros);
    ASSERT_EQ(read.events.size(), recorded.events.size());
    for (size_t i = 0; i < read.events.size(); ++i) {
        // Compared exactly, without a tolerance: a time such as 1234.5678901234 has to be written
        // with enough digits to give back the same double.
        EXPECT_EQ(read.events[i].t, recorded.events[i].t) << "times are kept whole";
        EXPECT_EQ(read.events[i].kind, recorded.events[i].kind);
        EXPECT_EQ(read.events[i].at, recorded.events[i].at);
        EXPECT_EQ(read.events[i].by, recorded.events[i].by);
    }
    // The frame durations a window measures are kept to the microsecond, and both sides step
    // by the same float.
    EXPECT_EQ(FrameMicros(1.0f / 60), 16667u);
    // A frame of no length is recorded as 1 microsecond, because ParseScript refuses a 0 in
    // "frameMicros" and the recording could not be read back.
    EXPECT_EQ(FrameMicros(0), 1u);
    EXPECT_EQ(FrameSeconds(16667), static_cast<float>(0.016667));
}

TEST(Options, BadCommandLinesAreRefused) {
    // Besides malformed values, the list holds options that clash (--frames with --seconds,
    // --headless with --record) and one that lacks its partner (--audio-out without --headless).
    const std::vector<std::vector<std::string>> bad = {{"--frames"},
                                                       {"--frames", "99999999999"},
                                                       {"--seconds", "1e999"},
                                                       {"--size", "100000x100"},
                                                       {"--frames", "ten"},
                                                       {"--size", "100"},
                                                       {"--size", "0x0"},
                                                       {"--frames", "1", "--seconds", "1"},
                                                       {"--dt", "0"},
                                                       {"--screenshot-at", "x.png"},
                                                       {"--report-at", "2"},
                                                       {"--report-at", "-1:r.json"},
                                                       {"--measure-from", "soon"},
                                                       {"--city", "-1"},
                                                       {"--graphics", "-1"},
                                                       {"--headless", "--record", "r.json"},
                                                       {"--audio-out", "mix.wav"},
                                                       {"--wat"}};
    for (auto& args : bad)
        EXPECT_THROW(ParseOptions(args), UsageError) << args[0];
    // The timed options are split at the colon: "1.5:a.png" becomes the pair of 1.5 s and "a.png".
    Options o =
        ParseOptions({"--headless", "--size", "800x600", "--screenshot-at", "1.5:a.png",
                      "--report-at", "3:r.json", "--physics-floor", "--measure-from", "20"});
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.screenshotsAt.at(0).first, 1.5);
    EXPECT_EQ(o.screenshotsAt.at(0).second, "a.png");
    EXPECT_EQ(o.reportsAt.at(0), std::make_pair(3.0, std::string("r.json")));
    EXPECT_TRUE(o.physicsFloor);
    EXPECT_EQ(o.measureFrom, 20);
    EXPECT_EQ(ParseOptions({"--graphics", "0"}).prefs.at("Resolution"), 0)
        << "the level is stored as the player's choice";
}

TEST(HeadlessRun, ARunOfMoreFramesThanItCanCountIsRefused) {
    for (double seconds : {1e300, 1e9}) {
        Options o = TinyRun(1);
        // Takes back TinyRun's 300 frames, so that the length comes from the seconds alone.
        o.frames = -1;
        o.seconds = seconds;
        // The constructor has to throw; Run is not reached. At 60 frames per second, 1e9 s would
        // be 6e10 frames, past a 32-bit count, and 1e300 s is past a 64-bit one as well.
        EXPECT_THROW(HeadlessRun run(o), UsageError) << seconds;
    }
}

TEST(Binary, BadLevelDataOrScriptExitsWithStatus2AndOneMessage) {
    test::TempDir dir;
    std::ofstream(dir / "bad.json") << R"([{"t": 1, "do": "jump", "at": [1, 1]}])";
    std::ofstream(dir / "huge.json") << R"([{"t": 1e999, "do": "tap", "at": [1, 1]}])";
    // Opening a FIFO for reading waits until somebody writes to it, and /dev/zero never ends, so
    // both have to be turned down by their file type or the run would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "data/scenes");
    std::ofstream(dir / "data/scenes/Wide.json") << R"({"objects": [{"position": [0, 1e39, 0]}]})";
    std::ofstream(dir / "data/scenes/Twice.json") << R"({"objects": [], "objects": []})";
    const std::pair<std::string, std::string> cases[] = {
        {std::string("--data ") + SMITHEREENS_TEST_DATA_DIR + " --scene Broken",
         "Broken.json: /objects/0/components/0/type"},
        {"--script " + (dir / "bad.json"), "bad.json: /0/do"},
        {"--script " + (dir / "huge.json"), "huge.json: not valid JSON at line 1"},
        {"--script /dev/zero", "/dev/zero: a regular file"},
        {"--script " + (dir / "fifo.json"), "fifo.json: a regular file"},
        {"--script " + (dir / "none.json"), "none.json: a readable file"},
        {"--data " + (dir / "data") + " --scene Wide", "Wide.json: /objects/0/position"},
        {"--data " + (dir / "data") + " --scene Twice", "Twice.json: /objects: each key once"},
    };
    for (const auto& [args, message] : cases) {
        // A fresh string for each case, because RunBinary appends; otherwise the count of lines
        // would include the earlier messages.
        std::string out;
        EXPECT_EQ(RunBinary("--headless --frames 1 " + args, out), 2) << args;
        EXPECT_NE(out.find(message), std::string::npos) << out;
        // One newline over both output streams: the message is a single line, with no second
        // complaint from further up the call chain.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(Binary, AReportThatCannotBeWrittenFailsTheRun) {
    std::string out;
    // /dev/full can be opened, but writing to it fails as on a full disk, so checking only that
    // the file opened would not be enough. The status is 1 here, where bad input gives 2.
    EXPECT_EQ(RunBinary("--headless --frames 1 --no-render --report /dev/full", out), 1) << out;
    EXPECT_NE(out.find("could not write the report to /dev/full"), std::string::npos) << out;
}

// A bomb on the city, heard: the mix goes to a WAV file of the run's length and the report
// says how loud it was; a file that cannot be written fails the run, the report still kept.
TEST(Binary, TheMixOfAHeadlessRunIsWrittenAndMeasured) {
    test::TempDir dir;
    std::ofstream(dir / "bomb.json")
        << R"([{"t": 0.3, "do": "press", "name": "Bomb"}, {"t": 0.5, "do": "tap", "at": [640, 300]}])";
    const std::string run = "--headless --no-render --seconds 3 --script " + (dir / "bomb.json") +
                            " --report " + (dir / "r.json");
    std::string out;
    ASSERT_EQ(RunBinary(run + " --audio-out " + (dir / "mix.wav"), out), 0) << out;
    const AudioClip mix = LoadWav(dir / "mix.wav");
    EXPECT_EQ(mix.Channels(), 2);
    // A frame holds one sample for each channel, so 3 s give three times the mix rate, not six
    // times.
    EXPECT_EQ(mix.Frames(), 3u * kMixRate);
    // Compares by size without regard to sign, but returns the sample with its sign, hence the abs
    // in the checks below.
    const float loudest =
        *std::max_element(mix.Samples().begin(), mix.Samples().end(),
                          [](float a, float b) { return std::abs(a) < std::abs(b); });
    Json r = Json::parse(std::ifstream(dir / "r.json"));
    EXPECT_GT(std::abs(loudest), 0.05f) << "the bomb is heard";
    // Two bounds in a chain: the file is no louder than the peak the report gives, and that peak
    // stays within the mixer's default ceiling. The small margin allows for rounding.
    EXPECT_LE(std::abs(loudest), r["audio"]["peak"].get<float>() + 1e-4f);
    EXPECT_LE(r["audio"]["peak"].get<float>(), Mixer::Settings{}.ceiling + 1e-4f);
    ASSERT_TRUE(r["audio"]["loudnessLufs"].is_number()) << r["audio"];
    EXPECT_GT(r["audio"]["loudnessLufs"].get<double>(), -50);
    EXPECT_LT(r["audio"]["loudnessLufs"].get<double>(), 0);

    // Writes its report to the same path as the first run, so the file is read again below before
    // anything is compared.
    ASSERT_EQ(RunBinary(run + " --audio-out /dev/full", out), 1) << out;
    EXPECT_NE(out.find("/dev/full: cannot write"), std::string::npos) << out;
    r = Json::parse(std::ifstream(dir / "r.json"));
    EXPECT_EQ(r["audio"]["fileError"], "/dev/full: cannot write");
    EXPECT_TRUE(r["audio"]["loudnessLufs"].is_number()) << "the rest of the report stands";
}

TEST(Binary, HelpNamesEveryOptionOfAHeadlessRun) {
    std::string help;
    ASSERT_EQ(RunBinary("--help", help), 0);
    // Looks for the option at the start of an indented line with a space after it, so that
    // "--report" is not found inside "--report-at".
    for (const char* option :
         {"--headless", "--frames", "--seconds", "--dt", "--seed", "--size", "--scene", "--city",
          "--graphics", "--data", "--prefs-dir", "--script", "--report", "--help", "--version"})
        EXPECT_NE(help.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    std::string version;
    ASSERT_EQ(RunBinary("--version", version), 0);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(version.rfind("smithereens ", 0), 0u) << version;
}

TEST(Binary, ReportGoesToTheNamedFile) {
    test::TempDir dir;
    std::filesystem::path file = dir / "report.json";
    std::string out;
    // Long enough for the first merge pass, half a second in.
    ASSERT_EQ(RunBinary("--headless --frames 40 --report " + file.string(), out), 0) << out;
    std::ifstream in(file);
    Json r = Json::parse(in);
    EXPECT_EQ(r["frames"], 40);
    // No scene is named on the command line, so this also pins down the default one.
    EXPECT_EQ(r["scene"], "Main");
    for (const char* key :
         {"fixedSteps", "gameTime", "city", "objects", "frameCpuMs", "fixedStepCpuMs", "peakRssMiB",
          "carsActive", "carsSpawned", "carsExploded"})
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_TRUE(r["frameCpuMs"].contains("p99"));
    // What the frame's parts took, as shares of all frames' time.
    double shares = 0;
    for (const char* part : {"physics", "render", "merge"}) {
        ASSERT_TRUE(r["share"].contains(part)) << part;
        const double share = r["share"][part].get<double>();
        EXPECT_GE(share, 0) << part;
        shares += share;
    }
    // Holds only while the parts do not overlap: time counted under two of them could push the sum
    // past the whole.
    EXPECT_LE(shares, 1);
    std::filesystem::remove(file);
}

} // namespace
} // namespace sm::app
