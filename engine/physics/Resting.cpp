// Resting bodies, one at a time.
//
// The library puts a body to sleep only with its whole island, and it builds islands from
// overlapping bounds: a heap of rubble is one island, and a single piece that keeps creeping
// on another holds the whole heap awake for as long as it creeps. So a body that has been
// still for kFreezeAfter while its island stays awake is frozen: it keeps its place as a
// static obstacle (no mass, out of every island) and sleeps. It thaws when anything of ours
// moves or pushes it (Impl::Wake), when a kinematic body touches it, or when a body comes at
// it fast enough to have knocked a sleeping one awake; what merely rests or creeps on it leaves
// it frozen.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>

namespace sm {

using namespace physics;

namespace {

const BodyRecord* Owner(const PhysicsWorld::Impl& w, const btCollisionObject* object) {
    const int slot = object->getUserIndex();
    if (slot < 0 || !(object->getUserIndex3() & kOwnedByBody))
        return nullptr;
    return &w.bodies[static_cast<uint32_t>(slot)];
}

/// Whether `other`, touching a frozen body, would have woken it from sleep.
bool Disturbs(const BodyRecord& other) {
    const btRigidBody& rb = *other.rigid;
    if (!rb.isActive() || other.frozen)
        return false;
    // The library wakes whatever an awake kinematic body touches (it is moved by hand and
    // carries no velocity of its own to judge by).
    if (other.kinematic)
        return true;
    const btScalar speed2 =
        std::max(other.preStepVelocity.length2(), rb.getLinearVelocity().length2());
    return speed2 > kWakeSpeed * kWakeSpeed;
}

/// Bodies held by joints or driven by wheels keep the library's own sleeping: their partners
/// act on them in ways a frozen stand-in would not answer.
bool MayFreeze(const btRigidBody& rb, const BodyRecord& b) {
    // Asleep with its island, it would wake with the island as soon as anything moving came
    // near (a passing car's bounds are enough); frozen, only a knock wakes it. The library has
    // just written these; most bodies are turned down here, before their records are read.
    const bool resting = rb.getActivationState() == ISLAND_SLEEPING ||
                         (rb.getActivationState() != DISABLE_DEACTIVATION &&
                          rb.getDeactivationTime() > kFreezeAfter);
    return resting && b.enabled && !b.kinematic && !b.frozen && !b.vehicle && b.joints.empty();
}

} // namespace

void PhysicsWorld::Impl::Thaw(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    if (!b.frozen)
        return;
    b.frozen = false;
    --frozenCount;
    ApplyBodyState(slot);
}

void PhysicsWorld::Impl::SettleResting() {
    // Thaw first, from this step's contacts, so that nothing freezes in the same pass as it
    // is hit. With nothing frozen there is nothing to thaw, and a world of moving bodies
    // does not pay for a walk over all of their contacts.
    const int count = frozenCount > 0 ? dispatcher->getNumManifolds() : 0;
    btPersistentManifold* const* manifolds = dispatcher->getInternalManifoldPointer();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *manifolds[i];
        if (m.getNumContacts() == 0)
            continue;
        const BodyRecord* a = Owner(*this, m.getBody0());
        const BodyRecord* b = Owner(*this, m.getBody1());
        if (!a || !b || a->frozen == b->frozen)
            continue;
        const BodyRecord& frozen = a->frozen ? *a : *b;
        if (Disturbs(a->frozen ? *b : *a))
            Wake(static_cast<uint32_t>(frozen.rigid->getUserIndex()));
    }

    // Then one walk over the moving bodies freezes those that have come to rest and lists
    // what stays awake, with where it now stands, for the objects to follow, and counts it
    // for the peak.
    const btAlignedObjectArray<btRigidBody*>& moving = world->getNonStaticRigidBodies();
    moved.clear();
    for (int i = 0; i < moving.size(); ++i) {
        btRigidBody& rb = *moving[i];
        const int slot = rb.getUserIndex();
        if (slot < 0)
            continue;
        const uint32_t s = static_cast<uint32_t>(slot);
        BodyRecord& b = bodies[s];
        if (MayFreeze(rb, b))
            Freeze(s);
        if (!rb.isActive() || rb.isKinematicObject())
            continue;
        b.movedIndex = static_cast<uint32_t>(moved.size());
        moved.push_back({BodyHandle(s), BodyPose(b)});
    }
    peakAwake = std::max(peakAwake, static_cast<int>(moved.size()));
}

void PhysicsWorld::Impl::Freeze(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    b.frozen = true;
    ++frozenCount;
    ApplyBodyState(slot);
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    b.rigid->forceActivationState(ISLAND_SLEEPING);
}

} // namespace sm
