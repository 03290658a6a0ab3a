/*
 * Checks the ribbon meshes that lines and trails build for a camera. BuildMesh turns the current
 * points into two vertices each, so the tests call it again after changing points or space and
 * before reading the mesh. The drawing test also samples pixels on and beside the band.
 */
#include "Headless.h"

#include "engine/render/Strips.h"

namespace sm::test {
namespace {

TEST(LineStrip, StripFacesTheCameraWithWidthsFromStartToEnd) {
    LineStrip line;
    // Even spacing puts the middle point halfway, so its width is halfway between 0.2 and 0.6:
    // 0.4.
    line.points = {{0, 0, 5}, {2, 0, 5}, {4, 0, 5}};
    line.style = {0.2f, 0.6f, Color(1, 0, 0), Color(0, 0, 1)};
    CameraView camera; // looks along +z
    line.BuildMesh(camera);
    const Mesh& mesh = *line.GetMesh();
    ASSERT_EQ(mesh.VertexCount(), 6u);
    EXPECT_EQ(mesh.TriangleCount(), 4u);
    const float widths[] = {0.2f, 0.4f, 0.6f};
    for (size_t i = 0; i < 3; ++i) {
        Vec3 across = mesh.Positions()[2 * i + 1] - mesh.Positions()[2 * i];
        EXPECT_NEAR(glm::length(across), widths[i], 1e-5f);
        EXPECT_NEAR(std::abs(across.y), widths[i], 1e-5f); // perpendicular to line and view
    }
    EXPECT_EQ(mesh.Colors()[0], Color(1, 0, 0));
    EXPECT_EQ(mesh.Colors()[5], Color(0, 0, 1));

    // Local points move with the matrix.
    line.useWorldSpace = false;
    line.BuildMesh(camera, math::TRS({0, 10, 0}, math::Identity(), Vec3(1)));
    EXPECT_NEAR(line.GetMesh()->GetBounds().center.y, 10, 1e-4f);

    // A single point has no segment to span, and the vertices of the earlier build must not
    // linger.
    line.points.resize(1);
    line.BuildMesh(camera);
    EXPECT_EQ(line.GetMesh()->VertexCount(), 0u);
}

TEST(LineStrip, IsDrawnAsASolidBand) {
    Headless h;
    LineStrip line(MakeStripMaterial(BlendMode::Opaque));
    line.points = {{-3, -2, 0}, {0, 1, 0}, {3, -2, 0}};
    line.style = {0.5f, 0.5f, Color(1, 0, 0), Color(1, 0, 0)};
    CameraView camera = OrthoCamera(h.Size());
    line.BuildMesh(camera);
    Image image = h.Draw(camera, {line.Item()}, {}, "line");
    EXPECT_EQ(h.stats.drawCalls, 1);
    for (Vec3 on : {Vec3(-1.5f, -0.5f, 0), Vec3(0, 0.9f, 0), Vec3(2, -1, 0)}) {
        Vec3 p = camera.WorldToScreenPoint(on);
        EXPECT_TRUE(IsRed(image.At(int(p.x), int(p.y)))) << on.x;
    }
    // This point lies below the peak, between the two legs, so a filled triangle would fail here.
    Vec3 off = camera.WorldToScreenPoint({0, -1, 0});
    EXPECT_FALSE(IsRed(image.At(int(off.x), int(off.y))));
}

TEST(TrailStrip, PointsAreLeftBehindAndAgeOut) {
    TrailStrip trail;
    trail.time = 0.5f;
    trail.minVertexDistance = 1;
    trail.style = {1.0f, 0.0f};
    trail.Update(0.01f, {0, 0, 0});
    // Small steps move the head without leaving points.
    for (int i = 1; i <= 4; ++i)
        trail.Update(0.01f, {0.1f * float(i), 0, 0});
    EXPECT_EQ(trail.PointCount(), 2u);
    for (int i = 1; i <= 5; ++i)
        trail.Update(0.01f, {0.4f + float(i), 0, 0});
    // The first point and the head make 2, and five steps of at least 1 unit add 5. Only 0.1 s has
    // passed of the 0.5 s lifetime, so nothing has aged out.
    EXPECT_EQ(trail.PointCount(), 7u);

    CameraView camera;
    camera.position = {0, 0, -10};
    trail.BuildMesh(camera);
    const Mesh& mesh = *trail.GetMesh();
    ASSERT_EQ(mesh.VertexCount(), 14u);
    // Widest at the head (newest), narrowing towards the tail.
    float head = glm::length(mesh.Positions()[1] - mesh.Positions()[0]);
    float tail = glm::length(mesh.Positions()[13] - mesh.Positions()[12]);
    EXPECT_NEAR(head, 1.0f, 1e-4f);
    EXPECT_LT(tail, head);

    trail.emitting = false;
    // One step of 0.6 s outlasts the lifetime, and with emitting off the jump to x = 100 adds no
    // point.
    trail.Update(0.6f, {100, 0, 0});
    EXPECT_EQ(trail.PointCount(), 0u);
    trail.emitting = true;
    trail.Update(0.01f, {0, 0, 0});
    trail.Update(0.01f, {5, 0, 0});
    trail.Clear();
    EXPECT_EQ(trail.PointCount(), 0u);
}

} // namespace
} // namespace sm::test
