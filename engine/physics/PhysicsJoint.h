#pragma once
// Joints between bodies: fixed, and character (a cone with a twist). A joint without a
// connected body holds its body to the world where it stands. Destroying or disabling a
// joint breaks it at once.

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace sm {

class PhysicsJoint : public Component {
public:
    static constexpr const char* kTypeName = "Joint";
    Ref<Rigidbody> connectedBody;

    template <class T> static void Describe(Fields<T>& f) {
        f.Field("connectedBody", &PhysicsJoint::connectedBody);
    }

    void OnEnable() override;
    void OnDisable() override { Break(); }
    void OnDestroy() override { Break(); }
    bool Connected() const;
    /// Holds to `body` (to the world with none) as the two stand now, letting go of what it
    /// held before; a disabled joint is enabled.
    void Connect(Rigidbody* body);

protected:
    virtual JointId Create(PhysicsWorld& world, BodyId body, BodyId connected) = 0;

private:
    friend class PhysicsSystem;
    /// Makes the joint once both bodies are in the world; false while waiting.
    bool TryCreate();
    void Break();
    JointId id_;
};

class FixedJoint final : public PhysicsJoint {
public:
    static constexpr const char* kTypeName = "FixedJoint";
    static void Describe(Fields<FixedJoint>& f) { PhysicsJoint::Describe(f); }

protected:
    JointId Create(PhysicsWorld& world, BodyId body, BodyId connected) override;
};

class CharacterJoint final : public PhysicsJoint {
public:
    static constexpr const char* kTypeName = "CharacterJoint";
    Vec3 anchor{0};
    Vec3 axis{1, 0, 0};
    Vec3 swingAxis{0, 1, 0};
    float twistLimit = 20;
    float swing1Limit = 40;
    float swing2Limit = 40;
    static void Describe(Fields<CharacterJoint>& f);

protected:
    JointId Create(PhysicsWorld& world, BodyId body, BodyId connected) override;
};

/// A ray-cast wheel of the nearest body above it. Motor torque drives the body along its
/// +z and stays until changed; a positive steer angle turns it towards +x.
class WheelCollider final : public Component {
public:
    static constexpr const char* kTypeName = "WheelCollider";
    float radius = 0.35f;
    float suspensionDistance = 0.3f;
    float suspensionStiffness = 30;
    float suspensionDamping = 4;
    float friction = 1.5f;

    static void Describe(Fields<WheelCollider>& f);
    void OnEnable() override;
    void OnDisable() override { Remove(); }
    void OnDestroy() override { Remove(); }

    float MotorTorque() const { return motorTorque_; }
    void SetMotorTorque(float torque);
    float SteerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees);
    bool IsGrounded() const;
    /// Where the wheel is and how it is turned, for the wheel's model.
    Pose WorldPose() const;

private:
    friend class PhysicsSystem;
    bool TryCreate();
    void Remove();
    WheelId id_;
    BodyId body_;
    float motorTorque_ = 0;
    float steerAngle_ = 0;
};

} // namespace sm
