#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace sm::log {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
} // namespace

void Write(Level level, const std::string& message) {
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    static const char* const kPrefix[] = {"", "warning: ", "error: "};
    std::fprintf(stderr, "%s%s\n", kPrefix[static_cast<int>(level)], message.c_str());
}

Sink SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

} // namespace sm::log
