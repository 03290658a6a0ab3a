#pragma once
// The physics of one scene: its world, the components that live in it, the step, and the
// queries the game asks in terms of colliders and game objects.
//
// Each fixed step, after the fixed-update pass: objects moved by code since the last step
// carry their bodies and colliders with them (a teleport); the world steps; bodies that moved
// carry their objects; then, once the library is done, contact and trigger callbacks go to
// the enabled components of the objects involved, in a stable order.

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

#include <span>
#include <unordered_map>
#include <vector>

namespace sm {

class Collider;
class Rigidbody;
class LevelData;
class PhysicsJoint;
class WheelCollider;

/// The other side of a contact that began, as the receiving object sees it.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    Rigidbody* rigidbody = nullptr; ///< its body, if any
    GameObject* gameObject = nullptr;
    /// Total impulse of the pair in the step the contact began (N·s); its length is what
    /// breaks things.
    Vec3 impulse{0};
    /// Receiver's velocity minus the other's, just before they met.
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

struct RayHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
};

class PhysicsSystem final : public SceneSystem {
public:
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;

    static PhysicsSystem* Of(const Scene& scene) { return scene.System<PhysicsSystem>(); }

    PhysicsWorld& World() { return world_; }
    const PhysicsWorld& World() const { return world_; }
    /// The layer table: names from the scene's layers, collisions from the "physics" settings.
    void SetLayers(const LayerTable& layers) { world_.SetLayers(layers); }

    // ---- queries (hitTriggers: whether trigger volumes are hit; they are by default)
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
                 LayerMask mask = LayerMask::Everything(), bool hitTriggers = true) const;
    /// Every hit on the ray, nearest first.
    std::vector<RayHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   LayerMask mask = LayerMask::Everything(),
                                   bool hitTriggers = true) const;
    /// As many hits as fit into `out`; returns how many were written.
    int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                   std::span<RayHit> out, LayerMask mask = LayerMask::Everything(),
                   bool hitTriggers = true) const;
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         LayerMask mask = LayerMask::Everything(),
                                         bool hitTriggers = true) const;
    int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out,
                      LayerMask mask = LayerMask::Everything(), bool hitTriggers = true) const;
    /// Every collider overlapping the sphere, into `out` (emptied first): no cap, and no
    /// allocation once `out` and the system's own scratch have grown to the crowd met.
    void OverlapSphereInto(const Vec3& center, float radius, std::vector<Collider*>& out,
                           LayerMask mask = LayerMask::Everything(), bool hitTriggers = true) const;
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation,
                                      LayerMask mask = LayerMask::Everything(),
                                      bool hitTriggers = true) const;
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                   std::span<Collider*> out, LayerMask mask = LayerMask::Everything(),
                   bool hitTriggers = true) const;
    int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                      std::span<RayHit> out, LayerMask mask = LayerMask::Everything(),
                      bool hitTriggers = true) const;
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                 const Vec3& direction, float maxDistance, RayHit& hit,
                 LayerMask mask = LayerMask::Everything(), bool hitTriggers = true) const;

    // ---- used by the components
    uint64_t Register(Collider& c);
    void Unregister(uint64_t key);
    Collider* FindCollider(uint64_t key) const;
    /// A collider that follows its object when code moves it: static, or on a child of its
    /// body's object (one on the body's own object moves with the body).
    void Follow(Collider& c);
    /// A body whose object the step moves, and whose object's moves move it, from the body's
    /// enabling until its destruction.
    void Track(Rigidbody& rb);
    void Untrack(const Rigidbody& rb);
    /// Gives the world `rb`'s transform if it moved since the world last had it.
    void PushPose(const Rigidbody& rb);
    /// A joint or wheel: made now when its bodies are in the world, else at a later step.
    template <class Part> static void CreateOrWait(Part& part) {
        if (!part.TryCreate())
            if (PhysicsSystem* s = Of(part.GetScene()))
                s->AddPending(part);
    }

    // ---- SceneSystem
    void OnSceneStarted() override;
    void FixedStep() override;
    void AfterFixedStep() override;
    void Report(Json& report) const override;

private:
    void PushMovedTransforms();
    void PullBodyPoses();
    void CreatePending();
    void AddPending(PhysicsJoint& j);
    void AddPending(WheelCollider& w);
    RayHit ToHit(const RaycastHit& h) const;
    template <class Hit> void Deliver(const PhysicsEvent& e);

    Scene& scene_;
    PhysicsWorld world_;
    uint64_t nextKey_ = 1;
    std::unordered_map<uint64_t, Ref<Collider>> colliders_;
    std::vector<Ref<Collider>> followers_; // in order of attaching, for the step
    // By body slot. The bodies' own enabling and destruction keep this up, so the step looks
    // nothing up by type or key per body: what it moved comes from the world's list of moved
    // bodies, and each entry's handle resolves in the slot map.
    struct Tracked {
        Ref<Rigidbody> rigidbody;
        // Its object's, held beside it: the pose passes read and write the transform of every
        // awake body each step, and going through the body and its object costs a cache miss
        // each.
        Ref<Transform> transform;
        uint64_t seenStamp = 0; // the transform's stamp when its pose and the body's agreed
    };
    std::vector<Tracked> tracked_;
    /// Gives the world the pose of a tracked body whose transform moved.
    void Push(Tracked& tracked);
    std::vector<Ref<PhysicsJoint>> pendingJoints_;
    std::vector<Ref<WheelCollider>> pendingWheels_;
    std::vector<PhysicsEvent> events_;
    mutable std::vector<OverlapHit> overlapScratch_;
    int contactsDelivered_ = 0;
};

/// Registers the physics components and the "physics" settings ({"gravity": [x, y, z],
/// "ignore": [["Pieces", "Pieces"], ...]} — layer pairs that do not collide), and gives every
/// scene its physics system.
void InstallPhysics(Engine& engine, LevelData& data);

} // namespace sm
