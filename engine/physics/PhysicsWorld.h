#pragma once
// Where things are in engine/physics. This world is the boundary: PhysicsTypes.h and
// LayerTable.h are all it speaks, and only internal/ sees the library (WorldImpl.h: the
// library's objects and our records; Shapes, PairTable, BulletMath). Its sources by job:
// PhysicsWorld.cpp (the step), Bodies, Colliders, Forces, Joints, Wheels, Queries, Contacts
// (events after the step), Resting (freezing what has come to rest) and BareWorld (a bare
// copy for measuring). The scene side: PhysicsSystem (a scene's world and step) and the
// components Rigidbody, Collider and PhysicsJoint.
//
// One rigid-body world per scene, spoken to in handles. A replay or a reloaded scene builds a
// fresh world: two fresh worlds fed the same calls give the same run, a reused one does not.
//
// Poses are those of the owning objects: a body's pose is where its object stands, whatever
// its centre of mass; a collider's `local` pose is relative to that. Velocities are of the
// centre of mass. Every vector entering the world is checked: NaN or infinite values are
// refused (the call is dropped and logged once per body), and impulses big enough to throw a
// body out of the world are clamped.
//
// Events of a step are gathered after the step, sorted by the colliders' user data (so runs
// do not depend on the library's internal order) and handed to the caller's handler once the
// library is no longer running. Bodies and colliders destroyed or disabled from the handler
// leave the world after the last event of the step has been delivered.

#include "engine/physics/LayerTable.h"
#include "engine/physics/PhysicsTypes.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace sm {

class PhysicsWorld {
public:
    using EventHandler = std::function<void(const PhysicsEvent&)>;

    explicit PhysicsWorld(const LayerTable& layers = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- world
    Vec3 Gravity() const;
    void SetGravity(const Vec3& gravity);
    const LayerTable& Layers() const;
    /// Replaces names and matrix; pairs already touching are re-examined at the next step.
    void SetLayers(const LayerTable& layers);
    int LayerFromName(std::string_view name) const { return Layers().FromName(name); }

    /// Advances the world by one fixed step of dt seconds, then hands the step's events to
    /// `handler` in their sorted order. Refused (logged) for dt not finite and positive, and
    /// from inside a handler.
    void Step(float dt, const EventHandler& handler = {});
    /// The events of the last step, in delivery order.
    std::span<const PhysicsEvent> Events() const;
    /// The bodies (not kinematic) awake after the last Step and where their objects stand,
    /// in the library's order: what the step moved. Bodies destroyed or disabled since hold
    /// no body.
    std::span<const MovedBody> MovedBodies() const;
    int AwakeBodyCount() const;
    /// The most bodies AwakeBodyCount would have given right after any Step so far.
    int PeakAwakeBodyCount() const;
    /// The floor under our step: every object of this world as it stands now (same shapes,
    /// masses, poses, velocities, sleep states and pair filtering) copied into a bare world of
    /// the library with nothing of ours around it, stepped `warmUp` steps of `dt` to let it
    /// find its contacts, then `steps` more: the CPU milliseconds of each of those. This world
    /// is left as it was. Joints and wheels are not copied.
    std::vector<double> BareStepTimesMs(float dt, int warmUp, int steps) const;
    /// CPU milliseconds the library took inside each Step so far, in order: our step less
    /// what we do around the library's.
    const std::vector<float>& LibraryStepMs() const;

    // ---- bodies
    BodyId CreateBody(const BodyDesc& desc);
    /// Destroys the body with its colliders, joints and wheels.
    void DestroyBody(BodyId body);
    bool IsValid(BodyId body) const;

    Pose GetPose(BodyId body) const;
    /// Moves the body there at once (a teleport) and wakes it.
    void SetPose(BodyId body, const Pose& pose);
    Vec3 GetVelocity(BodyId body) const;
    void SetVelocity(BodyId body, const Vec3& velocity);
    Vec3 GetAngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, const Vec3& velocity);

    float GetMass(BodyId body) const;
    void SetMass(BodyId body, float mass);
    bool IsKinematic(BodyId body) const;
    void SetKinematic(BodyId body, bool kinematic);
    bool UsesGravity(BodyId body) const;
    void SetUseGravity(BodyId body, bool useGravity);
    float GetDrag(BodyId body) const;
    void SetDrag(BodyId body, float drag);
    float GetAngularDrag(BodyId body) const;
    void SetAngularDrag(BodyId body, float drag);
    uint8_t GetFreezePosition(BodyId body) const;
    uint8_t GetFreezeRotation(BodyId body) const;
    /// Axes (world) along which the body may not move, and about which it may not turn.
    void SetFreeze(BodyId body, uint8_t position, uint8_t rotation);
    bool UsesContinuousCollision(BodyId body) const;
    void SetContinuousCollision(BodyId body, bool on);

