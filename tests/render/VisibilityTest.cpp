#include "engine/render/Visibility.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

using Ids = std::vector<uint64_t>;

// Culls `items` for `camera` and feeds the tracker ids 100 + index, as the component layer
// would with its renderer handles.
void See(VisibilityTracker& tracker, uint64_t cameraId, const CameraView& camera,
         const std::vector<DrawItem>& items) {
    Ids ids;
    for (size_t i : CullItems(camera, items))
        ids.push_back(100 + i);
    tracker.SetVisible(cameraId, ids);
}

TEST(VisibilityTracker, ReportsOnceWhenTheFirstCameraSeesAndTheLastStops) {
    auto material = std::make_shared<Material>("Unlit");
    auto box = MakeBox();
    auto at = [](float x) { return math::TRS({x, 0, 10}, math::Identity(), Vec3(1)); };
    std::vector<DrawItem> items{{box, 0, material, at(0)}, {box, 0, material, at(50)}};
    CameraView left, right;
    right.position.x = 50;

    VisibilityTracker tracker;
    See(tracker, 1, left, items);
    See(tracker, 2, right, items);
    VisibilityTracker::Changes c = tracker.TakeChanges();
    EXPECT_EQ(c.becameVisible, (Ids{100, 101}));
    EXPECT_TRUE(c.becameInvisible.empty());
    EXPECT_TRUE(tracker.IsVisibleTo(1, 100));
    EXPECT_FALSE(tracker.IsVisibleTo(1, 101));

    // Box 0 moves out of the left camera's view into the right one's: it stays visible.
    items[0].world = at(48);
    See(tracker, 1, left, items);
    See(tracker, 2, right, items);
    c = tracker.TakeChanges();
    EXPECT_TRUE(c.becameVisible.empty());
    EXPECT_TRUE(c.becameInvisible.empty());

    // Out of every view, and back.
    items[0].world = at(500);
    See(tracker, 1, left, items);
    See(tracker, 2, right, items);
    EXPECT_EQ(tracker.TakeChanges().becameInvisible, (Ids{100}));
    EXPECT_FALSE(tracker.IsVisible(100));
    items[0].world = at(0);
    See(tracker, 1, left, items);
    EXPECT_EQ(tracker.TakeChanges().becameVisible, (Ids{100}));

    // A camera going away hides what only it saw; a destroyed renderer gets no call.
    tracker.RemoveCamera(2);
    tracker.RemoveRenderer(100);
    c = tracker.TakeChanges();
    EXPECT_EQ(c.becameInvisible, (Ids{101}));
    EXPECT_TRUE(c.becameVisible.empty());
}

} // namespace
} // namespace sm
