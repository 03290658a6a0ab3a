#pragma once
// The values the physics world speaks in: handles, descriptions of what to create, query hits
// and the events of a step. Nothing here knows the library underneath, so components can be
// written against these types alone.

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sm {

/// A handle into one world's tables. A destroyed target leaves the handle stale: every call
/// with it does nothing and every getter returns a default, so "a missing object is tested
/// for" rather than crashing.
template <class Tag> struct PhysicsHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names anything

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const PhysicsHandle&, const PhysicsHandle&) = default;
};

using BodyId = PhysicsHandle<struct BodyTag>;
using ColliderId = PhysicsHandle<struct ColliderTag>;
using JointId = PhysicsHandle<struct JointTag>;
using WheelId = PhysicsHandle<struct WheelTag>;

/// A set of the 32 physics layers, bit n for layer n.
using LayerBits = uint32_t;
constexpr LayerBits kAllLayers = ~LayerBits{0};
constexpr LayerBits LayerBit(int layer) {
    return LayerBits{1} << layer;
}

struct Pose {
    Vec3 position{0};
    Quat rotation = math::Identity();
};

/// A body that moved in the last step, and where its object stands now.
struct MovedBody {
    BodyId body; ///< none when the body has left the world since
    Pose pose;
};

/// Axes as bits, for freezing movement or rotation along world axes.
enum Axis : uint8_t { kAxisNone = 0, kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisAll = 7 };

/// Force and Acceleration act over the next step; Impulse and VelocityChange act at once.
/// Acceleration and VelocityChange ignore the mass (for torques: the inertia).
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

struct BodyDesc {
    Pose pose;
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    /// Per-second damping: each step the velocity is multiplied by 1 / (1 + drag * step).
    float drag = 0;
    float angularDrag = 0.05f;
    uint8_t freezePosition = kAxisNone;
    uint8_t freezeRotation = kAxisNone;
    /// Swept tests for small fast bodies (bombs, meteors) so they do not pass through walls.
    bool continuousCollision = false;
    Vec3 velocity{0};
    Vec3 angularVelocity{0};
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, ConvexHull };

struct ColliderDesc {
    ShapeType type = ShapeType::Box;
    /// Shape centre in the collider's own frame (box, sphere, capsule).
    Vec3 center{0};
    Vec3 size{1};             // box: full edge lengths
    float radius = 0.5f;      // sphere, capsule
    float height = 2;         // capsule: full length, caps included
    int axis = 1;             // capsule: 0 x, 1 y, 2 z
    std::vector<Vec3> points; // convex hull, in the collider's own frame

    /// The collider's frame relative to its body (or, for a static collider, to the pose it
    /// is created with).
    Pose local;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    /// A touching pair rubs and bounces with the geometric mean of its two colliders' values.
    /// A body's first solid collider speaks for all of its colliders here.
    float friction = 0.6f;
    float bounciness = 0;
    /// Opaque to the world: handed back in hits and events (the owner's handle).
    uint64_t userData = 0;

    static ColliderDesc Box(const Vec3& center, const Vec3& size);
    static ColliderDesc Sphere(const Vec3& center, float radius);
    static ColliderDesc Capsule(const Vec3& center, float radius, float height, int axis = 1);
    static ColliderDesc Hull(std::vector<Vec3> points);
};

struct FixedJointDesc {
    BodyId body;
    BodyId connected; // none: held to the world where it stands
};

/// A cone with a twist: the body turns about `axis` by at most ±twistLimit and swings away
/// from it by at most swing1Limit (about swingAxis) and swing2Limit (about the third axis).
struct CharacterJointDesc {
    BodyId body;
    BodyId connected;   // none: held to the world
    Vec3 anchor{0};     // in the body's own frame
    Vec3 axis{1, 0, 0}; // twist axis, body frame
    Vec3 swingAxis{0, 1, 0};
    float twistLimit = 20; // degrees
    float swing1Limit = 40;
    float swing2Limit = 40;
};

/// A ray-cast wheel. The suspension hangs from `position` (body frame) down the body's -y
/// by up to suspensionDistance; the wheel rolls about the body's x axis, so a positive motor
/// torque drives the body along its +z, and a positive steer angle turns it towards +x.
struct WheelDesc {
    Vec3 position{0};
    float radius = 0.35f;
    float suspensionDistance = 0.3f;
    /// Spring and damper per unit of the body's mass (N/m and N·s/m per kg), so a car keeps
    /// its ride height whatever its mass.
    float suspensionStiffness = 30;
    float suspensionDamping = 4;
    float friction = 1.5f; // grip: largest side or forward force per unit of load
    bool steers = false;
};

struct QueryFilter {
    LayerBits mask = kAllLayers;
    bool hitTriggers = true;
};

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    ColliderId collider;
    BodyId body; // none for a static collider
    uint64_t userData = 0;
};

struct OverlapHit {
    ColliderId collider;
    BodyId body;
    uint64_t userData = 0;
};

enum class EventKind : uint8_t { ContactBegin, ContactEnd, TriggerEnter, TriggerStay, TriggerExit };

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0}; // towards self
    float separation = 0;
};

/// One event as seen from one side: every pair yields one record for each of its colliders.
struct PhysicsEvent {
    EventKind kind = EventKind::ContactBegin;
    ColliderId self, other;
    BodyId selfBody, otherBody;
    uint64_t selfUserData = 0, otherUserData = 0;
    /// Contact begin only. The total impulse other gave self in the step the contact began
    /// (N·s): along the contact normal, its length the sum of the normal impulses.
    Vec3 impulse{0};
    /// Contact begin only. Self's velocity minus other's, taken before the step that brought
    /// them together, so before the solver changed it.
    Vec3 relativeVelocity{0};
    std::array<ContactPoint, 4> points{};
    int pointCount = 0;
};

} // namespace sm
