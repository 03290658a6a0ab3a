#pragma once
// A rigid body on a game object. Colliders on the object and on its children (down to the
// next body) form its shape.

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Component.h"

#include <vector>

namespace sm {

/// Axes as written in level data: "", "x", "xz", "xyz" ...
struct AxisSet {
    uint8_t bits = kAxisNone;
    friend bool operator==(const AxisSet&, const AxisSet&) = default;
};
template <> struct FieldCodec<AxisSet> {
    static void Load(const Json& j, AxisSet& out, LoadContext& ctx);
    static Json Dump(const AxisSet& a);
};

class Rigidbody : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    /// Swept collision for small fast bodies, so they do not pass through walls.
    bool continuous = false;
    AxisSet freezePosition;
    AxisSet freezeRotation;

    static void Describe(Fields<Rigidbody>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& v);
    void SetMass(float m);
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool on);
    void SetDrag(float d);
    void SetAngularDrag(float d);
    void SetFreeze(AxisSet position, AxisSet rotation);
    void SetContinuous(bool on);
    /// In the object's own frame; computed from the colliders until set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    Vec3 WorldCenterOfMass() const;
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float strength, const Vec3& center, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    /// The body in the world (none while disabled before its first enable).
    BodyId Body() const { return body_; }
    /// In the world and taking colliders.
    bool Ready() const;

private:
    friend class PhysicsSystem;
    friend class Collider;
    void AttachColliders();
    PhysicsWorld* World() const;
    /// The world when the body is in it, else nullptr.
    PhysicsWorld* Live() const;

    BodyId body_;
};

} // namespace sm
