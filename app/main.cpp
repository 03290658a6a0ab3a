// smithereens: the game in a window, or a headless run (see --help).

#include "app/BrowserRun.h"
#include "app/Options.h"
#include "app/Run.h"
#include "app/WindowRun.h"
#include "engine/render/GlContext.h"
#include "engine/scene/Fields.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace sm;
using namespace sm::app;

constexpr int kExitFailed = 1;
constexpr int kExitBadData = 2;
constexpr int kExitUsage = 64;

/// Writes the report where the options say (standard output without a file); false when
/// the file could not be written, which has been said.
bool WriteReport(const Options& o, const Json& report) {
    if (o.reportFile.empty()) {
        std::cout << report.dump(2) << "\n";
        return true;
    }
    std::ofstream out(o.reportFile);
    out << report.dump(2) << "\n";
    out.close(); // what is still buffered fails here on a full disk
    if (!out) {
        std::fprintf(stderr, "smithereens: could not write the report to %s\n",
                     o.reportFile.c_str());
        return false;
    }
    return true;
}

int Headless(const Options& o) {
    HeadlessRun run(o);
    const bool written = WriteReport(o, run.Run());
    if (!run.AudioOutError().empty())
        std::fprintf(stderr, "smithereens: %s\n", run.AudioOutError().c_str());
    return written && run.AudioOutError().empty() ? 0 : kExitFailed;
}

/// Whether pictures can be drawn here without a display (EGL without a surface).
bool HeadlessDrawingWorks(const Options& o) {
    try {
        GlContext::CreateHeadless({{o.width, o.height}});
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

/// The demo that ./play shows where no window can be opened.
Options DemoOptions(Options o, const std::filesystem::path& exe) {
    o.headless = true;
    if (o.frames < 0 && o.seconds < 0)
        o.seconds = 20;
    std::filesystem::path script =
        (o.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(o.dataDir)) / "scripts" /
        "demo.json";
    if (o.scriptFile.empty() && std::filesystem::exists(script))
        o.scriptFile = script.string();
    if (o.reportFile.empty())
        o.reportFile = (exe.parent_path() / "demo-report.json").string();
    // A newcomer without a display sees how the demo ended in a picture beside the report.
    if (o.screenshot.empty() && !o.noRender && HeadlessDrawingWorks(o))
        o.screenshot = std::filesystem::path(o.reportFile).replace_extension(".png").string();
    return o;
}

/// What the demo did, in a few words, for whoever ran ./play without a display.
void PrintDemoSummary(const Options& o, const Json& report) {
    std::printf("Demo: %.0f s of city %d: %d of %d storeys broken, %d cars exploded, frame CPU "
                "time %.1f ms (median) and %.1f ms (99th percentile).\n",
                report.value("gameTime", 0.0), report.value("city", 0),
                report.value("blocksShattered", 0), report.value("blocksTotal", 0),
                report.value("carsExploded", 0),
                report.value(Json::json_pointer("/frameCpuMs/p50"), 0.0),
                report.value(Json::json_pointer("/frameCpuMs/p99"), 0.0));
    std::printf("Demo report: %s\n", o.reportFile.c_str());
    if (!o.screenshot.empty())
        std::printf("Picture of its end: %s\n", o.screenshot.c_str());
}

int Main(const std::vector<std::string>& args, const std::filesystem::path& exe) {
    Options o = ParseOptions(args);
    if (o.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("smithereens %s\n", SMITHEREENS_VERSION);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls the frames back once this has returned.
    RunInBrowser(o);
    return 0;
#endif
    if (o.headless)
        return Headless(o);
    try {
        WindowRun run(o);
        return run.Run();
    } catch (const DisplayUnavailable& e) {
        if (!o.playOrDemo)
            throw std::runtime_error(std::string("no window can be opened: ") + e.what() +
                                     " (--headless runs without one)");
        std::printf("No window can be opened here (%s); running the headless demo instead.\n",
                    e.what());
    }
    Options demo = DemoOptions(o, exe);
    HeadlessRun run(demo);
    Json report = run.Run();
    if (!WriteReport(demo, report))
        return kExitFailed;
    PrintDemoSummary(demo, report);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Main(args, std::filesystem::absolute(argv[0]).lexically_normal());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "smithereens: %s\n", e.what());
        return kExitUsage;
    } catch (const LoadError& e) {
        std::fprintf(stderr, "smithereens: %s\n", e.what());
        return kExitBadData;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "smithereens: %s\n", e.what());
        return kExitFailed;
    }
}
