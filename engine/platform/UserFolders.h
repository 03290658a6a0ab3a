#pragma once
// The user's own folders the game writes into beyond its settings: where pictures go.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sm {

/// Runs a program from an argument vector (argv[0] looked up in PATH, no shell) with no
/// input and its errors dropped, and waits for it. Its standard output, or nothing when it
/// could not be started, did not exit with status 0 or printed more than `maxBytes`.
std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv,
                                         size_t maxBytes = 4096);

/// The user's pictures folder: what `xdg-user-dir PICTURES` answers when that is an existing
/// absolute folder other than the home folder itself (its answer when none is set up), else
/// $HOME/Pictures, which need not exist yet. Empty when neither is known (no absolute $HOME).
std::filesystem::path UserPicturesFolder();

} // namespace sm
