#pragma once
// The game's own binary run as a player would run it, with its exit status and everything it
// printed on either stream.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace sm::app {

/// `env` goes before the command, as a shell reads it ("SDL_VIDEODRIVER=dummy", "env -u X").
inline int RunBinary(const std::string& args, std::string& output, const std::string& env = "") {
    std::string cmd = env + " " + std::string(SMITHEREENS_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        output.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sm::app
