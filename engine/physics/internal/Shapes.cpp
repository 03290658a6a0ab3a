/*
 * Checks collider descriptions and turns them into library shapes with a local transform and a
 * volume. CheckCollider() comes first: BuildShape() and the hull helpers assume the finite, large
 * enough values it lets through. Hulls take the longest path, being computed once for volume and
 * centroid and again, shrunk, for the collision points. Margins come from MarginFor(), so small
 * shapes get thin ones.
 */
#include "engine/physics/internal/Shapes.h"

#include "engine/physics/LayerTable.h"
#include "engine/physics/internal/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace sm::physics {
namespace {

constexpr float kMinExtent = 1e-4f;

struct HullMass {
    float volume = 0;
    btVector3 centroid{0, 0, 0};
};

// Volume and centroid of a computed hull, from the tetrahedra its faces make with one vertex.
HullMass MassOfHull(const btConvexHullComputer& hull) {
    HullMass m;
    // Fewer than four vertices enclose nothing; the zero volume makes CheckCollider() refuse the
    // points.
    if (hull.vertices.size() < 4)
        return m;
    const btVector3 ref = hull.vertices[0];
    btScalar volume = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        btVector3 b = hull.vertices[e->getSourceVertex()];
        // Fans each face out from its first vertex: a four-sided face gives the triangles (a, v1,
        // v2) and (a, v2, v3), each forming a tetrahedron with `ref`. Faces that contain `ref` add
        // zero.
        for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
            const btVector3& c = hull.vertices[e->getSourceVertex()];
            const btScalar v = (a - ref).dot((b - ref).cross(c - ref)) / 6;
            volume += v;
            // A tetrahedron's centroid is the mean of its four corners, weighted here by its
            // signed volume.
            weighted += v * (a + b + c + ref) / 4;
            b = c;
        }
    }
    // Avoids dividing by almost nothing for a flat hull.
    if (std::abs(volume) < 1e-12f)
        return m;
    m.volume = std::abs(volume);
    // Uses the signed volume, so the sign set by the face winding cancels out.
    m.centroid = weighted / volume;
    return m;
}

// Half the shortest side of the points' axis-aligned box. The list must not be empty.
float SmallestHalfExtent(const std::vector<Vec3>& points) {
    Vec3 lo(points[0]), hi(points[0]);
    for (const Vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec3 half = (hi - lo) * 0.5f;
    return std::min({half.x, half.y, half.z});
}

bool AllFinite(const std::vector<Vec3>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const Vec3& p) { return math::IsFinite(p); });
}

// Returns the shrink actually applied (the computer clamps it for thin hulls).
float ComputeHull(btConvexHullComputer& hull, const std::vector<Vec3>& points, float shrink) {
    // Reads the points in place with a stride of sizeof(Vec3), so the list must not be empty and
    // x, y and z must be consecutive floats.
    return hull.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), shrink, 0.25f);
}

float HullVolume(const std::vector<Vec3>& points) {
    btConvexHullComputer hull;
    ComputeHull(hull, points, 0);
    return MassOfHull(hull).volume;
}

BuiltShape BuildHull(const std::vector<Vec3>& points) {
    btConvexHullComputer exact;
    ComputeHull(exact, points, 0);
    const HullMass mass = MassOfHull(exact);
    // The margin is taken back off the hull, so the shape keeps the size it was given.
    btConvexHullComputer shrunk;
    const float shrink = ComputeHull(shrunk, points, MarginFor(SmallestHalfExtent(points)));
    auto shape = std::make_unique<btConvexHullShape>();
    // Points are stored relative to the centroid, and the returned transform puts them back in
    // place. Passing false puts off the bounds update until all points are in.
    for (int i = 0; i < shrunk.vertices.size(); ++i)
        shape->addPoint(shrunk.vertices[i] - mass.centroid, false);
    shape->recalcLocalAabb();
    // Uses the shrink really applied, which may be less than asked for; asking for 0.04 and
    // getting 0.01 gives a margin of 0.01.
    shape->setMargin(std::max(shrink, 0.001f));
    return {std::move(shape), btTransform(btQuaternion::getIdentity(), mass.centroid), mass.volume};
}

} // namespace

// Measures a hull by its posed points, because the library's box for a rotated hull is looser. For
// points at 1 and -1 on each axis, turned 45 degrees about z, the points reach about 0.71 in x,
// while turning their local box would give 1.41. The hull must have at least one point.
void ShapeBounds(const btCollisionShape& shape, const btTransform& pose, btVector3& lo,
                 btVector3& hi) {
    if (shape.getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) {
        shape.getAabb(pose, lo, hi);
        return;
    }
    const auto& hull = static_cast<const btConvexHullShape&>(shape);
    lo = hi = pose * hull.getUnscaledPoints()[0];
    for (int i = 1; i < hull.getNumPoints(); ++i) {
        const btVector3 p = pose * hull.getUnscaledPoints()[i];
        lo.setMin(p);
        hi.setMax(p);
    }
    const btVector3 margin(hull.getMargin(), hull.getMargin(), hull.getMargin());
    lo -= margin;
    hi += margin;
}

