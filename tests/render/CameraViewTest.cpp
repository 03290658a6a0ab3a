#include "engine/render/CameraView.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

CameraView Camera(ProjectionType projection) {
    CameraView c;
    c.projection = projection;
    c.fieldOfView = 50;
    c.orthographicSize = 8;
    c.position = {3, 12, -20};
    c.rotation = math::Euler(25, -30, 5);
    c.nearClip = 0.5f;
    c.farClip = 500;
    c.viewport = {0, 0, 1280, 720};
    return c;
}

class BothProjections : public ::testing::TestWithParam<ProjectionType> {};

INSTANTIATE_TEST_SUITE_P(Camera, BothProjections,
                         ::testing::Values(ProjectionType::Perspective,
                                           ProjectionType::Orthographic),
                         [](const auto& info) {
                             return info.param == ProjectionType::Perspective ? "Perspective"
                                                                              : "Orthographic";
                         });

TEST_P(BothProjections, ScreenWorldScreenRoundTrips) {
    CameraView camera = Camera(GetParam());
    for (Vec3 screen :
         {Vec3(640, 360, 10), Vec3(0, 0, 1), Vec3(1280, 720, 250), Vec3(100.5f, 650.25f, 42)}) {
        Vec3 world = camera.ScreenToWorldPoint(screen);
        ExpectNear(camera.WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, screen.z));
    }
    for (Vec3 world : {Vec3(0), Vec3(10, 0, 5), Vec3(-4, 20, 30)}) {
        Vec3 screen = camera.WorldToScreenPoint(world);
        ExpectNear(camera.ScreenToWorldPoint(screen), world, 1e-2f);
    }
}

TEST_P(BothProjections, GlMatricesPutPointsWhereWorldToScreenPointSays) {
    CameraView camera = Camera(GetParam());
    for (Vec3 world : {Vec3(0), Vec3(10, 0, 5), Vec3(-4, 20, 30)}) {
        Vec4 clip = camera.ViewProjection() * Vec4(world, 1);
        Vec3 ndc = Vec3(clip) / clip.w;
        Vec3 screen = camera.WorldToScreenPoint(world);
        EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 1280, screen.x, 0.05f);
        EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 720, screen.y, 0.05f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
        // Depth is the distance along the view direction.
        EXPECT_NEAR(screen.z, glm::dot(world - camera.position, camera.Forward()), kEps);
    }
}

TEST_P(BothProjections, RaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
    CameraView camera = Camera(GetParam());
    for (Vec2 screen : {Vec2(640, 360), Vec2(10, 700), Vec2(1200, 30)}) {
        Ray ray = camera.ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.direction), 1, kEps);
        ExpectNear(camera.WorldToScreenPoint(ray.origin), Vec3(screen, camera.nearClip), 2e-3f);
        for (float depth : {5.0f, 80.0f}) {
            Vec3 along =
                ray.GetPoint((depth - camera.nearClip) / glm::dot(ray.direction, camera.Forward()));
            ExpectNear(camera.WorldToScreenPoint(along), Vec3(screen, depth), 0.05f);
        }
    }
    Ray centre = camera.ScreenPointToRay({640, 360});
    ExpectNear(centre.direction, camera.Forward());
    if (camera.IsOrthographic())
        ExpectNear(camera.ScreenPointToRay({0, 0}).direction, camera.Forward());
}

TEST_P(BothProjections, ObjectMovedOutOfViewAndBackIsCulledThenSeen) {
    CameraView camera = Camera(GetParam());
    Vec3 ahead = camera.position + camera.Forward() * 30.0f;
    Bounds box{ahead, Vec3(1)};
    EXPECT_TRUE(camera.IsVisible(box));
    for (Vec3 away : {camera.Right() * 200.0f, -camera.Right() * 200.0f, camera.Up() * 200.0f,
                      -camera.Forward() * 60.0f, camera.Forward() * 600.0f}) {
        Bounds moved{ahead + away, Vec3(1)};
        EXPECT_FALSE(camera.IsVisible(moved)) << away.x << " " << away.y << " " << away.z;
    }
    // Partly inside the left edge still counts as visible.
    Vec3 edge = camera.ScreenToWorldPoint({0, 360, 30});
    EXPECT_TRUE(camera.IsVisible({edge - camera.Right() * 0.9f, Vec3(1)}));
    EXPECT_TRUE(camera.IsVisible(box));
}

TEST(CameraView, IdentityCameraLooksAlongPlusZWithXToTheRight) {
    for (ProjectionType projection : {ProjectionType::Perspective, ProjectionType::Orthographic}) {
        CameraView camera;
        camera.projection = projection;
        camera.viewport = {0, 0, 200, 100};
        Vec3 centre = camera.WorldToScreenPoint({0, 0, 10});
        ExpectNear(centre, {100, 50, 10});
        EXPECT_GT(camera.WorldToScreenPoint({1, 0, 10}).x, 100);
        EXPECT_GT(camera.WorldToScreenPoint({0, 1, 10}).y, 50);
    }
}

TEST(CameraView, OrthographicSizeIsHalfTheViewHeight) {
    CameraView camera;
    camera.projection = ProjectionType::Orthographic;
    camera.orthographicSize = 5;
    camera.viewport = {0, 0, 400, 200};
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 5, 3}).y, 200, kEps);
    EXPECT_NEAR(camera.WorldToScreenPoint({10, -5, 3}).x, 400, kEps);
}

TEST(CameraView, ViewportOffsetShiftsScreenPoints) {
    CameraView camera;
    camera.viewport = {100, 50, 200, 100};
    ExpectNear(camera.WorldToScreenPoint({0, 0, 4}), {200, 100, 4});
    ExpectNear(camera.WorldToViewportPoint({0, 0, 4}), {0.5f, 0.5f, 4});
}

TEST(CameraView, ValidateNamesWhatIsWrong) {
    struct Case {
        const char* what;
        void (*spoil)(CameraView&);
    };
    const Case cases[] = {
        {"viewport", [](CameraView& c) { c.viewport.width = 0; }},
        {"far clip", [](CameraView& c) { c.farClip = c.nearClip; }},
        {"near clip", [](CameraView& c) { c.nearClip = 0; }},
        {"field of view", [](CameraView& c) { c.fieldOfView = 180; }},
        {"pose", [](CameraView& c) { c.position.x = std::nanf(""); }},
        {"orthographic size",
         [](CameraView& c) {
             c.projection = ProjectionType::Orthographic;
             c.orthographicSize = -1;
         }},
    };
    EXPECT_EQ(CameraView().Validate(), "");
    for (const Case& c : cases) {
        CameraView camera;
        c.spoil(camera);
        EXPECT_NE(camera.Validate().find(c.what), std::string::npos)
            << c.what << ": " << camera.Validate();
    }
}

} // namespace
} // namespace sm
