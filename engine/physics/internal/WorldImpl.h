#pragma once
// The world's private state: the library's objects and our records that map handles onto
// them. Only the sources of engine/physics include this; no public header sees the library.
//
// Every collision object carries, in its user fields, who it belongs to:
//   userIndex  the owning body's slot, or -1 for a static collider
//   userIndex2 the collider's slot when the object is one collider, -1 for a compound body
//              (its children map through BodyRecord::children)
//   userIndex3 ObjectFlags, read by the pair filter
//
// A destroyed body's objects stay in the library's world until the next step starts
// (Impl::FlushRemovals): their proxies take no new pairs and no query meets them, and the
// pairs of all that left in between are swept from the pair cache at once. The library sweeps
// the whole cache twice for each object it removes.

#include "engine/core/SlotMap.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PairTable.h"

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sm::physics {

constexpr uint32_t kNone = UINT32_MAX;

/// Beyond these a body would leave the world's range within a few steps (an impulse of 1e12
/// once switched a body off); what weapons apply is clamped to them.
constexpr float kMaxSpeed = 1e4f;
constexpr float kMaxAngularSpeed = 500;
/// Below these speeds for the library's two seconds a body may fall asleep. They are the
/// library's own defaults: boxes resting on boxes creep at a few tenths of a metre per second,
/// and with lower thresholds a heap of sixty stayed awake for half a minute.
constexpr float kSleepSpeed = 0.8f;
constexpr float kSleepAngularSpeed = 1.0f;
/// The library sleeps a heap only when every body in it is still, and one piece that keeps
/// creeping holds hundreds awake. A body still for this long whose heap stays awake is frozen
/// on its own: it stands in the world as a static obstacle until something wakes it.
constexpr float kFreezeAfter = 1.0f;
/// A frozen body wakes when a body coming at it this fast (or an awake kinematic one) touches
/// it: twice what counts as still, so what creeps against it never does.
constexpr float kWakeSpeed = 2 * kSleepSpeed;

enum ObjectFlags : int { kOwnedByBody = 1, kDynamic = 2, kTrigger = 4, kLeaving = 8 };

/// The pair cache of our world. The library removes an object with two sweeps of the whole
/// cache: one frees the contact algorithms of the object's pairs, the next removes the pairs,
/// freeing them again. While we remove, the first is skipped; for a batch whose pairs are
/// gone already (Impl::FlushRemovals), both are.
class PairCache final : public btHashedOverlappingPairCache {
public:
    enum class Skip { Nothing, Cleaning, Both };
    Skip skip = Skip::Nothing;

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        if (skip == Skip::Nothing)
            btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override {
        if (skip != Skip::Both)
            btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    }
};

struct ColliderRecord {
    ColliderDesc desc;
    std::unique_ptr<btCollisionShape> shape;
    btTransform shapeFrame; // collider frame -> shape frame (centre, hull centroid)
    float volume = 0;
    uint32_t body = kNone;                     // owning body's slot
    std::unique_ptr<btCollisionObject> object; // own object: static colliders and triggers
    Pose pose;                                 // static colliders: where they stand
    bool inWorld = false;

    /// Collider frame in its body's (or static pose's) frame, down to the shape.
    btTransform LocalShapeTransform() const { return ToBt(desc.local) * shapeFrame; }
};

/// The nearest hit of a wheel's suspension ray in `world` among what passes the chassis's
/// filter `group` and `mask`, never the chassis itself (user index `chassis`) nor triggers.
void* CastWheelRay(const btCollisionWorld& world, int chassis, int group, int mask,
                   const btVector3& from, const btVector3& to,
                   btVehicleRaycaster::btVehicleRaycasterResult& result);

/// Casts a wheel's suspension ray against what the chassis collides with (CastWheelRay).
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(const PhysicsWorld::Impl& world, uint32_t body) : world_(world), body_(body) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

private:
    const PhysicsWorld::Impl& world_;
    uint32_t body_;
};

struct Vehicle {
    WheelRaycaster raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<uint32_t> wheels; // wheel slots, in the vehicle's order
    bool inWorld = false;

    Vehicle(const PhysicsWorld::Impl& world, uint32_t body) : raycaster(world, body) {}
};

