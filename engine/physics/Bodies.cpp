// Rigid bodies: creation, pose, velocities and the settings a rigid-body component exposes.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace sm {

using namespace physics;

namespace {

// Keeps the wanted settings of each rigid body in a record and writes them to the Bullet body
// through ApplyBodyState. Callers hold ids: when Find gives null, getters return a default and
// setters do nothing. Destroying, disabling and enabling go through Change, while CreateBody adds
// its body directly. An enabled body that is destroyed is hidden at once by Leave, and
// FlushRemovals later takes all hidden objects out of the library together.
bool FiniteNonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}

// Turns a mask of frozen axes into factors for the library: with only kAxisY set the result is (1,
// 0, 1), which cancels what forces and impulses do along y.
btVector3 AxisFactor(uint8_t frozen) {
    return {frozen & kAxisX ? 0.0f : 1.0f, frozen & kAxisY ? 0.0f : 1.0f,
            frozen & kAxisZ ? 0.0f : 1.0f};
}

// Shortens a vector above the limit and keeps its direction: length 20 with limit 10 is scaled by
// 0.5. A zero vector is returned as it is, without a division by its length.
btVector3 ClampLength(const btVector3& v, float limit) {
    const btScalar length = v.length();
    return length > limit ? v * (limit / length) : v;
}

} // namespace

// ---- Impl

Pose PhysicsWorld::Impl::BodyPose(const BodyRecord& body) const {
    // The library's frame sits at the centre of mass, and comFrame is that frame as seen from the
    // object. With an offset of (0, 1, 0), an unrotated object at the origin has its library body
    // at (0, 1, 0); the inverse takes that off again. PlaceBody goes the other way.
    return FromBt(body.rigid->getWorldTransform() * body.comFrame.inverse());
}

void PhysicsWorld::Impl::PlaceBody(BodyRecord& body, const Pose& pose) {
    const btTransform t = ToBt(pose) * body.comFrame;
    body.rigid->setWorldTransform(t);
    // Kept equal to the world transform, so that no trace of the old pose stays in the body.
    body.rigid->setInterpolationWorldTransform(t);
    // Only a body in the world has a broadphase box to update. CreateBody and EnableBody place
    // theirs before adding it.
    if (body.enabled)
        world->updateSingleAabb(body.rigid.get());
    SyncTriggers(body);
}

