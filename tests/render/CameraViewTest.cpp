/*
 * Checks a camera's conversions between world, viewport and screen points, its matrices, rays, box
 * culling, horizon and validation. Screen points carry the depth along the view direction in z, so
 * they can be turned back into world points. The parameterised tests take their camera from
 * Camera() with one of four lenses and hold different routes to a point against each other; the
 * plain tests pin conventions down with simple numbers. Each test builds its own cameras, so their
 * order is free.
 */
#include "engine/render/CameraView.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace sm {
namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Lens {
    ProjectionType projection;
    Vec2 shift;
    const char* name;
};

// The pose is off the origin and turned about three axes, so that a swapped axis or sign does not
// go unnoticed. The tests repeat 1280 and 720 as plain numbers and choose distances to suit the
// clip range 0.5 to 500; change them together.
CameraView Camera(const Lens& lens) {
    CameraView c;
    c.projection = lens.projection;
    c.fieldOfView = 50;
    c.orthographicSize = 8;
    c.position = {3, 12, -20};
    c.rotation = math::Euler(25, -30, 5);
    c.nearClip = 0.5f;
    c.farClip = 500;
    c.viewport = {0, 0, 1280, 720};
    c.lensShift = lens.shift;
    return c;
}

// Every conversion agrees with the others and with the GL matrices, with the frame on the view
// axis and shifted off it.
class BothProjections : public ::testing::TestWithParam<Lens> {};

INSTANTIATE_TEST_SUITE_P(
    Camera, BothProjections,
    ::testing::Values(Lens{ProjectionType::Perspective, Vec2(0), "Perspective"},
                      Lens{ProjectionType::Orthographic, Vec2(0), "Orthographic"},
                      Lens{ProjectionType::Perspective, Vec2(0.1f, -0.3f), "PerspectiveShifted"},
                      Lens{ProjectionType::Orthographic, Vec2(-2, 3), "OrthographicShifted"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(BothProjections, ScreenWorldScreenRoundTrips) {
    CameraView camera = Camera(GetParam());
    for (Vec3 screen :
         {Vec3(640, 360, 10), Vec3(0, 0, 1), Vec3(1280, 720, 250), Vec3(100.5f, 650.25f, 42)}) {
        Vec3 world = camera.ScreenToWorldPoint(screen);
        // The tolerance grows with depth, as rounding does with larger numbers: 0.002 at depth 1,
        // but 0.5 at depth 250.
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
        // Under a perspective projection w varies with depth, so the division is needed; under an
        // orthographic one w is 1 and it changes nothing.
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
            // The direction has unit length, so a step along it gains only its share along
            // Forward() in depth. From the near plane at 0.5 to depth 5 is 4.5; a ray with a dot
            // product of 0.9 has to go 5 units.
            Vec3 along =
                ray.GetPoint((depth - camera.nearClip) / glm::dot(ray.direction, camera.Forward()));
            ExpectNear(camera.WorldToScreenPoint(along), Vec3(screen, depth), 0.05f);
        }
    }
    Ray centre = camera.ScreenPointToRay({640, 360});
    // With a shift the middle of the screen is off the view axis, so its ray need not run along
    // Forward().
    if (camera.lensShift == Vec2(0))
        ExpectNear(centre.direction, camera.Forward());
    // Orthographic rays are parallel, so even a corner's ray runs forward, whether the frame is
    // shifted or not.
    if (camera.IsOrthographic())
        ExpectNear(camera.ScreenPointToRay({0, 0}).direction, camera.Forward());
}

TEST_P(BothProjections, ObjectMovedOutOfViewAndBackIsCulledThenSeen) {
    CameraView camera = Camera(GetParam());
    Vec3 ahead = camera.position + camera.Forward() * 30.0f;
    Bounds box{ahead, Vec3(1)};
    EXPECT_TRUE(camera.IsVisible(box));
    // The box starts 30 units ahead: 60 back puts it behind the camera, 600 forward puts it at
    // 630, past the far plane at 500, and 200 sideways is well outside a frame that reaches less
    // than 30 units to either side.
    for (Vec3 away : {camera.Right() * 200.0f, -camera.Right() * 200.0f, camera.Up() * 200.0f,
                      -camera.Forward() * 60.0f, camera.Forward() * 600.0f}) {
        Bounds moved{ahead + away, Vec3(1)};
        EXPECT_FALSE(camera.IsVisible(moved)) << away.x << " " << away.y << " " << away.z;
    }
    // Partly inside the left edge still counts as visible.
    Vec3 edge = camera.ScreenToWorldPoint({0, 360, 30});
    // The box's centre is 0.9 units outside the edge, so testing the centre alone would cull it.
    EXPECT_TRUE(camera.IsVisible({edge - camera.Right() * 0.9f, Vec3(1)}));
    EXPECT_TRUE(camera.IsVisible(box));
}

// An upright camera whose frame is shifted down sees the ground below the horizon as a tilted
// one would, but a tower's edge stays one screen column from its foot to its top.
TEST(CameraView, AShiftedFrameKeepsVerticalsUprightAndPutsTheHorizonWhereItSays) {
    struct Case {
        float pitch;
        Vec2 shift;
        float fieldOfView;
    };
    // With a shift of -0.3 and 30 degrees the horizon lies at 0.5 + 0.3 / (2 tan 15) = 1.06, above
    // the frame's top, so the height must not be clamped to 0..1.
    for (Case c : {Case{0, Vec2(0, -0.3f), 55}, Case{0, Vec2(0, -0.3f), 30},
                   Case{10, Vec2(0, -0.1f), 45}, Case{30, Vec2(0), 50}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", shift " << c.shift.y);
        CameraView camera;
        camera.position = {0, 18, -47};
        camera.rotation = math::Euler(c.pitch, 0, 0);
        camera.fieldOfView = c.fieldOfView;
        camera.lensShift = c.shift;
        camera.viewport = {0, 0, 1280, 720};
        Vec3 foot = camera.WorldToScreenPoint({15, 0, 10});
        Vec3 top = camera.WorldToScreenPoint({15, 25, 10});
        // At pitch 0 foot and top share the depth 57, so 15 / 57 gives both the same column. A
        // pitch makes depth change with height, and the columns part.
        if (c.pitch == 0)
            EXPECT_NEAR(foot.x, top.x, 1e-2f) << "upright";
        else
            EXPECT_GT(std::abs(foot.x - top.x), 10) << "a tilted camera makes it lean";
        // A point far ahead at the eye's height lies on the horizon.
        Vec3 far = camera.WorldToViewportPoint({0, 18, 5000});
        // The height is optional; this ends the test before the next line could dereference an
        // empty one.
        ASSERT_TRUE(camera.HorizonHeight());
        EXPECT_NEAR(*camera.HorizonHeight(), far.y, 1e-3f);
        Vec4 clip = camera.ViewProjection() * Vec4(0, 18, 5000, 1);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, far.y, 1e-3f);
    }
    // Shifted down by a third of the frame's half height, the frame's top rises by a sixth.
    CameraView level;
    // The shift is measured as a tangent, like the half height: tan 25 is 0.466, a third of it
    // 0.155, and 0.155 / (2 * 0.466) is the sixth.
    level.lensShift = {0, -std::tan(25 * math::kDeg2Rad) / 3};
    level.fieldOfView = 50;
    EXPECT_NEAR(*level.HorizonHeight(), 0.5f + 1.0f / 6, 1e-4f);
    CameraView ortho;
    ortho.projection = ProjectionType::Orthographic;
    EXPECT_FALSE(ortho.HorizonHeight()) << "an orthographic view sees no horizon";
    CameraView down;
    down.rotation = math::Euler(90, 0, 0);
    EXPECT_FALSE(down.HorizonHeight()) << "nor one looking straight down";
}

// Without a shift the matrix is the library's centred one, bit for bit, so views that never
// asked for a shift draw and cull as they always did.
TEST(CameraView, WithoutAShiftTheProjectionIsTheCentredOne) {
    CameraView camera;
    camera.fieldOfView = 50;
    camera.nearClip = 0.3f;
    camera.farClip = 200;
    // The comparison is exact, so both sides must round alike. No viewport is set, so the test
    // also relies on the default one having the proportions 1280 to 720.
    EXPECT_EQ(camera.ProjectionMatrix(),
              glm::perspectiveLH_NO(50 * math::kDeg2Rad, 1280.0f / 720, 0.3f, 200.0f));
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
    // Ten units over 200 pixels make 20 pixels a unit: y = 5 is the top edge at 100 + 100, and x =
    // 10 the right edge at 200 + 200.
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 5, 3}).y, 200, kEps);
    EXPECT_NEAR(camera.WorldToScreenPoint({10, -5, 3}).x, 400, kEps);
}

