#pragma once
// One place where the engine writes diagnostics (stderr). Tests can capture them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sm::log {

enum class Level { Info, Warning, Error };

void Write(Level level, const std::string& message);
inline void Info(const std::string& m) {
    Write(Level::Info, m);
}
inline void Warning(const std::string& m) {
    Write(Level::Warning, m);
}
inline void Error(const std::string& m) {
    Write(Level::Error, m);
}

/// A message that can come many times (a clamped push on every body a blast throws too far).
/// Within a RepeatCount it is written the first time and only counted after; outside one,
/// every time.
void Repeating(Level level, const std::string& message);

/// One run of the program (a window session, a headless run). While it lives, Repeating
/// writes each message once; at its end one line gives each message that came again and how
/// often it came in all. Runs nest: the inner one counts until it ends.
class RepeatCount {
public:
    RepeatCount();
    ~RepeatCount();
    RepeatCount(const RepeatCount&) = delete;
    RepeatCount& operator=(const RepeatCount&) = delete;

    /// Counts `message`; true the first time it comes.
    bool Add(Level level, const std::string& message);

private:
    struct Seen {
        Level level;
        std::string message;
        size_t count;
    };
    std::vector<Seen> seen_; // in the order they first came
    RepeatCount* outer_;
};

/// Replaces the sink (nullptr restores stderr). Returns the previous one.
using Sink = std::function<void(Level, const std::string&)>;
Sink SetSink(Sink sink);

} // namespace sm::log
