// Runs that draw: headless screenshots through the real binary, the report's drawing
// figures, scripted world points, and ./play's way out where no window can be opened.

#include "app/Run.h"
#include "engine/render/RenderModule.h"
#include "tests/app/RunBinary.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <filesystem>
#include <fstream>
#include <memory>

namespace sm::app {
namespace {

namespace fs = std::filesystem;

const std::string kData = SMITHEREENS_APP_TEST_DATA_DIR;

/// A PNG as written: top row first, RGBA.
struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
    explicit Picture(const std::string& file) {
        int channels = 0;
        pixels.reset(stbi_load(file.c_str(), &width, &height, &channels, 4));
    }
    /// Colour at (x, y) in pixels from the bottom left, as the game counts them.
    Color At(int x, int y) const {
        const stbi_uc* p = pixels.get() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f &&
           std::abs(a.b - b.b) < 0.05f;
}

TEST(DrawingRun, ScreenshotsAreWhatThePlayerSeesAtTheirTimes) {
    test::TempDir dir;
    std::string out;
    // The test scene: a red cube at (2, 1); a blue flash at (-2, -1) from 0.2 s on.
    ASSERT_EQ(RunBinary("--headless --frames 18 --size 320x180 --data " + kData +
                            " --scene Shot --screenshot " + (dir / "end.png") +
                            " --screenshot-at 0.1:" + (dir / "early.png") + " --report " +
                            (dir / "report.json"),
                        out),
              0)
        << out;
    Picture early(dir / "early.png"), end(dir / "end.png");
    ASSERT_TRUE(early.pixels && end.pixels) << out;
    for (const Picture* p : {&early, &end}) {
        EXPECT_EQ(p->width, 320);
        EXPECT_EQ(p->height, 180);
        // 18 pixels per unit: the cube's centre at (160 + 36, 90 + 18).
        EXPECT_TRUE(Near(p->At(196, 108), {1, 0, 0}));
        EXPECT_TRUE(Near(p->At(100, 160), {0, 0, 0}));
    }
    EXPECT_TRUE(Near(early.At(124, 72), {0, 0, 0})) << "the flash comes later";
    EXPECT_TRUE(Near(end.At(124, 72), {0, 0, 1}));
    std::ifstream in(dir / "report.json");
    Json report = Json::parse(in);
    EXPECT_EQ(report["screenshots"], Json({dir / "early.png", dir / "end.png"}));
}

TEST(DrawingRun, ScreenshotsThatCannotBeTakenAreRefusedBeforeTheRun) {
    test::TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"--no-render --screenshot " + (dir / "a.png"), "leave out --no-render"},
        {"--screenshot-at 2:" + (dir / "a.png"), "after the end of the run"},
    };
    for (const auto& [args, words] : cases) {
        SCOPED_TRACE(args);
        std::string out;
        EXPECT_EQ(RunBinary("--headless --frames 3 --data " + kData + " --scene Shot " + args, out),
                  64);
        EXPECT_NE(out.find(words), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir / "a.png"));
    }
    // A folder that is not there, and a disk that is full once the file is opened.
    for (const std::string& file : {dir / "no/such/folder.png", std::string("/dev/full")}) {
        std::string out;
        EXPECT_EQ(RunBinary("--headless --frames 3 --data " + kData +
                                " --scene Shot --screenshot " + file,
                            out),
                  1)
            << file;
        EXPECT_NE(out.find("could not write the screenshot"), std::string::npos) << out;
    }
}

Options ShotRun(bool draw) {
    Options o;
    o.headless = true;
    o.dataDir = kData;
    o.scene = "Shot";
    o.frames = 15;
    o.width = 320;
    o.height = 180;
    o.noRender = !draw;
    return o;
}

Json Figures(const Options& o) {
    HeadlessRun run(o);
    Json r = run.Run();
    Json figures;
    for (const char* key : {"drawCalls", "triangles", "renderersVisible", "drawn", "stateHash"}) {
        EXPECT_TRUE(r.contains(key)) << key;
        figures[key] = r[key];
    }
    return figures;
}

