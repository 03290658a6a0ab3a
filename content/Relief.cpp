/*
 * Adds raised shapes to a MeshBuilder that the caller owns: boxes placed in a wall's own
 * directions, bands round a whole body, and upright cylinders and cones. WallBox turns wall ranges
 * into an axis-aligned box and its face bits into box faces, while the round shapes step through
 * points from RingPoint.
 */
#include "content/Relief.h"

#include <cmath>
#include <vector>

namespace sm {

namespace {

// Expects a unit direction along x or z; y is not looked at.
BoxFace FaceLooking(const Vec3& d) {
    if (d.x > 0.5f)
        return kFaceRight;
    if (d.x < -0.5f)
        return kFaceLeft;
    return d.z > 0 ? kFaceBack : kFaceFront;
}

Vec3 RingPoint(const Vec3& base, float radius, int i, int segments) {
    // i equal to `segments` comes back round to the first point, which closes the last side.
    float a = 2.0f * math::kPi * float(i) / float(segments);
    return base + Vec3(std::cos(a) * radius, 0, std::sin(a) * radius);
}

} // namespace

void WallBox(MeshBuilder& b, const FacadeMap& map, Wall wall, Vec2 along, Vec2 height, Vec2 out,
             const AtlasRegion& region, const Color& color, uint8_t faces) {
    Vec3 outward = FacadeMap::Outward(wall), right = FacadeMap::Rightward(wall);
    Vec3 center = map.At(wall, (along.x + along.y) * 0.5f, (height.x + height.y) * 0.5f) +
                  outward * ((out.x + out.y) * 0.5f);
    // The absolute values keep the size positive whichever way the wall looks, as long as each
    // range runs from low to high. With right along x, along 1 to 3, height 0 to 2 and out 0 to
    // 0.1 give (2, 2, 0.1).
    Vec3 size = glm::abs(right) * (along.y - along.x) + glm::abs(outward) * (out.y - out.x) +
                Vec3(0, height.y - height.x, 0);
    uint8_t boxFaces = 0;
    if (faces & kWallOut)
        boxFaces |= FaceLooking(outward);
    if (faces & kWallIn)
        boxFaces |= FaceLooking(-outward);
    if (faces & kWallEnds)
        boxFaces |= FaceLooking(right) | FaceLooking(-right);
    if (faces & kWallUp)
        boxFaces |= kFaceTop;
    if (faces & kWallDown)
        boxFaces |= kFaceBottom;
    b.Box(center, size, region, color, boxFaces);
}

void Band(MeshBuilder& b, const Vec3& size, float y0, float y1, float out,
          const AtlasRegion& region, const Color& color, const AtlasRegion* top) {
    // Only size.x and size.z count; `out` is added on both sides, so 10 wide with out 0.2 gives
    // 10.4.
    Vec3 extent(size.x + 2 * out, y1 - y0, size.z + 2 * out);
    // With a region for the top, the box leaves that face out and the quad below fills it, so the
    // two never overlap.
    uint8_t faces = top ? uint8_t(kSideFaces | kFaceBottom) : uint8_t(kAllFaces);
    b.Box({0, (y0 + y1) * 0.5f, 0}, extent, region, color, faces);
    if (top)
        b.Quad({-extent.x * 0.5f, y1, -extent.z * 0.5f}, {extent.x, 0, 0}, {0, 0, extent.z}, *top,
               color);
}

void Cylinder(MeshBuilder& b, const Vec3& base, float radius, float height, int segments,
              const AtlasRegion& region, const Color& color) {
    Vec3 up(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        Vec3 p0 = RingPoint(base, radius, i, segments),
             p1 = RingPoint(base, radius, i + 1, segments);
        // The ring runs from +x towards +z, which is rightwards for someone outside it.
        b.Quad(p0, p1 - p0, up, region, color);
    }
    // Only the top is closed; the underside stays open.
    std::vector<MeshVertex> cap;
    for (int i = 0; i < segments; ++i)
        cap.push_back({RingPoint(base, radius, i, segments) + up, region.Center(), color});
    b.Polygon(cap, {0, 1, 0});
}

void Cone(MeshBuilder& b, const Vec3& base, float radius, float height, int segments,
          const AtlasRegion& region, const Color& color) {
    Vec3 apex = base + Vec3(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        Vec3 p0 = RingPoint(base, radius, i, segments),
             p1 = RingPoint(base, radius, i + 1, segments);
        // A rough facing, up and out at about 45 degrees whatever the slope. For a positive height
        // it stays on the outer side of the face.
        Vec3 outward = (p0 + p1) * 0.5f - base + Vec3(0, radius, 0);
        b.Triangle(p0, p1, apex, outward, region, color);
    }
}

} // namespace sm
