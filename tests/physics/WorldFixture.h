#pragma once
// Small helpers for tests against a real world: bodies of one box or sphere, a ground slab, a
// car on wheels, and stepping at the game's fixed 0.02 s.

#include "engine/physics/PhysicsWorld.h"

#include <array>
#include <functional>

namespace sm::test {

constexpr float kStep = 0.02f;

struct Solid {
    BodyId body;
    ColliderId collider;
};

inline Solid AddBody(PhysicsWorld& world, const ColliderDesc& shape, const Vec3& position,
                     float mass = 1, uint64_t userData = 0) {
    BodyDesc desc;
    desc.pose.position = position;
    desc.mass = mass;
    desc.angularDrag = 0;
    const BodyId body = world.CreateBody(desc);
    ColliderDesc c = shape;
    c.userData = userData;
    return {body, world.AddCollider(body, c)};
}

inline Solid AddBox(PhysicsWorld& world, const Vec3& position, const Vec3& size = Vec3(1),
                    float mass = 1, uint64_t userData = 0) {
    return AddBody(world, ColliderDesc::Box(Vec3(0), size), position, mass, userData);
}

inline Solid AddSphere(PhysicsWorld& world, const Vec3& position, float radius, float mass = 1,
                       uint64_t userData = 0) {
    return AddBody(world, ColliderDesc::Sphere(Vec3(0), radius), position, mass, userData);
}

/// A 200 x 1 x 200 slab whose top is at y = 0.
inline ColliderId AddGround(PhysicsWorld& world, int layer = 0, uint64_t userData = 1000) {
    ColliderDesc ground = ColliderDesc::Box(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
    ground.layer = layer;
    ground.userData = userData;
    return world.CreateStatic(ground);
}

/// A 10 kg box on four wheel colliders, standing at the origin facing +z (front wheels steer).
struct Car {
    BodyId body;
    std::array<WheelId, 4> wheels;
};

inline Car AddCar(PhysicsWorld& world, const Vec3& position = {0, 1, 0}) {
    Car car;
    BodyDesc desc;
    desc.pose.position = position;
    desc.mass = 10;
    car.body = world.CreateBody(desc);
    world.AddCollider(car.body, ColliderDesc::Box(Vec3(0), {1.6f, 0.5f, 3.5f}));
    world.SetCenterOfMass(car.body, {0, -0.2f, 0});
    int i = 0;
    for (float z : {1.3f, -1.3f}) {
        for (float x : {-0.8f, 0.8f}) {
            WheelDesc wheel;
            wheel.position = {x, -0.2f, z};
            wheel.radius = 0.35f;
            wheel.steers = z > 0;
            car.wheels[i++] = world.AddWheel(car.body, wheel);
        }
    }
    return car;
}

/// Steps `seconds` of fixed steps, calling `each` (if given) before every step.
inline void StepFor(PhysicsWorld& world, float seconds, const std::function<void()>& each = {},
                    const PhysicsWorld::EventHandler& handler = {}) {
    const int steps = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < steps; ++i) {
        if (each)
            each();
        world.Step(kStep, handler);
    }
}

} // namespace sm::test

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace sm::test {

/// Collects what the engine logs while it lives.
class LogCapture {
public:
    LogCapture() {
        previous_ = log::SetSink([this](log::Level level, const std::string& message) {
            lines.push_back({level, message});
        });
    }
    ~LogCapture() { log::SetSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(log::Level level) const {
        int n = 0;
        for (const auto& line : lines)
            n += line.level == level;
        return n;
    }

    struct Line {
        log::Level level;
        std::string message;
    };
    std::vector<Line> lines;

private:
    log::Sink previous_;
};

} // namespace sm::test
