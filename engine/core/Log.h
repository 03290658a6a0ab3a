#pragma once
// One place where the engine writes diagnostics (stderr). Tests can capture them.

#include <functional>
#include <string>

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

/// Replaces the sink (nullptr restores stderr). Returns the previous one.
using Sink = std::function<void(Level, const std::string&)>;
Sink SetSink(Sink sink);

} // namespace sm::log
