#pragma once
// Which renderers the cameras see, frame to frame, and when that changes. Renderers and
// cameras are plain ids (the object model's handles), so this knows nothing of scenes.
//
// A renderer becomes visible when the first camera starts to see it and invisible when the
// last one stops, so an object seen by two cameras gets one call each way. The sets come
// from CullItems, which runs whether or not anything is drawn.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace sm {

class VisibilityTracker {
public:
    struct Changes {
        std::vector<uint64_t> becameVisible;   ///< sorted by id
        std::vector<uint64_t> becameInvisible; ///< sorted by id
    };

    /// What `camera` sees now (replaces what it saw before).
    void SetVisible(uint64_t camera, std::span<const uint64_t> renderers);
    /// A camera that is gone or disabled sees nothing.
    void RemoveCamera(uint64_t camera);
    /// A destroyed renderer is dropped without a became-invisible change.
    void RemoveRenderer(uint64_t renderer);

    /// Differences between the visible set at the previous call and now.
    Changes TakeChanges();

    bool IsVisible(uint64_t renderer) const;
    bool IsVisibleTo(uint64_t camera, uint64_t renderer) const;

private:
    using Ids = std::vector<uint64_t>; ///< sorted, no repeats
    Ids Union() const;

    // Sorted vectors rather than sets: a city seen by a camera is thousands of ids, renewed
    // every frame, and a vector keeps its storage from frame to frame.
    std::map<uint64_t, Ids> seenBy_; ///< camera -> renderers
    Ids reported_;                   ///< visible at the last TakeChanges
};

} // namespace sm
