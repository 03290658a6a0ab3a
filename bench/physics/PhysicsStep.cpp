// Steps N loose bodies falling onto a ground slab through the engine's PhysicsWorld and through
// a bare library world holding the same bodies, and prints one JSON object per line:
//   {"n": N, "shape": "...", "oursMs": ms per step, "bareMs": ms per step, "ratio": ours/bare}
// The bodies are built the same way in both worlds (same shapes, margins, mass, friction,
// sleep thresholds and equivalent damping), so the ratio is the cost of the wrapper's
// per-step work: drag, the speed guard, the resting pass, event gathering and delivery.
//
// The bodies are awake throughout: the default run ends before any of them has rested for
// as long as the engine lets a body rest before it freezes it, so neither world is spared
// steps by sleep. How many are awake at the end of a run goes to stderr.
//
// Shapes: a box; the city's debris piece (a box fitted to its fragment, off the piece's centre
// of mass, with rubble's drag and friction); convex hulls of 8 and 12 points around a chunky
// fragment; and a sphere as the floor of what any shape can cost. How well the box and the
// hulls fit the fragment (their volume over the fragment's) goes to stderr.
//
// Usage: physics_step [steps per run, default 60] [runs, default 3]

#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using sm::Vec3;
constexpr float kStep = 0.02f;
const Vec3 kHalf(0.3f, 0.25f, 0.35f); // a chunky piece, about 0.6 x 0.5 x 0.7

enum class Shape { Box, Piece, Hull8, Hull12, Sphere };
const char* Name(Shape s) {
    switch (s) {
    case Shape::Box:
        return "box";
    case Shape::Piece:
        return "piece";
    case Shape::Hull8:
        return "hull8";
    case Shape::Hull12:
        return "hull12";
    case Shape::Sphere:
        return "sphere";
    }
    return "?";
}

// A fragment: the corners of the piece's box pulled in by up to a fifth, and four more points
// on its faces; an 8-point hull uses the corners only.
std::vector<Vec3> FragmentPoints(std::mt19937& rng, int count) {
    std::uniform_real_distribution<float> pull(0.8f, 1.0f), face(-0.6f, 0.6f);
    std::vector<Vec3> points;
    for (int k = 0; k < 8; ++k) {
        points.push_back({(k & 1 ? 1.0f : -1.0f) * kHalf.x * pull(rng),
                          (k & 2 ? 1.0f : -1.0f) * kHalf.y * pull(rng),
                          (k & 4 ? 1.0f : -1.0f) * kHalf.z * pull(rng)});
    }
    for (int k = 8; k < count; ++k) {
        const float s = (k & 1) ? 1.0f : -1.0f;
        points.push_back(k < 10
                             ? Vec3(s * kHalf.x * 1.05f, face(rng) * kHalf.y, face(rng) * kHalf.z)
                             : Vec3(face(rng) * kHalf.x, face(rng) * kHalf.y, s * kHalf.z * 1.05f));
    }
    return points;
}

float HullVolume(const std::vector<Vec3>& points) {
    btConvexHullComputer hull;
    hull.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), 0, 0);
    btScalar volume = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const auto* first = &hull.edges[hull.faces[f]];
        const auto* e = first->getNextEdgeOfFace();
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        btVector3 b = hull.vertices[e->getSourceVertex()];
        for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
            const btVector3& c = hull.vertices[e->getSourceVertex()];
            volume += a.dot(b.cross(c)) / 6;
            b = c;
        }
    }
    return std::abs(volume);
}

/// How a body rubs and slows: the engine's defaults, or what the city gives its rubble
/// (content/CityTemplates.cpp).
struct Material {
    float drag = 0;
    float angularDrag = 0.05f;
    float friction = 0.6f;
};
Material MaterialOf(Shape shape) {
    return shape == Shape::Piece ? Material{0.3f, 1.5f, 0.9f} : Material{};
}

struct Body {
    Vec3 position;
    sm::Quat rotation;
    std::vector<Vec3> points; // hulls
    Vec3 boxCenter{0};        // piece: its box, in the piece's frame
    Vec3 boxSize{0};
};

