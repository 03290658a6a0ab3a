#include "engine/render/Visibility.h"

#include <algorithm>
#include <iterator>

namespace sm {

void VisibilityTracker::SetVisible(uint64_t camera, std::span<const uint64_t> renderers) {
    seenBy_[camera] = std::set<uint64_t>(renderers.begin(), renderers.end());
}

void VisibilityTracker::RemoveCamera(uint64_t camera) {
    seenBy_.erase(camera);
}

void VisibilityTracker::RemoveRenderer(uint64_t renderer) {
    for (auto& [camera, seen] : seenBy_)
        seen.erase(renderer);
    reported_.erase(renderer);
}

std::set<uint64_t> VisibilityTracker::Union() const {
    std::set<uint64_t> all;
    for (const auto& [camera, seen] : seenBy_)
        all.insert(seen.begin(), seen.end());
    return all;
}

VisibilityTracker::Changes VisibilityTracker::TakeChanges() {
    std::set<uint64_t> now = Union();
    Changes changes;
    std::set_difference(now.begin(), now.end(), reported_.begin(), reported_.end(),
                        std::back_inserter(changes.becameVisible));
    std::set_difference(reported_.begin(), reported_.end(), now.begin(), now.end(),
                        std::back_inserter(changes.becameInvisible));
    reported_ = std::move(now);
    return changes;
}

bool VisibilityTracker::IsVisible(uint64_t renderer) const {
    return std::any_of(seenBy_.begin(), seenBy_.end(),
                       [&](const auto& kv) { return kv.second.count(renderer) != 0; });
}

bool VisibilityTracker::IsVisibleTo(uint64_t camera, uint64_t renderer) const {
    auto it = seenBy_.find(camera);
    return it != seenBy_.end() && it->second.count(renderer) != 0;
}

} // namespace sm