struct BodyRecord {
    // Read by every step for every awake body: kept together at the front.
    std::unique_ptr<btRigidBody> rigid;
    float drag = 0;
    float angularDrag = 0;
    bool kinematic = false;
    bool enabled = false; // in the world
    bool frozen = false;  // resting on its own, held static (kFreezeAfter)
    btVector3 preStepVelocity{0, 0, 0};
    uint32_t movedIndex = kNone; // in Impl::moved after the last step

    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> colliders; // every collider, in the order added
    std::vector<uint32_t> children;  // compound child index -> collider slot
    std::vector<uint32_t> joints;
    std::unique_ptr<Vehicle> vehicle;
    btTransform comFrame = btTransform::getIdentity(); // object frame -> body frame
    std::optional<Vec3> comOverride;
    btVector3 unitInertia{1, 1, 1}; // principal moments for a mass of 1
    LayerBits layers = 0;           // of the solid colliders
    float mass = 1;
    bool useGravity = true;
    bool ccd = false;
    uint8_t freezePosition = 0;
    uint8_t freezeRotation = 0;
    bool warnedRefusal = false; // logged once per body
    bool warnedClamp = false;
};

struct JointRecord {
    std::unique_ptr<btTypedConstraint> constraint;
    uint32_t bodyA = kNone;
    uint32_t bodyB = kNone; // kNone: the world
    bool inWorld = false;
};

struct WheelRecord {
    uint32_t body = kNone;
    WheelDesc desc;
    float torque = 0;
    float steerDegrees = 0;
};

/// Keeps out of the broadphase what could never give an event or a push: colliders of one
/// body, pairs with no body, and solid pairs with no dynamic body. Layers come first.
class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

} // namespace sm::physics

namespace sm {

struct PhysicsWorld::Impl {
    Impl(const LayerTable& layerTable);
    ~Impl();

    // ---- library objects, built in this order and torn down in reverse
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<physics::PairCache> pairCache;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    physics::PairFilter pairFilter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btEmptyShape emptyShape;             // bodies with no solid collider
    std::unique_ptr<btRigidBody> anchor; // what joints to the world hold to

    LayerTable layers;
    SlotMap<physics::BodyRecord> bodies;
    SlotMap<physics::ColliderRecord> colliders;
    SlotMap<physics::JointRecord> joints;
    SlotMap<physics::WheelRecord> wheels;
    physics::PairTable touching; // pairs touching after the last step
    uint32_t stepCount = 0;
    std::vector<float> libraryStepMs; // per Step, the library's own part
    int peakAwake = 0;                // most bodies awake after any Step
    int frozenCount = 0;              // bodies frozen now: none, and no contact is looked at
    std::vector<PhysicsEvent> events;
    // The bodies awake and moving after the last step, with their poses; an entry whose body
    // has left the world since holds no body.
    std::vector<MovedBody> moved;
    // Destroyed since the last flush: their library objects, still in the world, in the order
    // they left, and the records that own them and their shapes.
    std::vector<btCollisionObject*> leavingObjects;
    std::vector<physics::BodyRecord> leavingBodies;
    std::vector<physics::ColliderRecord> leavingColliders;
    std::vector<uint32_t> triggerBodies; // bodies whose trigger colliders follow them
    mutable std::vector<RaycastHit> scratchHits;
    mutable std::vector<OverlapHit> scratchOverlaps;
    // By collider slot, new each time the collider enters the world: tells a touching pair
    // from a new one after a collider left and came back. Kept apart from the records so the
    // per-step walk over contacts stays in cache.
    std::vector<uint32_t> epochs;
    uint32_t nextEpoch = 1;
    float lastStep = 0.02f; // forces act over one step: what the clamp measures them by

    // While events are delivered, changes that would remove things wait here.
    bool delivering = false;
    std::vector<std::function<void()>> deferred;
    mutable bool warnedQuery = false;

    // ---- lookups
    physics::BodyRecord* Find(BodyId id) { return bodies.Find(id.index, id.generation); }
    const physics::BodyRecord* Find(BodyId id) const {
        return bodies.Find(id.index, id.generation);
    }
    physics::ColliderRecord* Find(ColliderId id) { return colliders.Find(id.index, id.generation); }
    const physics::ColliderRecord* Find(ColliderId id) const {
        return colliders.Find(id.index, id.generation);
    }
    BodyId BodyHandle(uint32_t slot) const {
        return slot == physics::kNone ? BodyId{} : BodyId{slot, bodies.Generation(slot)};
    }
    ColliderId ColliderHandle(uint32_t slot) const { return {slot, colliders.Generation(slot)}; }
    /// The collider that a collision object (and, for a compound, its child) stands for.
    uint32_t ColliderOf(const btCollisionObject* object, int child) const;

