/*
 * Keeps a list of seen ids for each camera and works out what appeared or vanished by comparing
 * their union with the one reported last. Every list is kept sorted and free of repeats, which the
 * binary searches, merges and set differences depend on. Changes to the lists add up silently
 * until TakeChanges is called.
 */
#include "engine/render/Visibility.h"

#include <algorithm>
#include <iterator>

namespace sm {

void VisibilityTracker::SetVisible(uint64_t camera, std::span<const uint64_t> renderers) {
    // Adds an empty list for a camera not met before.
    Ids& seen = seenBy_[camera];
    seen.assign(renderers.begin(), renderers.end());
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
}

void VisibilityTracker::RemoveCamera(uint64_t camera) {
    seenBy_.erase(camera);
}

void VisibilityTracker::RemoveRenderer(uint64_t renderer) {
    auto drop = [renderer](Ids& ids) {
        auto it = std::lower_bound(ids.begin(), ids.end(), renderer);
        if (it != ids.end() && *it == renderer)
            ids.erase(it);
    };
    for (auto& [camera, seen] : seenBy_)
        drop(seen);
    // Left in reported_, the id would come out as became-invisible at the next TakeChanges.
    drop(reported_);
}

VisibilityTracker::Ids VisibilityTracker::Union() const {
    Ids all;
    for (const auto& [camera, seen] : seenBy_) {
        size_t middle = all.size();
        all.insert(all.end(), seen.begin(), seen.end());
        // Joins two sorted runs: {1,4} and {2,4} give {1,2,4,4}, and the repeat goes after the
        // loop.
        std::inplace_merge(all.begin(), all.begin() + std::ptrdiff_t(middle), all.end());
    }
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

VisibilityTracker::Changes VisibilityTracker::TakeChanges() {
    Ids now = Union();
    Changes changes;
    // With {1,2} reported and {2,3} seen now, 3 became visible and 1 invisible.
    std::set_difference(now.begin(), now.end(), reported_.begin(), reported_.end(),
                        std::back_inserter(changes.becameVisible));
    std::set_difference(reported_.begin(), reported_.end(), now.begin(), now.end(),
                        std::back_inserter(changes.becameInvisible));
    reported_ = std::move(now);
    return changes;
}

bool VisibilityTracker::IsVisible(uint64_t renderer) const {
    return std::any_of(seenBy_.begin(), seenBy_.end(), [&](const auto& kv) {
        return std::binary_search(kv.second.begin(), kv.second.end(), renderer);
    });
}

bool VisibilityTracker::IsVisibleTo(uint64_t camera, uint64_t renderer) const {
    auto it = seenBy_.find(camera);
    return it != seenBy_.end() &&
           std::binary_search(it->second.begin(), it->second.end(), renderer);
}

} // namespace sm