std::vector<Body> Layout(int n, Shape shape) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1, 1);
    const int side = static_cast<int>(std::ceil(std::sqrt(n / 4.0)));
    std::vector<Body> bodies;
    for (int i = 0; i < n; ++i) {
        const int layer = i / (side * side), cell = i % (side * side);
        Body b;
        b.position = {float(cell % side) * 1.1f, 0.6f + float(layer) * 1.0f,
                      float(cell / side) * 1.1f};
        b.rotation = glm::normalize(sm::Quat(1, u(rng), u(rng), u(rng)));
        if (shape == Shape::Hull8 || shape == Shape::Hull12)
            b.points = FragmentPoints(rng, shape == Shape::Hull8 ? 8 : 12);
        if (shape == Shape::Piece) {
            // Pieces differ in size, and a fragment's centroid is not its box's centre.
            std::uniform_real_distribution<float> scale(0.8f, 1.0f), off(-0.05f, 0.05f);
            b.boxSize = kHalf * 2.0f * Vec3(scale(rng), scale(rng), scale(rng));
            b.boxCenter = Vec3(off(rng), off(rng), off(rng));
        }
        bodies.push_back(std::move(b));
    }
    return bodies;
}

sm::ColliderDesc Collider(Shape shape, const Body& b) {
    switch (shape) {
    case Shape::Box:
        return sm::ColliderDesc::Box(Vec3(0), kHalf * 2.0f);
    case Shape::Piece:
        return sm::ColliderDesc::Box(b.boxCenter, b.boxSize);
    case Shape::Sphere:
        return sm::ColliderDesc::Sphere(Vec3(0), kHalf.y);
    default:
        return sm::ColliderDesc::Hull(b.points);
    }
}

// The engine's world with the bodies of a layout.
class Ours {
public:
    Ours(int n, Shape shape) {
        world_.CreateStatic(sm::ColliderDesc::Box({0, -0.5f, 0}, {800, 1, 800}));
        const Material m = MaterialOf(shape);
        uint64_t user = 1;
        for (const Body& b : Layout(n, shape)) {
            sm::BodyDesc desc;
            desc.pose = {b.position, b.rotation};
            desc.drag = m.drag;
            desc.angularDrag = m.angularDrag;
            const sm::BodyId id = world_.CreateBody(desc);
            sm::ColliderDesc c = Collider(shape, b);
            c.friction = m.friction;
            c.userData = user++;
            world_.AddCollider(id, c);
        }
        handler_ = [this](const sm::PhysicsEvent&) { ++events_; };
    }
    void Step() { world_.Step(kStep, handler_); }
    int Awake() const { return world_.AwakeBodyCount(); }

private:
    sm::PhysicsWorld world_;
    sm::PhysicsWorld::EventHandler handler_;
    size_t events_ = 0;
};

// Bullet damps by (1 - d)^dt per step; this d matches the engine's 1 / (1 + drag * dt).
float Damping(float drag) {
    return 1 - std::pow(1 / (1 + drag * kStep), 1 / kStep);
}

// The library's own world, built as a careful user of it would for the same bodies. The
// engine gives the library the square root of a collider's friction, so that a pair rubs with
// the mean of its two; the same here. Sleep thresholds are the library's defaults, as ours.
class Bare {
public:
    Bare(int n, Shape shape)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_),
          groundShape_(btVector3(400, 0.5f, 400)) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        ground_.setCollisionShape(&groundShape_);
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground_.setFriction(std::sqrt(Material{}.friction));
        world_.addCollisionObject(&ground_);
        const Material m = MaterialOf(shape);
        for (const Body& b : Layout(n, shape)) {
            std::unique_ptr<btCollisionShape> s = MakeShape(shape, b);
            btVector3 inertia;
            s->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s.get(), inertia);
            // A piece's body stands at its box's centre, as the engine puts it there.
            const btTransform pose(
                btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                btVector3(b.position.x, b.position.y, b.position.z));
            info.m_startWorldTransform =
                pose * btTransform(btQuaternion::getIdentity(),
                                   btVector3(b.boxCenter.x, b.boxCenter.y, b.boxCenter.z));
            info.m_friction = std::sqrt(m.friction);
            info.m_linearDamping = Damping(m.drag);
            info.m_angularDamping = Damping(m.angularDrag);
            auto body = std::make_unique<btRigidBody>(info);
            world_.addRigidBody(body.get());
            shapes_.push_back(std::move(s));
            bodies_.push_back(std::move(body));
        }
    }
    ~Bare() {
        for (const auto& body : bodies_)
            world_.removeRigidBody(body.get());
        world_.removeCollisionObject(&ground_);
    }
    void Step() { world_.stepSimulation(kStep, 0, kStep); }
    int Awake() const {
        int awake = 0;
        for (const auto& body : bodies_)
            awake += body->isActive();
        return awake;
    }

