/*
 * Keeps a component's physics settings and mirrors them onto a body in the scene's physics world.
 * Enabling creates the body from the fields or brings back the earlier one, disabling takes it out
 * of play, and destroying removes it. Getters, setters and force calls go through Live(), which
 * checks with the world that body_ still names a body. Setters for stored settings write the field
 * before the body, so a value set with no live body is still used when one is created.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace sm {

// Letters may come in any order, in either case and more than once, since each one just sets a
// bit: "zXx" gives kAxisX | kAxisZ.
void FieldCodec<AxisSet>::Load(const Json& j, AxisSet& out, LoadContext& ctx) {
    if (!j.is_string())
        ctx.Expected("axes as a string such as \"xz\"", j);
    AxisSet a;
    for (char c : j.get<std::string>()) {
        if (c == 'x' || c == 'X')
            a.bits |= kAxisX;
        else if (c == 'y' || c == 'Y')
            a.bits |= kAxisY;
        else if (c == 'z' || c == 'Z')
            a.bits |= kAxisZ;
        else
            ctx.Expected("axes made of x, y and z", j);
    }
    out = a;
}

// The order is fixed and lower case, so axes loaded from "ZX" are written back as "xz".
Json FieldCodec<AxisSet>::Dump(const AxisSet& a) {
    std::string s;
    if (a.bits & kAxisX)
        s += 'x';
    if (a.bits & kAxisY)
        s += 'y';
    if (a.bits & kAxisZ)
        s += 'z';
    return s;
}

void Rigidbody::Describe(Fields<Rigidbody>& f) {
    f.Field("mass", &Rigidbody::mass);
    f.Field("drag", &Rigidbody::drag);
    f.Field("angularDrag", &Rigidbody::angularDrag);
    f.Field("useGravity", &Rigidbody::useGravity);
    f.Field("isKinematic", &Rigidbody::isKinematic);
    f.Field("continuous", &Rigidbody::continuous);
    f.Field("freezePosition", &Rigidbody::freezePosition);
    f.Field("freezeRotation", &Rigidbody::freezeRotation);
}

PhysicsWorld* Rigidbody::World() const {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    return s ? &s->World() : nullptr;
}

// Stricter than Live(): the body must also be enabled in the world and the component active, so
// this is false between OnDisable and the next OnEnable.
bool Rigidbody::Ready() const {
    PhysicsWorld* w = World();
    return w && body_ && w->IsEnabled(body_) && IsActiveAndEnabled();
}

void Rigidbody::OnEnable() {
    PhysicsSystem* s = PhysicsSystem::Of(GetScene());
    if (!s)
        return;
    PhysicsWorld& w = s->World();
    Pose pose{GetTransform().Position(), GetTransform().Rotation()};
    // OnDisable keeps the body, so a valid handle is reused at the transform's current pose. The
    // fields are not copied again: Live() accepts a disabled body, so the setters have already
    // reached it.
    if (body_ && w.IsValid(body_)) {
        w.EnableBody(body_, pose);
    } else {
        BodyDesc d;
        d.pose = pose;
        d.mass = mass;
        d.kinematic = isKinematic;
        d.useGravity = useGravity;
        d.drag = drag;
        d.angularDrag = angularDrag;
        d.freezePosition = freezePosition.bits;
        d.freezeRotation = freezeRotation.bits;
        d.continuousCollision = continuous;
        body_ = w.CreateBody(d);
    }
    s->Track(*this);
    AttachColliders();
}

void Rigidbody::AttachColliders() {
    // Colliders below this body, down to the next body, that are already live: static ones
    // (made before this body existed) move over to it.
    for (Collider* c : GetGameObject().GetComponentsInChildren<Collider>())
        if (c->IsActiveAndEnabled() && c->GetGameObject().GetComponentInParent<Rigidbody>() == this)
            c->Attach();
}

// body_ is kept on purpose: OnEnable uses it to bring the same body back instead of creating
// another.
void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = World(); w && body_)
        w->DisableBody(body_);
}

void Rigidbody::OnDestroy() {
    if (PhysicsSystem* s = PhysicsSystem::Of(GetScene()); s && body_) {
        s->Untrack(*this);
        s->World().DestroyBody(body_);
    }
    // Cleared even when there is no physics system, so Live() and Ready() fail from here on.
    body_ = {};
}

PhysicsWorld* Rigidbody::Live() const {
    PhysicsWorld* w = World();
    return w && body_ && w->IsValid(body_) ? w : nullptr;
}

// Zero also stands for "no live body", so callers cannot tell that case from a body at rest.
Vec3 Rigidbody::Velocity() const {
    PhysicsWorld* w = Live();
    return w ? w->GetVelocity(body_) : Vec3(0);
}
Vec3 Rigidbody::AngularVelocity() const {
    PhysicsWorld* w = Live();
    return w ? w->GetAngularVelocity(body_) : Vec3(0);
}
Vec3 Rigidbody::CenterOfMass() const {
    PhysicsWorld* w = Live();
    return w ? w->GetCenterOfMass(body_) : Vec3(0);
}
Vec3 Rigidbody::WorldCenterOfMass() const {
    PhysicsWorld* w = Live();
    return w ? w->GetWorldCenterOfMass(body_) : GetTransform().Position();
}
bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = Live();
    return w && w->IsSleeping(body_);
}

// Velocity has no field behind it, so without a live body the call has no effect and nothing is
// remembered.
void Rigidbody::SetVelocity(const Vec3& v) {
    if (PhysicsWorld* w = Live())
        w->SetVelocity(body_, v);
}
void Rigidbody::SetAngularVelocity(const Vec3& v) {
    if (PhysicsWorld* w = Live())
        w->SetAngularVelocity(body_, v);
}
void Rigidbody::SetMass(float m) {
    mass = m;
    if (PhysicsWorld* w = Live())
        w->SetMass(body_, m);
}
void Rigidbody::SetKinematic(bool k) {
    isKinematic = k;
    if (PhysicsWorld* w = Live())
        w->SetKinematic(body_, k);
}
void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (PhysicsWorld* w = Live())
        w->SetUseGravity(body_, on);
}
void Rigidbody::SetDrag(float d) {
    drag = d;
    if (PhysicsWorld* w = Live())
        w->SetDrag(body_, d);
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag = d;
    if (PhysicsWorld* w = Live())
        w->SetAngularDrag(body_, d);
}
// Replaces both sets whole; an axis left out of the argument is released.
void Rigidbody::SetFreeze(AxisSet position, AxisSet rotation) {
    freezePosition = position;
    freezeRotation = rotation;
    if (PhysicsWorld* w = Live())
        w->SetFreeze(body_, position.bits, rotation.bits);
}
void Rigidbody::SetContinuous(bool on) {
    continuous = on;
    if (PhysicsWorld* w = Live())
        w->SetContinuousCollision(body_, on);
}
// Held by the body alone and not listed in Describe(), so it has to be set again on a newly
// created body.
void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (PhysicsWorld* w = Live())
        w->SetCenterOfMass(body_, local);
}
void Rigidbody::Sleep() {
    if (PhysicsWorld* w = Live())
        w->Sleep(body_);
}
void Rigidbody::WakeUp() {
    if (PhysicsWorld* w = Live())
        w->WakeUp(body_);
}
// Without a live body the push is dropped, not queued for later; the other force calls behave the
// same way.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (PhysicsWorld* w = Live())
        w->AddForce(body_, force, mode);
}
void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (PhysicsWorld* w = Live())
        w->AddTorque(body_, torque, mode);
}
void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    if (PhysicsWorld* w = Live())
        w->AddForceAtPosition(body_, force, point, mode);
}
void Rigidbody::AddExplosionForce(float strength, const Vec3& center, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (PhysicsWorld* w = Live())
        w->AddExplosionForce(body_, strength, center, radius, upwardsModifier, mode);
}

} // namespace sm