    /// In the body's own frame. Computed from the colliders until set.
    Vec3 GetCenterOfMass(BodyId body) const;
    void SetCenterOfMass(BodyId body, const Vec3& local);
    Vec3 GetWorldCenterOfMass(BodyId body) const;

    bool IsSleeping(BodyId body) const;
    void Sleep(BodyId body);
    void WakeUp(BodyId body);

    bool IsEnabled(BodyId body) const;
    /// Takes the body (its colliders, joints and wheels) out of the world; its state is kept.
    void DisableBody(BodyId body);
    /// Puts a disabled body back at `pose`.
    void EnableBody(BodyId body, const Pose& pose);

    // ---- forces (ignored for kinematic and disabled bodies)
    void AddForce(BodyId body, const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId body, const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// A push away from `center` of `strength` × (1 − d / radius), d the distance from the
    /// centre to the nearest point of the body's colliders, applied at that point (so it also
    /// spins the body); nothing beyond the radius. The direction is taken from a centre
    /// lowered by `upwardsModifier`, which lifts what it pushes.
    void AddExplosionForce(BodyId body, float strength, const Vec3& center, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    // ---- colliders
    /// Adds a collider to a body; several form a compound shape, each keeping its own layer,
    /// trigger flag and user data. The body's mass properties follow.
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    /// A collider with no body, at `pose` (its desc's local pose applies on top).
    ColliderId CreateStatic(const ColliderDesc& desc, const Pose& pose = {});
    void DestroyCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;

    BodyId GetBody(ColliderId collider) const;
    uint64_t GetUserData(ColliderId collider) const;
    void SetUserData(ColliderId collider, uint64_t userData);
    int GetLayer(ColliderId collider) const;
    void SetLayer(ColliderId collider, int layer);
    bool IsTrigger(ColliderId collider) const;
    void SetTrigger(ColliderId collider, bool trigger);
    bool IsColliderEnabled(ColliderId collider) const;
    void SetColliderEnabled(ColliderId collider, bool enabled);
    /// The world box around the collider as it stands now.
    Bounds GetBounds(ColliderId collider) const;
    /// A body's collider: its pose in the body's frame. A static collider: the pose it stands
    /// at (its desc's local pose still applies on top).
    void SetColliderPose(ColliderId collider, const Pose& pose);

    // ---- joints
    JointId CreateFixedJoint(const FixedJointDesc& desc);
    JointId CreateCharacterJoint(const CharacterJointDesc& desc);
    /// Breaks the joint at once.
    void DestroyJoint(JointId joint);
    bool IsValid(JointId joint) const;

    // ---- wheels
    WheelId AddWheel(BodyId body, const WheelDesc& desc);
    void DestroyWheel(WheelId wheel);
    bool IsValid(WheelId wheel) const;
    /// Stays on the wheel until changed.
    void SetMotorTorque(WheelId wheel, float torque);
    float GetMotorTorque(WheelId wheel) const;
    /// Degrees; positive turns towards the body's +x.
    void SetSteerAngle(WheelId wheel, float degrees);
    float GetSteerAngle(WheelId wheel) const;
    bool IsGrounded(WheelId wheel) const;
    /// Where the wheel's centre is and how it is turned (steering and roll), for drawing.
    Pose GetWheelPose(WheelId wheel) const;

    // ---- queries. Distances may be infinite: rays are clipped to the world's extent.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {}) const;
    /// Every collider on the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       const QueryFilter& filter = {}) const;
    /// The nearest hits that fit into `out`; returns how many were written.
    int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                   std::span<RaycastHit> out, const QueryFilter& filter = {}) const;
    /// Colliders overlapping the sphere, ordered by user data.
    std::vector<OverlapHit> OverlapSphere(const Vec3& center, float radius,
                                          const QueryFilter& filter = {}) const;
    int OverlapSphere(const Vec3& center, float radius, std::span<OverlapHit> out,
                      const QueryFilter& filter = {}) const;
    /// Every collider overlapping the sphere, into `out` (emptied first), whose storage is
    /// kept from call to call: for queries repeated many times a second.
    void OverlapSphereInto(const Vec3& center, float radius, std::vector<OverlapHit>& out,
                           const QueryFilter& filter = {}) const;
    std::vector<OverlapHit> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                       const Quat& rotation, const QueryFilter& filter = {}) const;
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                   std::span<OverlapHit> out, const QueryFilter& filter = {}) const;
    /// Every collider the swept sphere meets, nearest first, into `out`. Colliders the sphere
    /// overlaps where it starts come first, at distance 0 with the point at the origin and
    /// the normal against the sweep.
    int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                      std::span<RaycastHit> out, const QueryFilter& filter = {}) const;
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                 const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {}) const;

    // Defined in engine/physics/internal; named here so the module's own helpers can use it.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace sm
