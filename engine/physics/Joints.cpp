// Fixed and character joints. A joint holds its bodies as they stand when it is made; one
// with no second body holds to the world. Destroying it lets go at once.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <cmath>

namespace sm {

using namespace physics;

namespace {

/// Joint frame in the object frame: x along `axis`, y along `swingAxis` made perpendicular.
std::optional<btTransform> JointFrame(const Vec3& anchor, const Vec3& axis, const Vec3& swing) {
    const btVector3 x = ToBt(axis).normalized();
    btVector3 y = ToBt(swing) - x * x.dot(ToBt(swing));
    if (y.length2() < 1e-8f)
        return std::nullopt;
    y.normalize();
    const btVector3 z = x.cross(y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBt(anchor));
}

} // namespace

void PhysicsWorld::Impl::AddJointToWorld(JointRecord& j) {
    const bool ready = bodies[j.bodyA].enabled && (j.bodyB == kNone || bodies[j.bodyB].enabled);
    if (j.inWorld || !ready)
        return;
    world->addConstraint(j.constraint.get(), true);
    j.inWorld = true;
    // Contacts cached between the two from before the joint would still be solved.
    for (uint32_t slot : {j.bodyA, j.bodyB}) {
        if (slot == kNone)
            continue;
        btRigidBody& rb = *bodies[slot].rigid;
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(),
                                                                   dispatcher.get());
        Wake(slot);
    }
}

void PhysicsWorld::Impl::RemoveJointFromWorld(JointRecord& j) {
    if (!j.inWorld)
        return;
    world->removeConstraint(j.constraint.get());
    j.inWorld = false;
    for (uint32_t slot : {j.bodyA, j.bodyB}) {
        if (slot != kNone)
            Wake(slot);
    }
}

void PhysicsWorld::Impl::EraseJoint(uint32_t slot) {
    JointRecord& j = joints[slot];
    RemoveJointFromWorld(j);
    std::erase(bodies[j.bodyA].joints, slot);
    if (j.bodyB != kNone)
        std::erase(bodies[j.bodyB].joints, slot);
    joints.Erase(slot);
}

namespace {

/// The two bodies of a new joint, or an error.
struct JointBodies {
    uint32_t a = kNone, b = kNone;
    btRigidBody* rbA = nullptr;
    btRigidBody* rbB = nullptr;
};

std::optional<JointBodies> Resolve(PhysicsWorld::Impl& w, BodyId body, BodyId connected) {
    BodyRecord* a = w.Find(body);
    BodyRecord* b = connected ? w.Find(connected) : nullptr;
    if (!a || (connected && !b) || a == b) {
        log::Error("physics: joint refused: it needs an existing body and, if any, another "
                   "existing body to hold to");
        return std::nullopt;
    }
    return JointBodies{body.index, b ? connected.index : kNone, a->rigid.get(),
                       b ? b->rigid.get() : w.anchor.get()};
}

JointId AddJoint(PhysicsWorld::Impl& w, const JointBodies& jb,
                 std::unique_ptr<btTypedConstraint> constraint) {
    const auto key = w.joints.Emplace();
    JointRecord& j = w.joints[key.index];
    j.constraint = std::move(constraint);
    j.bodyA = jb.a;
    j.bodyB = jb.b;
    w.bodies[jb.a].joints.push_back(key.index);
    if (jb.b != kNone)
        w.bodies[jb.b].joints.push_back(key.index);
    w.AddJointToWorld(j);
    return {key.index, key.generation};
}

} // namespace

JointId PhysicsWorld::CreateFixedJoint(const FixedJointDesc& desc) {
    Impl& w = *impl_;
    const std::optional<JointBodies> jb = Resolve(w, desc.body, desc.connected);
    if (!jb)
        return {};
    // Both frames at A's centre of mass: the bodies keep the offset they have now.
    const btTransform inA = btTransform::getIdentity();
    const btTransform inB = jb->rbB->getWorldTransform().inverse() * jb->rbA->getWorldTransform();
    return AddJoint(w, *jb, std::make_unique<btFixedConstraint>(*jb->rbA, *jb->rbB, inA, inB));
}

JointId PhysicsWorld::CreateCharacterJoint(const CharacterJointDesc& d) {
    Impl& w = *impl_;
    const bool finite = math::IsFinite(d.anchor) && math::IsFinite(d.axis) &&
                        math::IsFinite(d.swingAxis) && std::isfinite(d.twistLimit) &&
                        std::isfinite(d.swing1Limit) && std::isfinite(d.swing2Limit);
    const std::optional<btTransform> frame = finite && glm::length(d.axis) > 1e-6f
                                                 ? JointFrame(d.anchor, d.axis, d.swingAxis)
                                                 : std::nullopt;
    if (!frame) {
        log::Error("physics: character joint refused: it needs a finite anchor and limits, "
                   "and an axis and a swing axis that are not parallel");
        return {};
    }
    const std::optional<JointBodies> jb = Resolve(w, d.body, d.connected);
    if (!jb)
        return {};
    const btTransform inA = w.bodies[jb->a].comFrame.inverse() * *frame;
    const btTransform inB =
        jb->rbB->getWorldTransform().inverse() * jb->rbA->getWorldTransform() * inA;
    auto cone = std::make_unique<btConeTwistConstraint>(*jb->rbA, *jb->rbB, inA, inB);
    // The library twists about the frame's x and limits swings about z (span 1) and y
    // (span 2); very small spans make it jitter.
    auto span = [](float degrees) { return std::max(0.05f, std::abs(degrees) * math::kDeg2Rad); };
    cone->setLimit(span(d.swing2Limit), span(d.swing1Limit), span(d.twistLimit));
    return AddJoint(w, *jb, std::move(cone));
}

void PhysicsWorld::DestroyJoint(JointId id) {
    if (impl_->joints.Find(id.index, id.generation))
        impl_->EraseJoint(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const {
    return impl_->joints.Find(id.index, id.generation) != nullptr;
}

} // namespace sm