TEST(CameraView, ViewportOffsetShiftsScreenPoints) {
    CameraView camera;
    camera.viewport = {100, 50, 200, 100};
    // The offset is added to half the size: 100 + 100 and 50 + 50. Viewport coordinates are
    // fractions of the rectangle, so the offset leaves them alone.
    ExpectNear(camera.WorldToScreenPoint({0, 0, 4}), {200, 100, 4});
    ExpectNear(camera.WorldToViewportPoint({0, 0, 4}), {0.5f, 0.5f, 4});
}

TEST(CameraView, ValidateNamesWhatIsWrong) {
    struct Case {
        const char* what;
        void (*spoil)(CameraView&);
    };
    // Several values sit right on a limit, such as a far plane equal to the near one or 180
    // degrees, so the limit itself has to count as wrong.
    const Case cases[] = {
        {"viewport", [](CameraView& c) { c.viewport.width = 0; }},
        {"far clip", [](CameraView& c) { c.farClip = c.nearClip; }},
        {"near clip", [](CameraView& c) { c.nearClip = 0; }},
        {"field of view", [](CameraView& c) { c.fieldOfView = 180; }},
        {"pose", [](CameraView& c) { c.position.x = std::nanf(""); }},
        {"lens shift", [](CameraView& c) { c.lensShift.y = INFINITY; }},
        {"orthographic size",
         [](CameraView& c) {
             c.projection = ProjectionType::Orthographic;
             c.orthographicSize = -1;
         }},
    };
    // An empty message means valid. The cases below spoil a fresh default camera, so this shows
    // that a complaint there comes from the spoiling.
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
