/*
 * Decides which web addresses may be opened and hands them to the system's opener or, in a browser
 * build, to a new tab. An address passes through the checks in order: scheme, total length,
 * authority, then path, query and fragment, and one failed part refuses the whole. On a desktop
 * what passes becomes an argument vector for the launcher, which keeps the process ids of the
 * children it started until they are reaped. The rest holds the frame rate, screen size and
 * picture folder settings, and offers saved files as downloads in a browser build.
 */
#include "engine/platform/AppControl.h"

#include "engine/core/Log.h"
#include "engine/platform/Spawn.h"
#include "engine/platform/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sm {
namespace {

// Far beyond any real page address; refusing longer ones keeps a bad setting cheap.
constexpr size_t kMaxUrlLength = 2048;

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The length of a leading "http://" or "https://" (either case), 0 when there is none.
size_t SchemeLength(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), url.begin(),
                       [](char a, char b) { return a == Lower(b); })) {
            return scheme.size();
        }
    }
    return 0;
}

/// ":" and a number from 0 to 65535.
bool IsValidPort(std::string_view port) {
    // The colon and at most five characters keep the number well inside an int: ":99999" parses
    // without overflow and then fails the 65535 limit.
    if (port.size() < 2 || port.size() > 6 || port.front() != ':') {
        return false;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(port.data() + 1, port.data() + port.size(), number);
    // The parse must reach the end of the text, or ":80a" would pass as 80.
    return error == std::errc() && end == port.data() + port.size() && number <= 65535;
}

/// A name or an IPv4 address, or an IPv6 address in brackets, with an optional port.
bool IsValidAuthority(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    const bool bracketed = authority.starts_with('[');
    if (bracketed) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = authority.substr(1, close - 1);
        // "[::1]:8080" splits into "::1" and ":8080"; text after the bracket that does not start
        // with a colon fails IsValidPort.
        port = authority.substr(close + 1);
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        // The port keeps its colon, so "host:" gives ":" and is refused, while an empty port means
        // none was given.
        port = authority.substr(colon);
    }
    const auto hostChar = [bracketed](char c) {
        // "@" is in neither set, which is what refuses a user name or password before the host.
        return bracketed ? IsHex(c) || c == ':' || c == '.' : IsAlnum(c) || c == '-' || c == '.';
    };
    return !host.empty() && std::all_of(host.begin(), host.end(), hostChar) &&
           (port.empty() || IsValidPort(port));
}

/// Path, query and fragment: the characters RFC 3986 allows there, with well-formed escapes.
bool IsValidRest(std::string_view rest) {
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?#";
    int fragments = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size() || !IsHex(rest[i + 1]) || !IsHex(rest[i + 2])) {
                return false;
            }
            // Steps over the two hex digits; the loop's own increment then moves past the last
            // one.
            i += 2;
        } else if (!IsAlnum(c) && kAllowed.find(c) == std::string_view::npos) {
            return false;
        } else if (c == '#' && ++fragments > 1) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url) {
    const size_t scheme = SchemeLength(url);
    if (scheme == 0 || url.size() > kMaxUrlLength) {
        return false;
    }
    const std::string_view afterScheme = url.substr(scheme);
    // With no delimiter the search gives npos, the largest size_t, so the minimum is the full
    // length and the rest is empty, which IsValidRest accepts.
    const size_t authorityEnd = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
    return IsValidAuthority(afterScheme.substr(0, authorityEnd)) &&
           IsValidRest(afterScheme.substr(authorityEnd));
}

bool SpawnLauncher::Launch(const std::vector<std::string>& argv) {
    // Collects children that finished since the last launch, so they do not pile up as zombies in
    // a long run.
    Reap();
    if (argv.empty()) {
        return false;
    }
#ifdef __EMSCRIPTEN__
    log::Warning("cannot start " + argv[0] + ": a browser starts no programs");
    return false;
#else
    // A group of its own, so that a Ctrl-C meant for the game does not also close the browser
    // it opened.
    int error = 0;
    const pid_t pid = StartProgram(argv, {.ownGroup = true}, error);
    if (pid == 0) {
        log::Warning("cannot start " + argv[0] + ": " + std::strerror(error));
        return false;
    }
    children_.push_back(pid);
    return true;
#endif
}

void SpawnLauncher::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed; ECHILD means there is no
        // such child left to wait for, so its id is dropped.
        return result == pid || (result < 0 && errno == ECHILD);
    });
}

AppControl::AppControl(std::unique_ptr<ProgramLauncher> launcher)
    : launcher_(std::move(launcher)) {}

void AppControl::SetTargetFrameRate(int framesPerSecond) {
    targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
}

void AppControl::SetScreenSize(int width, int height) {
    screenSize_ = {std::max(width, 0), std::max(height, 0)};
}

bool AppControl::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        log::Warning("refused to open a web address that is not a plain http or https address");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page is the browser already: the address opens beside it.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
#else
    // The address is one argument of its own, and having passed the check it starts with the
    // scheme, so it cannot be read as an option.
    return launcher_->Launch({"xdg-open", url});
#endif
}

bool AppControl::OfferDownload(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
    // The whole file is read into memory as a blob. Its object URL is revoked a second after the
    // click, since revoking it at once could cut off the download.
    EM_ASM(
        {
            var path = UTF8ToString($0);
            var link = document.createElement('a');
            link.href = URL.createObjectURL(new Blob([FS.readFile(path)]));
            link.download = path.split('/').pop();
            link.click();
            setTimeout(
                function() { URL.revokeObjectURL(link.href); }, 1000);
        },
        file.c_str());
    return true;
#else
    (void)file;
    return false;
#endif
}

std::filesystem::path AppControl::PicturesFolder() const {
    return picturesFolder_.empty() ? UserPicturesFolder() : picturesFolder_;
}

} // namespace sm
