#include "engine/platform/AppControl.h"

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sm {
namespace {

using ::testing::ElementsAre;

class RecordingLauncher final : public ProgramLauncher {
public:
    RecordingLauncher(std::vector<std::vector<std::string>>& calls, bool succeed)
        : calls_(calls), succeed_(succeed) {}
    bool Launch(const std::vector<std::string>& argv) override {
        calls_.push_back(argv);
        return succeed_;
    }

private:
    std::vector<std::vector<std::string>>& calls_;
    bool succeed_;
};

class AppControlTest : public ::testing::Test {
protected:
    AppControlTest() {
        previousSink_ = log::SetSink([](log::Level, const std::string&) {});
    }
    ~AppControlTest() override { log::SetSink(std::move(previousSink_)); }

    AppControl MakeApp(bool launchSucceeds = true) {
        return AppControl(std::make_unique<RecordingLauncher>(calls_, launchSucceeds));
    }

    std::vector<std::vector<std::string>> calls_;

private:
    log::Sink previousSink_;
};

TEST_F(AppControlTest, OpensOnlyWellFormedWebAddressesThroughXdgOpen) {
    const char* const kAccepted[] = {
        "https://example.org",
        "http://example.org/privacy.html",
        "HTTPS://Example.org/a/b?x=1&y=two#part",
        "https://example.org:8080/p%20q;v=1,(2)*'3'~_.-!$+=:@",
        "http://127.0.0.1/",
        "http://[::1]:8000/path",
    };
    const char* const kRefused[] = {
        "",
        "example.org",
        "ftp://example.org",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https:example.org",
        "https://",
        "https:///path",
        "https://example.org/a b",
        " https://example.org",
        "https://example.org/\n",
        "https://example.org/\t",
        "https://example.org/\x7f",
        "https://exa\x01mple.org",
        "https://example.org/\xC3\xA9",
        "https://example.org/\"quoted\"",
        "https://example.org/<tag>",
        "https://example.org/`id`",
        "https://example.org/%zz",
        "https://example.org/%2",
        "https://example.org/#a#b",
        "https://user:secret@example.org/",
        "https://ex$ample.org/",
        "https://example.org:http/",
        "https://example.org:99999/",
        "https://example.org:/",
        "http://[::1/",
        "http://[::1]x/",
        "-https://example.org",
    };
    AppControl app = MakeApp();
    for (const char* url : kAccepted) {
        calls_.clear();
        EXPECT_TRUE(app.OpenUrl(url)) << url;
        EXPECT_THAT(calls_, ElementsAre(ElementsAre("xdg-open", url))) << url;
    }
    for (const char* url : kRefused) {
        calls_.clear();
        EXPECT_FALSE(app.OpenUrl(url)) << url;
        EXPECT_TRUE(calls_.empty()) << url;
    }
    EXPECT_FALSE(app.OpenUrl("https://example.org/" + std::string(3000, 'a'))) << "too long";
}

TEST_F(AppControlTest, OpenUrlFailsWhenTheOpenerCannotStart) {
    AppControl app = MakeApp(/*launchSucceeds=*/false);
    EXPECT_FALSE(app.OpenUrl("https://example.org"));
    EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(AppControlTest, SpawnLauncherPassesArgumentsVerbatimWithoutAShell) {
    test::TempDir temp;
    // Every character here means something to a shell; only a direct exec makes this name.
    const auto target = temp.Path() / "a;b&c|d$(e)`f` 'g' \"h\" *";
    SpawnLauncher launcher;
    ASSERT_TRUE(launcher.Launch({"touch", target.string()}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(target) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                            std::filesystem::directory_iterator()),
              1);

    EXPECT_FALSE(launcher.Launch({"smithereens-no-such-program"}));
    EXPECT_FALSE(launcher.Launch({}));
}

} // namespace
} // namespace sm
