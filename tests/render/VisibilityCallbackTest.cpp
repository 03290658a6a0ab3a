// Became-visible and became-invisible calls, the same whether frames are drawn or not, and
// which camera is the main one.

#include "SceneFixture.h"

namespace sm::test {
namespace {

using Calls = std::vector<std::string>;

class VisibilityCalls : public SceneFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            StartDrawing();
        // Two cameras: the main one at the origin, a second one far to the right.
        Load(SceneOf(std::string(kOrthoCamera) + R"(,
            {"name": "Far Camera", "position": [100, 0, -10], "components": [{"type": "Camera",
                "orthographic": true, "orthographicSize": 5}]},
            {"name": "Hidden Camera", "position": [0, 0, -10], "components": [{"type": "Camera",
                "orthographic": true, "cullingMask": [9]}]},)" +
                     test::Cube("Cube", R"("position": [0, 0, 0])", "#ff0000",
                                R"(, {"type": "Recorder"})")));
    }
    Recorder& Rec() { return Get<Recorder>("Cube"); }
    Transform& CubePose() { return Object("Cube").GetTransform(); }
    /// Runs `frames` frames and returns the calls they made.
    Calls After(int frames) {
        Frames(frames);
        return Rec().Take();
    }
};

TEST_P(VisibilityCalls, OneCallEachWayWhenTheLastCameraStopsAndTheFirstStartsSeeing) {
    EXPECT_EQ(After(3), Calls{"visible"});
    EXPECT_TRUE(Get<MeshRenderer>("Cube").IsVisible());

    CubePose().SetPosition({0, 50, 0}); // out of every view
    EXPECT_EQ(After(3), Calls{"invisible"});
    EXPECT_FALSE(Get<MeshRenderer>("Cube").IsVisible());
    CubePose().SetPosition({0, 0, 0});
    EXPECT_EQ(After(3), Calls{"visible"});

    // Out of the main view into the far camera's: still seen, no call.
    CubePose().SetPosition({100, 0, 0});
    EXPECT_EQ(After(3), Calls{});
    Get<Camera>("Far Camera").SetEnabled(false);
    EXPECT_EQ(After(2), Calls{"invisible"}) << "the camera that saw it went";
    CubePose().SetPosition({0, 0, 0});
    EXPECT_EQ(After(2), Calls{"visible"});

    // A disabled renderer is seen by nobody; its object's components hear it.
    Get<MeshRenderer>("Cube").SetEnabled(false);
    EXPECT_EQ(After(2), Calls{"invisible"});
    Get<MeshRenderer>("Cube").SetEnabled(true);
    EXPECT_EQ(After(2), Calls{"visible"});

    // A deactivated object hears nothing, and starts again when it comes back.
    Object("Cube").SetActive(false);
    Frames(2);
    Object("Cube").SetActive(true);
    EXPECT_EQ(After(2), Calls{"visible"});
}

TEST_P(VisibilityCalls, LayersTheCameraDoesNotDrawAreNotSeen) {
    EXPECT_EQ(After(1), Calls{"visible"});
    Get<Camera>("Camera").cullingMask = LayerMask::Of(9);
    EXPECT_EQ(After(1), Calls{"invisible"});
    // The hidden camera draws layer 9 only; on it, the cube is seen again.
    Object("Cube").SetLayer(9);
    EXPECT_EQ(After(1), Calls{"visible"});
    EXPECT_EQ(System().Figures().renderersVisible, 1) << "the main camera sees layer 9 now";
}

INSTANTIATE_TEST_SUITE_P(DrawnOrNot, VisibilityCalls, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Drawn" : "NotDrawn"; });

using MainCamera = SceneFixture;

TEST_F(MainCamera, TaggedElseLowestDepthElseFirstEnabled) {
    struct Case {
        const char* name;
        std::string cameras; // objects named A, B, C
        const char* expected;
    };
    auto camera = [](const char* name, const char* tag, float depth, bool enabled = true) {
        return std::string(R"({"name": ")") + name + R"(", "tag": ")" + tag +
               R"(", "components": [{"type": "Camera", "enabled": )" +
               (enabled ? "true" : "false") + R"(, "depth": )" + std::to_string(depth) + "}]}";
    };
    const Case cases[] = {
        {"tagged wins over depth",
         camera("A", "Untagged", -5) + ", " + camera("B", "MainCamera", 3), "B"},
        {"disabled tagged one does not count",
         camera("A", "Untagged", 2) + ", " + camera("B", "MainCamera", 0, false), "A"},
        {"lowest depth", camera("A", "Untagged", 2) + ", " + camera("B", "Untagged", 1), "B"},
        {"first among equals", camera("A", "Untagged", 0) + ", " + camera("B", "Untagged", 0), "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(SceneOf(c.cameras));
        ASSERT_TRUE(Camera::Main(*engine.CurrentScene()));
        EXPECT_EQ(Camera::Main(*engine.CurrentScene())->GetGameObject().Name(), c.expected);
    }
    Load(SceneOf(camera("A", "MainCamera", 0, false)));
    EXPECT_EQ(Camera::Main(*engine.CurrentScene()), nullptr);
    EXPECT_FALSE(engine.LocateWorldPoint({0, 0, 0})) << "no camera to place points with";
}

TEST_F(MainCamera, WorldPointsArePlacedThroughIt) {
    Load(SceneOf(kOrthoCamera));
    std::optional<Vec2> at = engine.LocateWorldPoint({2, -1, 7});
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 80 + 2 * 9, 1e-3f);
    EXPECT_NEAR(at->y, 45 - 1 * 9, 1e-3f);
    Object("Camera").GetTransform().Translate({2, 0, 0});
    EXPECT_NEAR(engine.LocateWorldPoint({2, -1, 7})->x, 80, 1e-3f);
}

} // namespace
} // namespace sm::test