// Works everything out afresh from the record, so it can follow a change to any of the settings it
// reads. The two drags are not among them.
void PhysicsWorld::Impl::ApplyBodyState(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    btRigidBody& rb = *b.rigid;
    // unitInertia is for a mass of 1: the unit cube's 1/6 with mass 12 gives 2 about each axis.
    // The record keeps the real mass while the library sees 0.
    if (b.kinematic || b.frozen)
        rb.setMassProps(0, btVector3(0, 0, 0));
    else
        rb.setMassProps(b.mass, b.unitInertia * b.mass);
    // setMassProps changes the inertia in the body's own axes only; the world-space tensor has to
    // be derived from it again.
    rb.updateInertiaTensor();
    // setMassProps(0) marks the body static; a kinematic body must stay among the moving ones,
    // and a frozen one is static until it thaws.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (b.frozen)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    rb.setCollisionFlags(flags);
    // Replaces the whole index, so other bits are not kept. A frozen body still counts as
    // kDynamic, since only the kinematic flag decides that.
    rb.setUserIndex3(kOwnedByBody | (b.kinematic ? 0 : kDynamic));

    // The flag stops the world from handing its gravity back when the body is added again.
    rb.setFlags(b.useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                             : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The library stores the pull as mass times acceleration, so this has to come after
    // setMassProps.
    rb.setGravity(b.useGravity ? world->getGravity() : btVector3(0, 0, 0));
    rb.setLinearFactor(AxisFactor(b.freezePosition));
    rb.setAngularFactor(AxisFactor(b.freezeRotation));

    // Motion threshold r and swept-sphere radius 0.8 r, r the body's smallest half extent:
    // with these a 5 cm sphere never passed a 0.2 m wall, up to 5,000 m/s.
    float r = 0;
    // Half extents of (1, 0.5, 2) give r = 0.5: sweeping starts at moves above 0.5 in one step,
    // with a sphere of 0.4. Without colliders, or with ccd off, r stays 0 and the library does no
    // sweep.
    if (b.ccd && rb.getCollisionShape() != &emptyShape) {
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        r = std::min({half.x(), half.y(), half.z()});
    }
    rb.setCcdMotionThreshold(r);
    rb.setCcdSweptSphereRadius(0.8f * r);
}

// Thawing comes first, because a frozen body is static with mass 0 and would not move even if
// active. A kinematic body keeps its DISABLE_DEACTIVATION state, which activate does not replace.
void PhysicsWorld::Impl::Wake(uint32_t slot) {
    Thaw(slot);
    bodies[slot].rigid->activate(true);
}

// The body's flags and pose must be set by now. It goes in before the joints and the vehicle that
// act on it.
void PhysicsWorld::Impl::AddToWorld(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    b.enabled = true;
    world->addRigidBody(b.rigid.get(), FilterGroup(b.layers), FilterMask(b.layers));
    SyncColliders(slot);
    for (uint32_t j : b.joints)
        AddJointToWorld(joints[j]);
    AddVehicleToWorld(b);
}

// Takes the body out at once, unlike Leave, and keeps its record, colliders and joints so that
// AddToWorld can bring them back. The vehicle and joints go before the body they refer to.
void PhysicsWorld::Impl::RemoveFromWorld(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    // The world files a body among the moving ones as it is added: it must not come back
    // looking static.
    Thaw(slot);
    RemoveVehicleFromWorld(b);
    for (uint32_t j : b.joints)
        RemoveJointFromWorld(joints[j]);
    b.enabled = false;
    SyncColliders(slot);
    RemoveFromLibrary(*b.rigid);
    Unmove(b, slot);
}

// The first half of destroying an enabled body: joints and vehicle are removed, but its collision
// objects are only hidden, and stay in the library until FlushRemovals.
void PhysicsWorld::Impl::Leave(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    Thaw(slot);
    RemoveVehicleFromWorld(b);
    for (uint32_t j : b.joints)
        RemoveJointFromWorld(joints[j]);
    b.enabled = false;
    HideLeaving(*b.rigid);
    for (uint32_t cs : b.colliders) {
        ColliderRecord& c = colliders[cs];
        if (c.inWorld && c.object)
            HideLeaving(*c.object);
        c.inWorld = false;
    }
    Unmove(b, slot);
}

// The object must still be in the world, since its proxy is written to. leavingObjects holds bare
// pointers, so the owner has to keep the object alive until the flush; EraseBody does so by moving
// the records into leavingBodies and leavingColliders.
void PhysicsWorld::Impl::HideLeaving(btCollisionObject& object) {
    // The pair filter and every query look at the groups first.
    btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
    proxy.m_collisionFilterGroup = 0;
    proxy.m_collisionFilterMask = 0;
    object.setUserIndex3(object.getUserIndex3() | kLeaving);
    leavingObjects.push_back(&object);
}

// One walk over the pair cache drops the pairs of all leaving objects, however many there are, and
// only then are the objects themselves removed.
void PhysicsWorld::Impl::FlushRemovals() {
    if (leavingObjects.empty())
        return;
    struct Sweep final : btOverlapCallback {
        static bool Leaving(const btBroadphaseProxy* p) {
            return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex3() &
                   kLeaving;
        }
        // Returning true makes the cache delete the pair; one leaving side is enough.
        bool processOverlap(btBroadphasePair& pair) override {
            return Leaving(pair.m_pProxy0) || Leaving(pair.m_pProxy1);
        }
    } sweep;
    pairCache->processAllOverlappingPairs(&sweep, dispatcher.get());
    for (btCollisionObject* object : leavingObjects)
        RemoveFromLibrary(*object, PairCache::Skip::Both);
    // The records are dropped last, since they own the objects and shapes that the removals above
    // still use.
    leavingObjects.clear();
    leavingBodies.clear();
    leavingColliders.clear();
}

// skip is a switch on the shared pair cache, set for this one removal. It must go back to Nothing,
// or it would still be on for later removals.
void PhysicsWorld::Impl::RemoveFromLibrary(btCollisionObject& object, PairCache::Skip skip) {
    pairCache->skip = skip;
    if (btRigidBody* rb = btRigidBody::upcast(&object))
        world->removeRigidBody(rb);
    else
        world->removeCollisionObject(&object);
    pairCache->skip = PairCache::Skip::Nothing;
}

// Blanks the body's entry in moved and does not erase it, so the indices other bodies hold stay
// right. The entry must exist and still name this slot, because movedIndex may be kNone or out of
// date.
void PhysicsWorld::Impl::Unmove(BodyRecord& b, uint32_t slot) {
    if (b.movedIndex < moved.size() && moved[b.movedIndex].body.index == slot)
        moved[b.movedIndex].body = {};
    b.movedIndex = kNone;
}

void PhysicsWorld::Impl::EraseBody(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    // Read before Leave, which clears enabled.
    const bool leaving = b.enabled;
    if (leaving)
        Leave(slot);
    // Runs until the list is empty and does not iterate over it, as EraseJoint is expected to
    // shorten it each time.
    while (!b.joints.empty())
        EraseJoint(b.joints.back());
    if (b.vehicle) {
        for (uint32_t w : b.vehicle->wheels)
            wheels.Erase(w);
    }
    for (uint32_t c : b.colliders) {
        // A leaving body's objects hold on to its colliders' shapes until the flush.
        if (leaving)
            leavingColliders.push_back(std::move(colliders[c]));
        colliders.Erase(c);
    }
    std::erase(triggerBodies, slot);
    // The library still points to this rigid body until the flush, so the record is moved out
    // before its slot is freed. b must not be read after this.
    if (leaving)
        leavingBodies.push_back(std::move(b));
    bodies.Erase(slot);
}

// Colliders with an object of their own do not follow the body by themselves. Each is set to the
// object's frame, with the centre-of-mass offset undone, times its own local transform.
void PhysicsWorld::Impl::SyncTriggers(const BodyRecord& body) {
    const btTransform objectFrame = body.rigid->getWorldTransform() * body.comFrame.inverse();
    for (uint32_t slot : body.colliders) {
        ColliderRecord& c = colliders[slot];
        if (!c.object)
            continue;
        c.object->setWorldTransform(objectFrame * c.LocalShapeTransform());
        if (c.inWorld)
            world->updateSingleAabb(c.object.get());
    }
}

// ---- PhysicsWorld: bodies

BodyId PhysicsWorld::CreateBody(const BodyDesc& d) {
    Impl& w = *impl_;
    // All input is checked before a record is made, so a refused body leaves nothing behind and
    // the caller gets an empty id.
    const bool finite = math::IsFinite(d.pose.position) && math::IsFinite(d.pose.rotation) &&
                        math::IsFinite(d.velocity) && math::IsFinite(d.angularVelocity);
    if (!finite || !std::isfinite(d.mass) || d.mass <= 0 || !FiniteNonNegative(d.drag) ||
        !FiniteNonNegative(d.angularDrag)) {
        log::Error("physics: body refused: it needs a finite pose and velocities, a mass above "
                   "zero and drags of at least zero");
        return {};
    }
    const auto key = w.bodies.Emplace();
    BodyRecord& b = w.bodies[key.index];
    btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, &w.emptyShape);
    b.rigid = std::make_unique<btRigidBody>(info);
    // The slot number, so that the record can be found from the library's object.
    b.rigid->setUserIndex(static_cast<int>(key.index));
    b.rigid->setUserIndex2(-1);
    b.rigid->setSleepingThresholds(kSleepSpeed, kSleepAngularSpeed);
    b.unitInertia = btVector3(1, 1, 1) / 6; // a unit cube, until colliders say otherwise
    b.mass = d.mass;
    b.kinematic = d.kinematic;
    b.useGravity = d.useGravity;
    b.drag = d.drag;
    b.angularDrag = d.angularDrag;
    b.freezePosition = d.freezePosition & kAxisAll;
    b.freezeRotation = d.freezeRotation & kAxisAll;
    b.ccd = d.continuousCollision;
    // State and pose go in before AddToWorld: the world sorts a body as static or moving by its
    // flags, and computes its box, at the moment it is added.
    w.ApplyBodyState(key.index);
    // A kinematic body must not be put to sleep by the library.
    if (b.kinematic)
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    w.PlaceBody(b, d.pose);
    b.rigid->setLinearVelocity(ClampLength(ToBt(d.velocity), kMaxSpeed));
    b.rigid->setAngularVelocity(ClampLength(ToBt(d.angularVelocity), kMaxAngularSpeed));
    w.AddToWorld(key.index);
    return {key.index, key.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    // The id is looked up when the change runs, so a body already gone by then is left alone.
    impl_->Change([this, id] {
        if (impl_->Find(id))
            impl_->EraseBody(id.index);
    });
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Find(id) != nullptr;
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? impl_->BodyPose(*b) : Pose{};
}

void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    BodyRecord* b = impl_->Find(id);
    if (!b ||
        !impl_->Accept(*b, math::IsFinite(pose.position) && math::IsFinite(pose.rotation), "pose"))
        return;
    impl_->PlaceBody(*b, pose);
    // Without this a sleeping body would stay asleep at its new place.
    impl_->Wake(id.index);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? FromBt(b->rigid->getLinearVelocity()) : Vec3(0);
}

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& velocity) {
    BodyRecord* b = impl_->Find(id);
    if (!b || !impl_->Accept(*b, math::IsFinite(velocity), "velocity"))
        return;
    // Before the velocity is set, because a frozen body is static until it thaws.
    impl_->Wake(id.index);
    b->rigid->setLinearVelocity(ClampLength(ToBt(velocity), kMaxSpeed));
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? FromBt(b->rigid->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& velocity) {
    BodyRecord* b = impl_->Find(id);
    if (!b || !impl_->Accept(*b, math::IsFinite(velocity), "angular velocity"))
        return;
    impl_->Wake(id.index);
    b->rigid->setAngularVelocity(ClampLength(ToBt(velocity), kMaxAngularSpeed));
}

float PhysicsWorld::GetMass(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    // Answered from the record, as the library's mass is 0 while the body is kinematic or frozen.
    return b ? b->mass : 0;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRecord* b = impl_->Find(id);
    if (!b || !impl_->Accept(*b, std::isfinite(mass) && mass > 0, "mass (or one not above zero)"))
        return;
    // Kept for a kinematic body too, and used once it turns dynamic.
    b->mass = mass;
    impl_->ApplyBodyState(id.index);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b && b->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodyRecord* b = impl_->Find(id);
    if (!b || b->kinematic == kinematic)
        return;
    // Thawed while the record still holds the old kind, before the flags are worked out anew.
    impl_->Thaw(id.index);
    b->kinematic = kinematic;
    impl_->ApplyBodyState(id.index);
    // Speeds are dropped in both directions of the switch.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    // Forced, since the plain setter cannot leave DISABLE_DEACTIVATION. The timer below restarts
    // the wait before the body may sleep.
    b->rigid->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b->rigid->setDeactivationTime(0);
    // Which pairs the broadphase keeps depends on the flag.
    if (b->enabled)
        impl_->RefreshProxy(*b->rigid, b->layers);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b && b->useGravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRecord* b = impl_->Find(id);
    if (!b || b->useGravity == useGravity)
        return;
    b->useGravity = useGravity;
    impl_->ApplyBodyState(id.index);
    // A sleeping body would otherwise hang where it is when gravity comes on.
    impl_->Wake(id.index);
}

float PhysicsWorld::GetDrag(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? b->drag : 0;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRecord* b = impl_->Find(id);
    if (b && impl_->Accept(*b, FiniteNonNegative(drag), "drag (or a negative one)"))
        b->drag = drag;
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? b->angularDrag : 0;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    BodyRecord* b = impl_->Find(id);
    if (b && impl_->Accept(*b, FiniteNonNegative(drag), "angular drag (or a negative one)"))
        b->angularDrag = drag;
}

uint8_t PhysicsWorld::GetFreezePosition(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? b->freezePosition : 0;
}

uint8_t PhysicsWorld::GetFreezeRotation(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? b->freezeRotation : 0;
}

void PhysicsWorld::SetFreeze(BodyId id, uint8_t position, uint8_t rotation) {
    BodyRecord* b = impl_->Find(id);
    if (!b)
        return;
    // Bits outside the known axes are dropped, so the getters never return them.
    b->freezePosition = position & kAxisAll;
    b->freezeRotation = rotation & kAxisAll;
    impl_->ApplyBodyState(id.index);
}

bool PhysicsWorld::UsesContinuousCollision(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b && b->ccd;
}

void PhysicsWorld::SetContinuousCollision(BodyId id, bool on) {
    BodyRecord* b = impl_->Find(id);
    if (!b)
        return;
    b->ccd = on;
    impl_->ApplyBodyState(id.index);
}

Vec3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b ? FromBt(b->comFrame.getOrigin()) : Vec3(0);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, const Vec3& local) {
    BodyRecord* b = impl_->Find(id);
    if (!b || !impl_->Accept(*b, math::IsFinite(local), "centre of mass"))
        return;
    b->comOverride = local;
    impl_->RebuildBody(id.index);
}