float MarginFor(float halfExtent) {
    // A fifth of the half extent within limits: 0.1 gives 0.02, 0.5 is held at 0.04 and 0.001 is
    // raised to 0.001 from 0.0002.
    return std::clamp(0.2f * halfExtent, 0.001f, 0.04f);
}

// Returns an empty string when the description is usable, otherwise the reason for the first rule
// it breaks.
std::string CheckCollider(const ColliderDesc& d) {
    if (!LayerTable::IsValid(d.layer))
        return "layer " + std::to_string(d.layer) + " is not 0-31";
    if (!math::IsFinite(d.center) || !math::IsFinite(d.local.position) ||
        !math::IsFinite(d.local.rotation))
        return "its centre or pose is not finite";
    // NaN compares false with everything, so the range tests alone would let it through.
    if (!std::isfinite(d.friction) || d.friction < 0 || !std::isfinite(d.bounciness) ||
        d.bounciness < 0 || d.bounciness > 1)
        return "friction must be at least 0 and bounciness 0-1";
    switch (d.type) {
    case ShapeType::Box:
        if (!math::IsFinite(d.size) || std::min({d.size.x, d.size.y, d.size.z}) < kMinExtent)
            return "a box needs a finite size above zero";
        return {};
    case ShapeType::Sphere:
        if (!std::isfinite(d.radius) || d.radius < kMinExtent)
            return "a sphere needs a finite radius above zero";
        return {};
    case ShapeType::Capsule:
        if (!std::isfinite(d.radius) || d.radius < kMinExtent || !std::isfinite(d.height) ||
            d.height < 0 || d.axis < 0 || d.axis > 2)
            return "a capsule needs a radius above zero, a height of at least 0 and axis 0-2";
        return {};
    case ShapeType::ConvexHull:
        // Must come before the volume test, which computes a hull from these points.
        if (d.points.size() < 4 || !AllFinite(d.points))
            return "a convex hull needs at least four finite points";
        // The limit is the volume of a cube with sides of 0.001, so very thin or tiny hulls are
        // refused along with flat ones.
        if (HullVolume(d.points) < 1e-9f)
            return "the points of a convex hull must not lie in one plane";
        return {};
    }
    return "unknown shape type";
}

BuiltShape BuildShape(const ColliderDesc& d) {
    const btTransform atCenter(btQuaternion::getIdentity(), ToBt(d.center));
    constexpr float kPi = math::kPi;
    switch (d.type) {
    case ShapeType::Box: {
        const Vec3 half = d.size * 0.5f;
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // A box takes its margin out of its half extents, so the outer size stays as given.
        box->setMargin(MarginFor(std::min({half.x, half.y, half.z})));
        return {std::move(box), atCenter, d.size.x * d.size.y * d.size.z};
    }
    case ShapeType::Sphere:
        return {std::make_unique<btSphereShape>(d.radius), atCenter,
                4.0f / 3.0f * kPi * d.radius * d.radius * d.radius};
    case ShapeType::Capsule: {
        const float r = d.radius;
        // `height` includes both round ends, while the library wants the straight part alone:
        // radius 0.5 and height 2 leave 1. A height below twice the radius leaves 0, which is a
        // sphere.
        const float cylinder = std::max(0.0f, d.height - 2 * r);
        std::unique_ptr<btCollisionShape> shape;
        if (d.axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (d.axis == 1)
            shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
            shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        // A cylinder plus two half spheres: radius 0.5 with a straight part of 1 gives about 0.785
        // + 0.524 = 1.309.
        return {std::move(shape), atCenter, kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r};
    }
    case ShapeType::ConvexHull:
        // The points carry their own position, so d.center is not applied.
        return BuildHull(d.points);
    }
    return {};
}

} // namespace sm::physics

namespace sm {

ColliderDesc ColliderDesc::Box(const Vec3& center, const Vec3& size) {
    ColliderDesc d;
    d.type = ShapeType::Box;
    d.center = center;
    d.size = size;
    return d;
}

ColliderDesc ColliderDesc::Sphere(const Vec3& center, float radius) {
    ColliderDesc d;
    d.type = ShapeType::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

// `height` is the full length from end to end, and `axis` is 0, 1 or 2 for x, y or z. Nothing is
// checked here; that is left to CheckCollider().
ColliderDesc ColliderDesc::Capsule(const Vec3& center, float radius, float height, int axis) {
    ColliderDesc d;
    d.type = ShapeType::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    return d;
}

ColliderDesc ColliderDesc::Hull(std::vector<Vec3> points) {
    ColliderDesc d;
    d.type = ShapeType::ConvexHull;
    d.points = std::move(points);
    return d;
}

} // namespace sm
