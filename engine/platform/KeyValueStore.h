#pragma once
// The player's stored choices: a few named integers in a small JSON file in the user's config
// directory. Every change goes to disk at once and atomically, so a crash or a full disk leaves
// either the old file or the new one, never an empty or torn one. A file that is missing or
// damaged in any way reads as no keys and is replaced whole by the next write. A file that is
// a symbolic link is written through it, the link kept; temporary files that a killed save
// left beside the file are removed when the store is opened.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace sm {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.json";

    /// Looks up an environment variable; nullptr when it is unset.
    using EnvLookup = std::function<const char*(const char*)>;

    /// $XDG_CONFIG_HOME/smithereens when that is set and absolute, else
    /// $HOME/.config/smithereens; empty when neither gives an absolute path.
    static std::filesystem::path DefaultDirectory(const EnvLookup& env = [](const char* name) {
        return std::getenv(name);
    });

    /// Called once the new contents are written and synced, just before they replace the old
    /// file; returning false abandons the save right there. This is the most fragile moment of
    /// a save, and tests stop it here to prove the old file survives.
    using BeforeReplace = std::function<bool()>;

    /// Reads the store in `directory` (created, mode 0700, by the first write). An empty path
    /// keeps the values in memory only, for runs that must leave no trace.
    explicit KeyValueStore(std::filesystem::path directory, BeforeReplace beforeReplace = {});

    /// The store in DefaultDirectory(); in memory only, with a warning, when there is none.
    static KeyValueStore OpenDefault();

    bool Has(const std::string& key) const;
    /// `fallback` when the key is missing (a damaged file has no keys).
    int GetInt(const std::string& key, int fallback = 0) const;
    /// Every stored key and its value.
    const std::map<std::string, int>& Values() const { return values_; }

    // Each change is written to disk before it returns. False when the file could not be
    // written: the old file stays as it was, the new values are kept in memory and go to disk
    // with the next write that succeeds. A key that is not valid UTF-8 cannot be stored in
    // the file and is refused outright.
    bool SetInt(const std::string& key, int value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    bool Save();

    /// Where the file lives; empty for a store kept in memory.
    const std::filesystem::path& FilePath() const { return file_; }

private:
    void Load();
    void Report(const std::string& problem);

    std::filesystem::path directory_;
    std::filesystem::path file_;
    BeforeReplace beforeReplace_;
    std::map<std::string, int> values_;
    // A disk that stays full would otherwise log at every change: one warning per run of
    // failures, and quiet again once a write succeeds.
    bool failing_ = false;
};

} // namespace sm
