// smithereens: the game in a window, or a headless run (see --help).

#include "app/Options.h"
#include "app/Run.h"
#include "app/WindowRun.h"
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

int Headless(const Options& o) {
    HeadlessRun run(o);
    Json report = run.Run();
    if (o.reportFile.empty()) {
        std::cout << report.dump(2) << "\n";
        return 0;
    }
    std::ofstream out(o.reportFile);
    out << report.dump(2) << "\n";
    out.close(); // what is still buffered fails here on a full disk
    if (!out) {
        std::fprintf(stderr, "smithereens: could not write the report to %s\n",
                     o.reportFile.c_str());
        return kExitFailed;
    }
    return 0;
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
    return o;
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
    int status = Headless(demo);
    if (status == 0)
        std::printf("Demo report: %s\n", demo.reportFile.c_str());
    return status;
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