private:
    static std::unique_ptr<btCollisionShape> MakeShape(Shape shape, const Body& b) {
        if (shape == Shape::Box)
            return std::make_unique<btBoxShape>(btVector3(kHalf.x, kHalf.y, kHalf.z));
        if (shape == Shape::Piece) {
            const Vec3 half = b.boxSize * 0.5f;
            auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            // The engine's margin for a box: a fifth of its smallest half extent, at most 4 cm.
            box->setMargin(std::clamp(0.2f * std::min({half.x, half.y, half.z}), 0.001f, 0.04f));
            return box;
        }
        if (shape == Shape::Sphere)
            return std::make_unique<btSphereShape>(kHalf.y);
        // Same margin and the same shrink as the engine, so both hold the same shape.
        float smallest = 1e9f;
        for (int axis = 0; axis < 3; ++axis) {
            float lo = 1e9f, hi = -1e9f;
            for (const Vec3& p : b.points) {
                lo = std::min(lo, p[axis]);
                hi = std::max(hi, p[axis]);
            }
            smallest = std::min(smallest, (hi - lo) / 2);
        }
        const float margin = std::clamp(0.2f * smallest, 0.001f, 0.04f);
        btConvexHullComputer hull;
        const float shrink = hull.compute(&b.points[0].x, sizeof(Vec3),
                                          static_cast<int>(b.points.size()), margin, 0.25f);
        auto h = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < hull.vertices.size(); ++i)
            h->addPoint(hull.vertices[i], false);
        h->recalcLocalAabb();
        h->setMargin(std::max(shrink, 0.001f));
        return h;
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_;
    btCollisionObject ground_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

struct Timing {
    double oursMs = 0, bareMs = 0;
    int awakeOurs = 0, awakeBare = 0;
};

// Both worlds live side by side and take their steps in turns, the order swapping every step,
// so that whatever else the machine does at a moment weighs on both alike. Each step is
// timed on its own; the sums give the means.
Timing Measure(int n, Shape shape, int steps) {
    Ours ours(n, shape);
    Bare bare(n, shape);
    using Clock = std::chrono::steady_clock;
    auto time = [](auto& world) {
        const auto t0 = Clock::now();
        world.Step();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    Timing t;
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0) {
            t.oursMs += time(ours);
            t.bareMs += time(bare);
        } else {
            t.bareMs += time(bare);
            t.oursMs += time(ours);
        }
    }
    t.oursMs /= steps;
    t.bareMs /= steps;
    t.awakeOurs = ours.Awake();
    t.awakeBare = bare.Awake();
    return t;
}

void ReportFit() {
    std::mt19937 rng(7);
    double box = 0, hull8 = 0;
    const int samples = 200;
    for (int i = 0; i < samples; ++i) {
        const std::vector<Vec3> fragment = FragmentPoints(rng, 12);
        const float v = HullVolume(fragment);
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : fragment) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Vec3 size = hi - lo;
        box += size.x * size.y * size.z / v;
        hull8 += HullVolume(std::vector<Vec3>(fragment.begin(), fragment.begin() + 8)) / v;
    }
    std::fprintf(stderr,
                 "fit to a 12-point fragment (shape volume / fragment volume): box %.2f, "
                 "hull8 %.2f, hull12 1.00\n",
                 box / samples, hull8 / samples);
}

} // namespace

int main(int argc, char** argv) {
    // 1.2 s: the first bodies come to rest a few tenths of a second after the drop, and the
    // engine freezes a body only after a second of rest.
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    ReportFit();
    for (Shape shape : {Shape::Box, Shape::Piece, Shape::Hull8, Shape::Hull12, Shape::Sphere}) {
        for (int n : {500, 2000, 5000}) {
            Timing total;
            for (int r = 0; r < runs; ++r) {
                const Timing t = Measure(n, shape, steps);
                total.oursMs += t.oursMs / runs;
                total.bareMs += t.bareMs / runs;
                total.awakeOurs = t.awakeOurs;
                total.awakeBare = t.awakeBare;
            }
            std::printf("{\"n\": %d, \"shape\": \"%s\", \"oursMs\": %.3f, \"bareMs\": %.3f, "
                        "\"ratio\": %.3f}\n",
                        n, Name(shape), total.oursMs, total.bareMs, total.oursMs / total.bareMs);
            std::fflush(stdout);
            std::fprintf(stderr, "  awake at the end: ours %d, bare %d of %d\n", total.awakeOurs,
                         total.awakeBare, n);
        }
    }
    return 0;
}
