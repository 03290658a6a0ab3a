// Forces and torques in their four modes, and the explosion force.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace sm {

using namespace physics;

namespace {

bool Impulsive(ForceMode mode) {
    return mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
}

// In these two modes the caller's vector is a change of motion, not a push. Multiplying it by mass
// or inertia first cancels the inverse that the body applies later, so light and heavy bodies
// respond alike.
bool IgnoresMass(ForceMode mode) {
    return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
}

// Turns the diagonal local inertia into world axes as R * I * R^T. The local values hold only
// along the body's own axes, so a rotated body needs both rotations before a world-space torque
// can be scaled by them.
btMatrix3x3 WorldInertia(const btRigidBody& rb) {
    const btMatrix3x3& r = rb.getWorldTransform().getBasis();
    const btVector3 i = rb.getLocalInertia();
    return r * btMatrix3x3(i.x(), 0, 0, 0, i.y(), 0, 0, 0, i.z()) * r.transpose();
}

// Gives a factor, not a clamped value: a change of 200 against a limit of 100 gives 0.5, and
// anything within the limit gives 1. A change of zero takes the second branch, so nothing is
// divided by it.
btScalar Limit(btScalar change, btScalar limit) {
    return change > limit ? limit / change : 1;
}

} // namespace

void PhysicsWorld::Impl::WarnClamp(BodyRecord& body) {
    if (!body.warnedClamp) {
        body.warnedClamp = true;
        log::Repeating(log::Level::Warning,
                       "physics: clamped a push that would have thrown a body out of the world; "
                       "a body is counted once");
    }
}

void PhysicsWorld::Impl::ApplyForce(BodyRecord& b, btVector3 force, const btVector3* point,
                                    ForceMode mode) {
    // A frozen body holds no mass: it thaws before the push is measured.
    Wake(static_cast<uint32_t>(b.rigid->getUserIndex()));
    btRigidBody& rb = *b.rigid;
    // A VelocityChange of 5 on a body of mass 10 becomes an impulse of 50, which the inverse mass
    // turns back into 5.
    if (IgnoresMass(mode))
        force *= b.mass;
    const btVector3 arm = point ? *point - rb.getCenterOfMassPosition() : btVector3(0, 0, 0);
    // Force and Acceleration act over one step; the others at once.
    const btScalar span = Impulsive(mode) ? 1 : lastStep;
    // Predicts the speed this push alone would add: a force of 600 on mass 2 over a step of 0.02
    // gives 600 * 0.5 * 0.02 = 6. The body's present speed plays no part.
    const btScalar dv = (force * (rb.getInvMass() * span)).length();
    const btScalar dw = (rb.getInvInertiaTensorWorld() * arm.cross(force) * span).length();
    // Speed and spin both grow linearly with the force, so the smaller factor keeps both within
    // their limits, and scaling the whole vector keeps its direction. Factors of 0.5 and 0.8 give
    // 0.5.
    const btScalar scale = std::min(Limit(dv, kMaxSpeed), Limit(dw, kMaxAngularSpeed));
    if (scale < 1) {
        force *= scale;
        WarnClamp(b);
    }
    if (Impulsive(mode))
        rb.applyImpulse(force, arm);
    else
        rb.applyForce(force, arm);
}

void PhysicsWorld::Impl::ApplyTorque(BodyRecord& b, btVector3 torque, ForceMode mode) {
    Wake(static_cast<uint32_t>(b.rigid->getUserIndex()));
    btRigidBody& rb = *b.rigid;
    // The torque counterpart of multiplying by mass; it needs the full tensor because inertia
    // differs from axis to axis.
    if (IgnoresMass(mode))
        torque = WorldInertia(rb) * torque;
    const btScalar span = Impulsive(mode) ? 1 : lastStep;
    const btScalar scale =
        Limit((rb.getInvInertiaTensorWorld() * torque * span).length(), kMaxAngularSpeed);
    if (scale < 1) {
        torque *= scale;
        WarnClamp(b);
    }
    if (Impulsive(mode))
        rb.applyTorqueImpulse(torque);
    else
        rb.applyTorque(torque);
}

