// The user's pictures folder as xdg-user-dir and $HOME give it, and the program run that
// asks it: a fake xdg-user-dir earlier in PATH answers as the real one would.

#include "engine/platform/UserFolders.h"
#include "engine/platform/AppControl.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace sm {
namespace {

namespace fs = std::filesystem;

/// Sets (or, with nullopt, unsets) an environment variable, and puts it back afterwards.
class EnvSetting {
public:
    EnvSetting(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Apply(value);
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;
    ~EnvSetting() { Apply(old_); }

private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

/// A folder holding an xdg-user-dir that runs `body` as a shell script ("" for none).
void WriteProgram(const fs::path& folder, const std::string& body) {
    fs::create_directories(folder);
    if (body.empty())
        return;
    const fs::path program = folder / "xdg-user-dir";
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
}

TEST(UserPicturesFolder, IsWhatXdgUserDirNamesElseHomePictures) {
    test::TempDir dir;
    const fs::path home = dir.Path() / "home";
    const fs::path chosen = dir.Path() / "My Photos";
    fs::create_directories(home);
    fs::create_directories(chosen);
    struct Case {
        const char* what;
        std::string program; // the fake's script; "" for no xdg-user-dir at all
        bool hasHome;
        fs::path expected;
    };
    const Case cases[] = {
        {"a folder of its own", "echo '" + chosen.string() + "'", true, chosen},
        {"only for PICTURES",
         "[ \"$1\" = PICTURES ] && echo '" + chosen.string() + "' || echo /tmp", true, chosen},
        {"the home folder: none is set up", "echo \"$HOME\"", true, home / "Pictures"},
        {"a folder that is not there", "echo " + (dir.Path() / "gone").string(), true,
         home / "Pictures"},
        {"a relative path", "echo Pictures", true, home / "Pictures"},
        {"a failure", "echo '" + chosen.string() + "'; exit 1", true, home / "Pictures"},
        {"no such program", "", true, home / "Pictures"},
        {"no program and no home", "", false, fs::path()},
        {"an answer and no home", "echo '" + chosen.string() + "'", false, chosen},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bin = dir.Path() / ("bin" + std::to_string(n++));
        WriteProgram(bin, c.program);
        EnvSetting path("PATH", bin.string());
        EnvSetting homeVar("HOME", c.hasHome ? std::optional(home.string()) : std::nullopt);
        EXPECT_EQ(UserPicturesFolder(), c.expected);
    }
}

TEST(UserPicturesFolder, AFolderGivenToTheRunComesFirst) {
    AppControl app;
    app.SetPicturesFolder("/somewhere/else");
    EXPECT_EQ(app.PicturesFolder(), fs::path("/somewhere/else"));
}

TEST(ProgramOutput, HandsArgumentsOverAsTheyAreAndRefusesWhatFails) {
    const std::string tricky = "$(touch never); `id` \"quoted\" 'single' * ~";
    EXPECT_EQ(ProgramOutput({"printf", "%s", tricky}), tricky) << "no shell reads them";
    EXPECT_EQ(ProgramOutput({"printf", "%s", std::string(5000, 'x')}, 4096), std::nullopt)
        << "more than it may print";
    EXPECT_EQ(ProgramOutput({"false"}), std::nullopt) << "a failure";
    EXPECT_EQ(ProgramOutput({"smithereens-no-such-program"}), std::nullopt);
    EXPECT_EQ(ProgramOutput({}), std::nullopt);
    EXPECT_EQ(ProgramOutput({"sh", "-c", "echo err >&2; printf ok"}), "ok")
        << "errors are not output";
    EXPECT_FALSE(fs::exists("never"));
}

} // namespace
} // namespace sm
