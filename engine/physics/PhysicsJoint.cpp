/*
 * Turns joint and wheel components into objects of the physics world and takes them out again.
 * Creation may have to wait: TryCreate returns false while a needed body is missing or not ready,
 * and PhysicsSystem::CreatePending tries again at each fixed step until it returns true. The
 * stored id is the link to the world's object; while it is unset, setters only remember their
 * value and queries give a fallback. Break and Remove clear it, so they can run twice in a row.
 */
#include "engine/physics/PhysicsJoint.h"

#include "engine/scene/GameObject.h"

namespace sm {

void PhysicsJoint::OnEnable() {
    PhysicsSystem::CreateOrWait(*this);
}

bool PhysicsJoint::TryCreate() {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    if (!s || id_ || !IsActiveAndEnabled())
        return true; // nothing to wait for
    Rigidbody* rb = GetGameObject().GetComponent<Rigidbody>();
    Rigidbody* other = connectedBody.Get();
    if (!rb || !rb->Ready() || (other && !other->Ready()))
        return false;
    // A body moved since the last step holds from where it stands now, not from where the
    // world last had it.
    s->PushPose(*rb);
    if (other)
        s->PushPose(*other);
    // If the world refuses the joint, for instance because a character joint's axes are parallel,
    // the id stays unset and the component stops waiting; Connected() then reports false.
    id_ = Create(s->World(), rb->Body(), other ? other->Body() : BodyId{});
    return true;
}

void PhysicsJoint::Break() {
    if (PhysicsSystem* s = PhysicsSystem::Of(GetScene()); s && id_)
        s->World().DestroyJoint(id_);
    id_ = {};
}

void PhysicsJoint::Connect(Rigidbody* body) {
    // The old joint has to go first: TryCreate returns early while id_ is set, so the new body
    // would otherwise never be taken.
    Break();
    connectedBody = Ref<Rigidbody>(body);
    if (Enabled())
        PhysicsSystem::CreateOrWait(*this);
    else
        SetEnabled(true);
}

bool PhysicsJoint::Connected() const {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    return s && id_ && s->World().IsValid(id_);
}

JointId FixedJoint::Create(PhysicsWorld& world, BodyId body, BodyId connected) {
    return world.CreateFixedJoint({body, connected});
}

void CharacterJoint::Describe(Fields<CharacterJoint>& f) {
    PhysicsJoint::Describe(f);
    f.Field("anchor", &CharacterJoint::anchor);
    f.Field("axis", &CharacterJoint::axis);
    f.Field("swingAxis", &CharacterJoint::swingAxis);
    f.Field("twistLimit", &CharacterJoint::twistLimit);
    f.Field("swing1Limit", &CharacterJoint::swing1Limit);
    f.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

JointId CharacterJoint::Create(PhysicsWorld& world, BodyId body, BodyId connected) {
    CharacterJointDesc d;
    d.body = body;
    d.connected = connected;
    // The anchor and axes are passed in the object's frame; CreateCharacterJoint moves them into
    // the centre-of-mass frame.
    d.anchor = anchor;
    d.axis = axis;
    d.swingAxis = swingAxis;
    d.twistLimit = twistLimit;
    d.swing1Limit = swing1Limit;
    d.swing2Limit = swing2Limit;
    return world.CreateCharacterJoint(d);
}

void WheelCollider::Describe(Fields<WheelCollider>& f) {
    f.Field("radius", &WheelCollider::radius);
    f.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    f.Field("suspensionStiffness", &WheelCollider::suspensionStiffness);
    f.Field("suspensionDamping", &WheelCollider::suspensionDamping);
    f.Field("friction", &WheelCollider::friction);
}

void WheelCollider::OnEnable() {
    PhysicsSystem::CreateOrWait(*this);
}

bool WheelCollider::TryCreate() {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    if (!s || id_ || !IsActiveAndEnabled())
        return true;
    Rigidbody* rb = GetGameObject().GetComponentInParent<Rigidbody>();
    if (!rb || !rb->Ready())
        return false;
    const Transform& body = rb->GetTransform();
    WheelDesc d;
    // The world offset is turned into the body's axes but not divided by its scale. For a body
    // rotated 90 degrees about y, an offset of (1, 0, 0) becomes (0, 0, 1).
    d.position = glm::inverse(body.Rotation()) * (GetTransform().Position() - body.Position());
    d.radius = radius;
    d.suspensionDistance = suspensionDistance;
    d.suspensionStiffness = suspensionStiffness;
    d.suspensionDamping = suspensionDamping;
    d.friction = friction;
    d.steers = true;
    body_ = rb->Body();
    id_ = s->World().AddWheel(body_, d);
    // Torque and steering may have been set before the wheel existed, or before it was disabled
    // and enabled again, so the remembered values are applied to each new wheel.
    s->World().SetMotorTorque(id_, motorTorque_);
    s->World().SetSteerAngle(id_, steerAngle_);
    return true;
}

void WheelCollider::Remove() {
    if (PhysicsSystem* s = PhysicsSystem::Of(GetScene()); s && id_)
        s->World().DestroyWheel(id_);
    id_ = {};
}

void WheelCollider::SetMotorTorque(float torque) {
    motorTorque_ = torque;
    if (PhysicsSystem* s = PhysicsSystem::Of(GetScene()); s && id_)
        s->World().SetMotorTorque(id_, torque);
}

void WheelCollider::SetSteerAngle(float degrees) {
    steerAngle_ = degrees;
    if (PhysicsSystem* s = PhysicsSystem::Of(GetScene()); s && id_)
        s->World().SetSteerAngle(id_, degrees);
}

bool WheelCollider::IsGrounded() const {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    return s && id_ && s->World().IsGrounded(id_);
}

Pose WheelCollider::WorldPose() const {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    if (s && id_)
        return s->World().GetWheelPose(id_);
    // Without a wheel in the world, the component's own transform stands in, so a model that
    // follows this pose still has a place.
    return {GetTransform().Position(), GetTransform().Rotation()};
}

} // namespace sm
