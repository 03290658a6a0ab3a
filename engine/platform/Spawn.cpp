/*
 * Starts a child through posix_spawnp: the ChildSetup is first translated into file actions and
 * attributes, which the call applies in the child before the program runs. The caller gets the
 * process id and has to wait for the child itself.
 */
#include "engine/platform/Spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace sm {

namespace {

/// The library's spawn attributes and file actions for one start, released when it ends.
class SpawnAttributes {
public:
    explicit SpawnAttributes(const ChildSetup& setup) {
        posix_spawn_file_actions_init(&actions_);
        if (setup.quiet)
            posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        // dup2 leaves descriptor 1 without close-on-exec, so a pipe end opened with O_CLOEXEC
        // still reaches the program as its output.
        if (setup.output >= 0)
            posix_spawn_file_actions_adddup2(&actions_, setup.output, 1);
        if (setup.quiet)
            posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        short flags = POSIX_SPAWN_SETSIGMASK;
        if (setup.ownGroup) {
            // Group 0 means a new group whose id is the child's own process id.
            posix_spawnattr_setpgroup(&attributes_, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        // The mask and the group set above take effect only when their flags are passed here.
        posix_spawnattr_setflags(&attributes_, flags);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

} // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const ChildSetup& setup, int& error) {
    if (argv.empty()) {
        error = ENOENT;
        return 0;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The array must end in a null pointer; its other entries borrow argv's strings, which outlive
    // the call.
    args.push_back(nullptr);
    const SpawnAttributes attributes(setup);
    pid_t child = 0;
    error = posix_spawnp(&child, args[0], attributes.Actions(), attributes.Attributes(),
                         args.data(), environ);
    return error == 0 ? child : 0;
}

} // namespace sm
