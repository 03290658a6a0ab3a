#include "engine/platform/UserFolders.h"

#include "engine/platform/Spawn.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sm {
namespace fs = std::filesystem;

namespace {

#ifndef __EMSCRIPTEN__ // a browser starts no programs
/// Closes the file descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

/// Reads `fd` to its end; false when it holds more than `maxBytes` or cannot be read.
bool ReadAll(int fd, size_t maxBytes, std::string& text) {
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > maxBytes)
            return false;
    }
}

/// Waits for the child; whether it exited with status 0.
bool ExitedCleanly(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

std::optional<fs::path> AbsoluteHome() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return std::nullopt;
    return fs::path(home);
}

/// What xdg-user-dir answers for the pictures folder, when it names one of its own.
std::optional<fs::path> ConfiguredPictures(const std::optional<fs::path>& home) {
    std::optional<std::string> answer = ProgramOutput({"xdg-user-dir", "PICTURES"});
    if (!answer)
        return std::nullopt;
    while (!answer->empty() && (answer->back() == '\n' || answer->back() == '\r'))
        answer->pop_back();
    const fs::path folder(*answer);
    std::error_code ec;
    if (!folder.is_absolute() || !fs::is_directory(folder, ec))
        return std::nullopt;
    if (home && fs::equivalent(folder, *home, ec))
        return std::nullopt;
    return folder;
}

} // namespace

std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv, size_t maxBytes) {
#ifdef __EMSCRIPTEN__
    (void)argv, (void)maxBytes;
    return std::nullopt;
#else
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    Descriptor readEnd(ends[0]), writeEnd(ends[1]);
    int error = 0;
    const pid_t child = StartProgram(argv, {.output = writeEnd.Get(), .quiet = true}, error);
    if (child == 0)
        return std::nullopt;
    writeEnd.Close(); // the child holds its own: the read ends when the child is done
    std::string text;
    const bool read = ReadAll(readEnd.Get(), maxBytes, text);
    readEnd.Close(); // a child still writing past the limit gets SIGPIPE instead of hanging
    const bool clean = ExitedCleanly(child);
    if (!read || !clean)
        return std::nullopt;
    return text;
#endif
}

fs::path UserPicturesFolder() {
    const std::optional<fs::path> home = AbsoluteHome();
    if (std::optional<fs::path> configured = ConfiguredPictures(home))
        return *configured;
    return home ? *home / "Pictures" : fs::path();
}

} // namespace sm