void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
    BodyRecord* b = impl_->Find(id);
    // Accept sees only a body that was found, and sees it before the enabled and kinematic tests,
    // so a vector that is not finite is reported to it for a disabled body too.
    if (b && impl_->Accept(*b, math::IsFinite(force), "force") && b->enabled && !b->kinematic)
        impl_->ApplyForce(*b, ToBt(force), nullptr, mode);
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
    BodyRecord* b = impl_->Find(id);
    if (b && impl_->Accept(*b, math::IsFinite(torque), "torque") && b->enabled && !b->kinematic)
        impl_->ApplyTorque(*b, ToBt(torque), mode);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint,
                                      ForceMode mode) {
    BodyRecord* b = impl_->Find(id);
    // The point must be finite as well, since it becomes the arm of the torque.
    if (!b || !impl_->Accept(*b, math::IsFinite(force) && math::IsFinite(worldPoint), "force") ||
        !b->enabled || b->kinematic)
        return;
    const btVector3 point = ToBt(worldPoint);
    impl_->ApplyForce(*b, ToBt(force), &point, mode);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float strength, const Vec3& center, float radius,
                                     float upwardsModifier, ForceMode mode) {
    Impl& w = *impl_;
    BodyRecord* b = w.Find(id);
    const bool finite = std::isfinite(strength) && math::IsFinite(center) &&
                        std::isfinite(radius) && std::isfinite(upwardsModifier);
    // A positive radius is needed for the falloff below, which divides by it.
    if (!b || !w.Accept(*b, finite, "explosion") || !b->enabled || b->kinematic || radius <= 0)
        return;
    const btVector3 c = ToBt(center);
    const btVector3 com = b->rigid->getCenterOfMassPosition();

    // The nearest point of the body's solid colliders; the centre of mass if it has none.
    btVector3 point = com;
    btScalar distance = (com - c).length();
    bool found = false;
    for (uint32_t slot : b->colliders) {
        const ColliderRecord& col = w.colliders[slot];
        if (col.desc.trigger || !col.desc.enabled)
            continue;
        btGjkEpaSolver2::sResults result;
        const btScalar d = btGjkEpaSolver2::SignedDistance(
            c, 0, static_cast<const btConvexShape*>(col.shape.get()), w.ColliderWorldTransform(col),
            result);
        // The first solid collider replaces the centre of mass even when it is farther away: in a
        // ring-shaped body the centre of mass may lie right at the blast while the nearest solid
        // part does not.
        if (!found || d < distance) {
            found = true;
            distance = d;
            point = d > 0 ? result.witnesses[0] : c; // inside: it acts at the centre
        }
    }
    distance = std::max<btScalar>(distance, 0);
    if (distance > radius)
        return;

    // Lowering the origin tilts the push upwards without changing the falloff, which uses the
    // distance from the true centre. With the centre at the origin, a modifier of 2 and a point at
    // (2, 0, 0), the direction is (2, 2, 0).
    const btVector3 from = c - btVector3(0, upwardsModifier, 0);
    btVector3 direction = point - from;
    // A blast inside a collider with no upwards modifier gives a zero vector, which cannot be
    // normalized. The push then heads for the centre of mass, or straight up if that coincides
    // too.
    if (direction.length2() < 1e-12f)
        direction = com - from;
    if (direction.length2() < 1e-12f)
        direction = btVector3(0, 1, 0);
    // The falloff is linear: with radius 10, a point at distance 4 gets 0.6 of the strength, and
    // one at the radius gets none.
    const btVector3 force = direction.normalized() * (strength * (1 - distance / radius));
    w.ApplyForce(*b, force, &point, mode);
}

} // namespace sm
