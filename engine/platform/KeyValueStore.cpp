#include "engine/platform/KeyValueStore.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The file holds a handful of integers; anything this large is not ours.
constexpr off_t kMaxFileSize = 1 << 20;

std::string ErrnoText(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    /// Closes now so the caller sees the error (a network file system reports late writes here).
    bool Close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

std::string TempPrefix(const fs::path& target) {
    return target.filename().string() + ".tmp-";
}

/// The unique temporary file a save writes first; removed unless it became the real file.
/// It is locked while it lives, through a second descriptor that outlasts the checked close,
/// so that a store opening meanwhile can tell it from one a killed save left behind.
class TempFile {
public:
    explicit TempFile(const fs::path& target)
        : path_((target.parent_path() / TempPrefix(target)).string() + "XXXXXX"),
          fd_(::mkostemp(path_.data(), O_CLOEXEC)), lock_(fd_.Valid() ? ::dup(fd_.Get()) : -1) {
        if (lock_.Valid()) {
            ::flock(lock_.Get(), LOCK_EX);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        fd_.Close();
        if (created_ && !renamed_) {
            ::unlink(path_.c_str());
        }
    }
    Fd& File() { return fd_; }
    const std::string& Path() const { return path_; }
    void MarkRenamed() { renamed_ = true; }

private:
    std::string path_;
    Fd fd_;
    Fd lock_;
    bool created_ = fd_.Valid();
    bool renamed_ = false;
};

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

/// mkdir -p with mode 0700 at every level it has to create.
std::string MakeDirectories(const fs::path& directory) {
    fs::path current;
    for (const auto& part : directory) {
        current /= part;
        // A folder already there is fine however mkdir says so (a browser's file system
        // answers EINVAL for its root).
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST && !fs::is_directory(current)) {
            return ErrnoText("cannot create", current);
        }
    }
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) {
        return ErrnoText("cannot open", directory);
    }
    if (!S_ISDIR(st.st_mode)) {
        return directory.string() + " is not a directory";
    }
    return {};
}

/// The file a save replaces: `file`, or where it leads when it is a symbolic link, so that a
/// link the player made (to keep the settings elsewhere) stays a link.
fs::path SaveTarget(fs::path file) {
    std::error_code ec;
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(file, ec)); ++hops) {
        fs::path next = fs::read_symlink(file, ec);
        if (ec) {
            break;
        }
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

/// Removes the temporary files beside `target` that killed saves left behind: a save still
/// running holds its file locked.
void RemoveLeftovers(const fs::path& target) {
    const std::string prefix = TempPrefix(target);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        Fd fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.Valid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
    }
}

/// Replaces `file` with `contents` so that at every instant the file is either whole old or
/// whole new. Returns what went wrong, or an empty string.
std::string ReplaceFile(const fs::path& directory, const fs::path& link,
                        const std::string& contents,
                        const KeyValueStore::BeforeReplace& beforeReplace) {
    if (auto error = MakeDirectories(directory); !error.empty()) {
        return error;
    }
    const fs::path file = SaveTarget(link);
    TempFile temp(file);
    if (!temp.File().Valid()) {
        return ErrnoText("cannot create a temporary file beside", file);
    }
    if (!WriteAll(temp.File().Get(), contents)) {
        return ErrnoText("cannot write", temp.Path());
    }
    if (::fsync(temp.File().Get()) != 0) {
        return ErrnoText("cannot sync", temp.Path());
    }
    if (!temp.File().Close()) {
        return ErrnoText("cannot close", temp.Path());
    }
    if (beforeReplace && !beforeReplace()) {
        return "save of " + file.string() + " interrupted before the replace";
    }
    if (::rename(temp.Path().c_str(), file.c_str()) != 0) {
        return ErrnoText("cannot replace", file);
    }
    temp.MarkRenamed();
    // The rename itself lives in the directory; without this a power cut may undo it.
    const fs::path renamedIn = file.parent_path();
    Fd dir(::open(renamedIn.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid() || ::fsync(dir.Get()) != 0) {
        return ErrnoText("cannot sync", renamedIn);
    }
    return {};
}

/// The file's bytes; nullopt when there are none to read, with the reason in `problem` unless
/// the file simply does not exist yet.
std::optional<std::string> ReadFile(const fs::path& file, std::string& problem) {
    // Non-blocking so a FIFO put in its place cannot hang the game at start-up.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        if (errno != ENOENT) {
            problem = ErrnoText("cannot open", file);
        }
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        problem = file.string() + " is not a small regular file";
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = ErrnoText("cannot read", file);
            return std::nullopt;
        }
        if (n == 0) {
            break; // shrank while we read: parse what is there, the checks below judge it
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

/// Every entry when the text is a JSON object of integers that fit an int; nullopt otherwise.
std::optional<std::map<std::string, int>> Parse(const std::string& text) {
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::map<std::string, int> values;
    for (const auto& [key, value] : json.items()) {
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) {
                return std::nullopt;
            }
        } else if (value.is_number_integer()) {
            const auto v = value.get<int64_t>();
            if (v < INT_MIN || v > INT_MAX) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        values[key] = value.get<int>();
    }
    return values;
}

