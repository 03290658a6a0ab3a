#pragma once
// What the game asks of the application around it: how fast to draw, whether to keep the screen
// on, when to stop, how big the screen is, opening a web page in the user's browser, and where
// the player's photos go.
//
// Where things are in engine/platform, what the game needs of the machine, each behind an
// interface that headless runs and tests can drive: AppControl.h (this), Pointer.h (the mouse
// or first touch, and the zoom gestures, a frame at a time), Clock.h (local date and time; a
// stepping clock for headless runs), KeyValueStore.h (the player's stored choices, written
// atomically) and UserFolders.h (the user's pictures folder). The window, GL context and audio
// device live in engine/render and engine/audio.

#include "engine/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sm {

/// Starts a program from an argument vector and does not wait for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    /// argv[0] is looked up in PATH. False when the program could not be started.
    virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

/// posix_spawnp straight into the program: no shell ever sees the arguments. Finished children
/// are reaped at the next launch and at destruction, without ever blocking.
class SpawnLauncher final : public ProgramLauncher {
public:
    SpawnLauncher() = default;
    SpawnLauncher(const SpawnLauncher&) = delete;
    SpawnLauncher& operator=(const SpawnLauncher&) = delete;
    ~SpawnLauncher() override { Reap(); }

    bool Launch(const std::vector<std::string>& argv) override;

private:
    void Reap();
    std::vector<pid_t> children_;
};

/// An absolute http or https address with a host, made only of the characters an address may
/// hold (no spaces, no control characters, no user name or password).
bool IsOpenableUrl(std::string_view url);

class AppControl {
public:
    static constexpr int kDefaultFrameRate = -1;

    explicit AppControl(
        std::unique_ptr<ProgramLauncher> launcher = std::make_unique<SpawnLauncher>());

    /// Frames per second to aim for; kDefaultFrameRate leaves it to the platform.
    int TargetFrameRate() const { return targetFrameRate_; }
    /// Any value below 1 means the platform's default.
    void SetTargetFrameRate(int framesPerSecond);

    bool KeepScreenAwake() const { return keepScreenAwake_; }
    void SetKeepScreenAwake(bool awake) { keepScreenAwake_ = awake; }

    /// Asks the main loop to stop after the current frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    /// In pixels; set by the window, or by a headless run from its options.
    IVec2 ScreenSize() const { return screenSize_; }
    int ScreenWidth() const { return screenSize_.x; }
    int ScreenHeight() const { return screenSize_.y; }
    void SetScreenSize(int width, int height);

    /// Replaces what starts the browser (tests and runs that must keep it shut).
    void SetLauncher(std::unique_ptr<ProgramLauncher> launcher) { launcher_ = std::move(launcher); }

    /// Opens the address with xdg-open. False when the address is refused by IsOpenableUrl
    /// or the opener could not be started; whether a browser then shows it is not waited for.
    bool OpenUrl(const std::string& url);

    /// Where photos go: the folder the run was given (--pictures-dir), else the user's
    /// pictures folder (UserPicturesFolder); empty when neither is known.
    std::filesystem::path PicturesFolder() const;
    void SetPicturesFolder(std::filesystem::path folder) { picturesFolder_ = std::move(folder); }
    /// In a browser the page's file system is out of the player's reach, so a file saved for
    /// them is handed over as a download: true then. A desktop keeps it where it was written.
    bool OfferDownload(const std::filesystem::path& file);

private:
    std::unique_ptr<ProgramLauncher> launcher_;
    std::filesystem::path picturesFolder_;
    IVec2 screenSize_{0, 0};
    int targetFrameRate_ = kDefaultFrameRate;
    bool keepScreenAwake_ = false;
    bool quitRequested_ = false;
};

} // namespace sm
