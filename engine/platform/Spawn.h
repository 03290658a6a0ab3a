#pragma once
// Other programs started beside the game: the URL opener and the questions asked of the
// desktop (xdg-user-dir) go through one way of starting them.

#include <string>
#include <sys/types.h>
#include <vector>

namespace sm {

struct ChildSetup {
    int output = -1;       ///< where its standard output goes (-1: where the game's goes)
    bool quiet = false;    ///< no input, and its errors dropped
    bool ownGroup = false; ///< a process group of its own, so a Ctrl-C for the game spares it
};

/// Starts a program from an argument vector (argv[0] looked up in PATH, no shell) with a clean
/// signal mask whatever this thread has blocked. Its process id, or 0 with `error` set to why
/// it could not start.
pid_t StartProgram(const std::vector<std::string>& argv, const ChildSetup& setup, int& error);

} // namespace sm