bool IsValidUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

} // namespace

fs::path KeyValueStore::DefaultDirectory(const EnvLookup& env) {
    const auto absolute = [&](const char* name) -> std::optional<fs::path> {
        const char* value = env(name);
        if (value == nullptr || value[0] != '/') {
            return std::nullopt;
        }
        return fs::path(value);
    };
    if (auto config = absolute("XDG_CONFIG_HOME")) {
        return *config / "smithereens";
    }
    if (auto home = absolute("HOME")) {
        return *home / ".config" / "smithereens";
    }
    return {};
}

KeyValueStore::KeyValueStore(fs::path directory, BeforeReplace beforeReplace)
    : directory_(std::move(directory)), beforeReplace_(std::move(beforeReplace)) {
    if (!directory_.empty()) {
        file_ = directory_ / kFileName;
        Load();
    }
}

KeyValueStore KeyValueStore::OpenDefault() {
    fs::path directory = DefaultDirectory();
    if (directory.empty()) {
        log::Warning("neither $XDG_CONFIG_HOME nor $HOME is an absolute path: settings will not "
                     "be kept after this run");
    }
    return KeyValueStore(std::move(directory));
}

void KeyValueStore::Load() {
    RemoveLeftovers(SaveTarget(file_));
    std::string problem;
    const auto text = ReadFile(file_, problem);
    if (!text) {
        if (!problem.empty()) {
            log::Warning(problem + "; starting with no stored settings");
        }
        return;
    }
    if (auto values = Parse(*text)) {
        values_ = std::move(*values);
        return;
    }
    log::Warning(file_.string() + " is damaged (expected a JSON object of integers); starting "
                                  "with no stored settings, the file is rewritten at the next "
                                  "change");
}

bool KeyValueStore::Has(const std::string& key) const {
    return values_.contains(key);
}

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool KeyValueStore::SetInt(const std::string& key, int value) {
    if (!IsValidUtf8(key)) {
        log::Warning("refused a settings key that is not valid UTF-8");
        return false;
    }
    values_[key] = value;
    return Save();
}

bool KeyValueStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    return Save();
}

bool KeyValueStore::DeleteAll() {
    values_.clear();
    return Save();
}

bool KeyValueStore::Save() {
    if (file_.empty()) {
        return true;
    }
    const Json json(values_);
    const std::string error = ReplaceFile(directory_, file_, json.dump(2) + "\n", beforeReplace_);
    if (!error.empty()) {
        Report(error);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A browser's files live in memory: the page keeps the store's folder in its storage
    // (IndexedDB), to which the replaced file is copied now, whole.
    EM_ASM(Module.keepStoredFiles());
#endif
    failing_ = false;
    return true;
}

void KeyValueStore::Report(const std::string& problem) {
    if (!failing_) {
        log::Warning("settings not saved (" + problem + "); any earlier file is left as it was");
    }
    failing_ = true;
}

} // namespace sm
