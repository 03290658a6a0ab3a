#pragma once
// Files a run was asked to write at given game times (--screenshot-at, --report-at): kept
// earliest first, each handed out once, when the run's clock reaches its time.

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace sm::app {

class TimedFiles {
public:
    using Entry = std::pair<double, std::string>; // game time in seconds, file

    explicit TimedFiles(std::vector<Entry> due) : due_(std::move(due)) {
        std::stable_sort(due_.begin(), due_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }

    bool Empty() const { return due_.empty(); }
    /// The latest time asked for (0 when none).
    double LastTime() const { return due_.empty() ? 0.0 : due_.back().first; }

    /// Calls `write(file)` for every file not yet written whose time `gameTime` has reached,
    /// or for all of them left when `all`.
    template <class Write> void WriteDue(double gameTime, bool all, Write&& write) {
        // Frame times are sums of the frame duration: allow for their rounding.
        for (; next_ < due_.size() && (all || due_[next_].first <= gameTime + 1e-6); ++next_)
            write(due_[next_].second);
    }

private:
    std::vector<Entry> due_;
    size_t next_ = 0;
};

} // namespace sm::app