Vec3 PhysicsWorld::GetWorldCenterOfMass(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    // The library's own frame sits at the centre of mass, so its position is the answer without
    // comFrame.
    return b ? FromBt(b->rigid->getCenterOfMassPosition()) : Vec3(0);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    // A disabled or kinematic body is never reported as asleep, whatever the library's state says.
    return b && b->enabled && !b->kinematic && !b->rigid->isActive();
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRecord* b = impl_->Find(id);
    if (!b || b->kinematic)
        return;
    // Cleared so that the body does not carry on with its old speed when it is woken.
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    b->rigid->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (impl_->Find(id))
        impl_->Wake(id.index);
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const BodyRecord* b = impl_->Find(id);
    return b && b->enabled;
}

void PhysicsWorld::DisableBody(BodyId id) {
    impl_->Change([this, id] {
        // Tested inside the change, so disabling twice removes the body once.
        if (BodyRecord* b = impl_->Find(id); b && b->enabled)
            impl_->RemoveFromWorld(id.index);
    });
}

void PhysicsWorld::EnableBody(BodyId id, const Pose& pose) {
    BodyRecord* b = impl_->Find(id);
    if (!b ||
        !impl_->Accept(*b, math::IsFinite(pose.position) && math::IsFinite(pose.rotation), "pose"))
        return;
    // The pose has been checked by now, but the body is looked up again when the change runs. id
    // and pose are captured by value and so do not depend on the caller's variables.
    impl_->Change([this, id, pose] {
        BodyRecord* body = impl_->Find(id);
        if (!body || body->enabled)
            return;
        // Placed before it is added, so that it enters the broadphase at the new pose and not
        // where it was disabled.
        impl_->PlaceBody(*body, pose);
        impl_->AddToWorld(id.index);
        impl_->Wake(id.index);
    });
}

} // namespace sm