TEST(DrawingRun, ReportCarriesDrawingFiguresWithOrWithoutDrawing) {
    Json drawn = Figures(ShotRun(true));
    EXPECT_EQ(drawn, Figures(ShotRun(true))) << "the same run, the same figures";
    EXPECT_TRUE(drawn["drawn"]);
    EXPECT_EQ(drawn["renderersVisible"], 2) << "the cube and the flash; the far cube is out";
    EXPECT_GE(drawn["drawCalls"]["last"].get<int>(), 2);
    EXPECT_GE(drawn["drawCalls"]["max"], drawn["drawCalls"]["last"]);
    EXPECT_EQ(drawn["triangles"], 12 + 5 * 2) << "a box and five particle quads";

    Json off = Figures(ShotRun(false));
    EXPECT_FALSE(off["drawn"]);
    EXPECT_EQ(off["renderersVisible"], 2) << "visibility does not need drawing";
    EXPECT_EQ(off["drawCalls"]["max"], 0);
    EXPECT_EQ(off["stateHash"], drawn["stateHash"]);
}

TEST(DrawingRun, WorldEventsLandWhereTheMainCameraProjectsThem) {
    test::TempDir dir;
    std::ofstream(dir / "script.json") << R"([{"t": 0, "do": "down", "world": [2, 1, 0]},
                                               {"t": 0.03, "do": "move", "world": [-4, 2.5, 30]}])";
    Options o = ShotRun(false);
    o.scriptFile = dir / "script.json";
    o.frames = 4;
    HeadlessRun run(o);
    run.Run();
    Engine& engine = run.GetEngine();
    Camera* camera = Camera::Main(*engine.CurrentScene());
    ASSERT_TRUE(camera);
    // Orthographic, 18 pixels per unit: depth does not move a point on screen.
    EXPECT_EQ(engine.GetPointer().Position(), Vec2(160 - 4 * 18, 90 + 2.5f * 18));
    EXPECT_EQ(engine.GetPointer().Position(), Vec2(camera->WorldToScreenPoint({-4, 2.5f, 30})));
    EXPECT_TRUE(engine.GetPointer().Held()) << "pressed at the first point";
}

/// ./play where no window can be opened: one line to say so, the demo and what it did, where
/// its report and the picture of its end went.
void ExpectDemoInstead(const std::string& env) {
    test::TempDir dir;
    std::string out;
    ASSERT_EQ(RunBinary("--play-or-demo --frames 3 --data " + kData + " --scene Shot --report " +
                            (dir / "demo.json"),
                        out, env),
              0)
        << out;
    EXPECT_EQ(out.rfind("No window can be opened here (", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
    EXPECT_NE(out.find("\nDemo: "), std::string::npos) << out;
    EXPECT_NE(out.find(" storeys broken, "), std::string::npos) << out;
    EXPECT_NE(out.find("Demo report: " + (dir / "demo.json") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Picture of its end: " + (dir / "demo.png") + "\n"), std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(dir / "demo.json"));
    EXPECT_GT(fs::file_size(dir / "demo.png"), 1000u);
}

TEST(PlayOrDemo, WithoutADisplayItSaysSoOnceAndRunsTheDemo) {
    // SDL's dummy video driver opens no OpenGL windows: as on a machine with no display.
    ExpectDemoInstead("SDL_VIDEODRIVER=dummy");

    std::string out;
    EXPECT_EQ(
        RunBinary("--frames 3 --data " + kData + " --scene Shot", out, "SDL_VIDEODRIVER=dummy"), 1)
        << "a plain window run has nothing to fall back on";
    EXPECT_NE(out.find("no window can be opened"), std::string::npos) << out;
}

// A server with no display server: SDL tries each of its drivers in turn (X11 and Wayland find
// nothing to talk to, its offscreen driver would draw nowhere), and none of that is printed.
TEST(PlayOrDemo, OnAServerNothingButOurLineAndTheReportIsPrinted) {
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "SDL's kmsdrm driver may open a real screen through /dev/dri";
    // Under the sanitizers: a display library that SDL loads to probe, and unloads again when
    // it finds nothing, leaves a small allocation behind that the leak checker cannot name.
    // Our own code is checked for leaks by the case above.
    ExpectDemoInstead("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u "
                      "XDG_RUNTIME_DIR ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
}

// A window on a machine with no sound card, through SDL's ALSA driver: libasound's own
// complaints stay off the output, and one line says there is no sound device.
TEST(WindowRun, WithoutASoundDeviceOneLineSaysSo) {
    std::string out;
    // Under the sanitizers: the offscreen driver's EGL libraries leave a small allocation
    // behind that the leak checker cannot name, whatever the sound driver. The window tests
    // in this process check our own code for leaks.
    ASSERT_EQ(RunBinary("--frames 3 --data " + kData + " --scene Shot", out,
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa "
                        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"),
              0)
        << out;
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 1) << out;
    if (!out.empty()) {
        EXPECT_EQ(out.rfind("audio: no sound device (", 0), 0u) << out;
    }
}

} // namespace
} // namespace sm::app