    // ---- checks at the boundary
    /// False, with a warning once per body, when what the caller gave is not finite.
    bool Accept(physics::BodyRecord& body, bool finite, const char* what);
    /// The same for values tied to no body (queries, gravity, static poses), warned once.
    bool AcceptValue(bool finite, const char* what) const;

    // ---- bodies (Bodies.cpp)
    Pose BodyPose(const physics::BodyRecord& body) const;
    /// Teleports the body (its object frame) to `pose`.
    void PlaceBody(physics::BodyRecord& body, const Pose& pose);
    /// Pushes mass, kinematic flag, gravity, freezing and continuous collision to the library.
    void ApplyBodyState(uint32_t slot);
    /// Wakes the body, thawing it first when it is frozen.
    void Wake(uint32_t slot);
    /// A frozen body takes its mass back and is a moving body again (asleep as it was).
    void Thaw(uint32_t slot);
    /// Holds a resting body static and asleep on its own (Resting.cpp).
    void Freeze(uint32_t slot);
    void AddToWorld(uint32_t slot);
    void RemoveFromWorld(uint32_t slot);
    /// Takes the body and its colliders out of the world for good, at the next flush.
    void Leave(uint32_t slot);
    /// Hides the object from new pairs and queries until the flush removes it.
    void HideLeaving(btCollisionObject& object);
    /// Removes what has left since the last flush, sweeping the pair cache once for all.
    void FlushRemovals();
    /// Takes a body's or a collider's object out of the library's world.
    void RemoveFromLibrary(btCollisionObject& object,
                           physics::PairCache::Skip skip = physics::PairCache::Skip::Cleaning);
    /// Drops the body from the list of moved bodies.
    void Unmove(physics::BodyRecord& body, uint32_t slot);
    void EraseBody(uint32_t slot);
    void SyncTriggers(const physics::BodyRecord& body);
    int FilterGroup(LayerBits layers) const { return static_cast<int>(layers); }
    int FilterMask(LayerBits layers) const {
        return static_cast<int>(this->layers.CollisionMaskOf(layers));
    }

    // ---- colliders (Colliders.cpp)
    /// Rebuilds the body's shape and mass properties from its enabled solid colliders,
    /// keeping its object where it stands.
    void RebuildBody(uint32_t slot);
    /// Puts the body's colliders in or out of the world as the body and they are enabled.
    void SyncColliders(uint32_t slot);
    void MakeObject(physics::ColliderRecord& collider, uint32_t slot);
    void SetObjectInWorld(physics::ColliderRecord& collider, uint32_t slot, bool in);
    void EraseCollider(uint32_t slot);
    void RefreshProxy(btCollisionObject& object, LayerBits layers);
    btTransform ColliderWorldTransform(const physics::ColliderRecord& collider) const;

    // ---- forces (Forces.cpp)
    /// Force at a world point (or the centre of mass), clamped so that the velocity change
    /// it makes stays within kMaxSpeed and kMaxAngularSpeed.
    void ApplyForce(physics::BodyRecord& body, btVector3 force, const btVector3* point,
                    ForceMode mode);
    void ApplyTorque(physics::BodyRecord& body, btVector3 torque, ForceMode mode);
    void WarnClamp(physics::BodyRecord& body);

    // ---- joints and wheels (Joints.cpp, Wheels.cpp)
    void AddJointToWorld(physics::JointRecord& joint);
    void RemoveJointFromWorld(physics::JointRecord& joint);
    void EraseJoint(uint32_t slot);
    void RebuildVehicle(uint32_t bodySlot);
    void RemoveVehicleFromWorld(physics::BodyRecord& body);
    void AddVehicleToWorld(physics::BodyRecord& body);

    // ---- stepping (PhysicsWorld.cpp)
    void BeforeStep(float dt);
    /// After a step: frozen bodies that something fast touches wake, and bodies that have
    /// rested long inside a heap that stays awake freeze (Resting.cpp).
    void SettleResting();
    void GatherEvents();
    void Deliver(const EventHandler& handler);
    /// Runs `change` now, or after the event pass when called from a handler.
    void Change(std::function<void()> change);
};

} // namespace sm
