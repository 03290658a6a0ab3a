/*
 * Sends diagnostics to one process-wide sink, or to stderr while none is set. Repeating asks the
 * innermost RepeatCount whether a message is new. The counters form a stack through outer_, so
 * they must end in the reverse order of their creation.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sm::log {
namespace {
// Built on first use, so logging works even while other statics are still being constructed.
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
RepeatCount*& CurrentCount() {
    static RepeatCount* count = nullptr;
    return count;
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

void Repeating(Level level, const std::string& message) {
    RepeatCount* count = CurrentCount();
    if (!count)
        Write(level, message);
    else if (count->Add(level, message))
        Write(level, message + " (repeats are counted to the end of the run)");
}

RepeatCount::RepeatCount() : outer_(std::exchange(CurrentCount(), this)) {}

RepeatCount::~RepeatCount() {
    // Restored before the summary, which goes through Write so that an outer run does not count
    // it.
    CurrentCount() = outer_;
    for (const Seen& s : seen_)
        if (s.count > 1)
            Write(s.level, s.message + " (" + std::to_string(s.count) + " times in this run)");
}

bool RepeatCount::Add(Level level, const std::string& message) {
    auto it = std::find_if(seen_.begin(), seen_.end(),
                           [&](const Seen& s) { return s.level == level && s.message == message; });
    if (it != seen_.end()) {
        ++it->count;
        return false;
    }
    seen_.push_back({level, message, 1});
    return true;
}

Sink SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

} // namespace sm::log
