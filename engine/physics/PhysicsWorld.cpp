/*
 * Runs one Bullet world and presents it through the engine's own handles, poses and events. A step
 * first flushes removals left waiting, then applies drag and notes velocities, lets the library
 * advance, settles resting bodies, syncs triggers, gathers events and hands them to the caller's
 * handler. While that handler runs, changes passed to Change are queued, and they are carried out
 * once the last event is delivered. Bullet's objects point back to the engine's tables through
 * their user indices, which the pair filter and the collider lookup read.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/internal/WorldImpl.h"

#include <chrono>
#include <cmath>

namespace sm {

using namespace physics;

// Decides whether two objects may form a pair at all. The layers must agree in both directions:
// each side's group has to be in the other's mask.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int fa = a->getUserIndex3();
    const int fb = b->getUserIndex3();
    // Colliders of one body never pair with each other. The body slots are compared only when both
    // sides carry the flag.
    if ((fa & fb & kOwnedByBody) && a->getUserIndex() == b->getUserIndex())
        return false;
    // This comes before the dynamic test, so a trigger can pair without a dynamic body. One side
    // must still belong to a body: two static colliders, one of them a trigger, are dropped.
    if ((fa | fb) & kTrigger)
        return ((fa | fb) & kOwnedByBody) != 0;
    return ((fa | fb) & kDynamic) != 0;
}

// Bullet keeps plain pointers to the parts handed to it and owns none of them, so each part must
// be built before the one that takes it and outlive it.
PhysicsWorld::Impl::Impl(const LayerTable& layerTable)
    : config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      pairCache(std::make_unique<PairCache>()),
      broadphase(std::make_unique<btDbvtBroadphase>(pairCache.get())),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get())),
      anchor(std::make_unique<btRigidBody>(0, nullptr, nullptr)), layers(layerTable) {
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders sleep and are refreshed by hand when moved, so a city of them costs
    // nothing per step.
    world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // The library's objects must leave the world before they are deleted.
    FlushRemovals();
    for (uint32_t i = 0; i < bodies.Capacity(); ++i) {
        if (bodies.IsLive(i))
            RemoveVehicleFromWorld(bodies[i]);
    }
    // Constraints go before the bodies they refer to. Counting down matters because a removal
    // shortens the array, and a forward walk would skip entries.
    for (int i = world->getNumConstraints() - 1; i >= 0; --i)
        world->removeConstraint(world->getConstraint(i));
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (btRigidBody* rb = btRigidBody::upcast(objects[i]))
            world->removeRigidBody(rb);
        else
            world->removeCollisionObject(objects[i]);
    }
}

// Maps a hit object to a collider slot. An object standing for one collider holds that slot in
// user index 2; otherwise the child number picks from its body's list. With user index 2 at -1,
// user index 5 and child 2, the answer is bodies[5].children[2]. An index that fits nothing gives
// kNone.
uint32_t PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int child) const {
    if (const int single = object->getUserIndex2(); single >= 0)
        return static_cast<uint32_t>(single);
    const int body = object->getUserIndex();
    if (body < 0 || child < 0)
        return kNone;
    const BodyRecord& b = bodies[static_cast<uint32_t>(body)];
    return static_cast<size_t>(child) < b.children.size() ? b.children[child] : kNone;
}

// Returns whether the value may be used, so callers must stop on false. Each body reports only its
// first refusal, whatever the value was.
bool PhysicsWorld::Impl::Accept(BodyRecord& body, bool finite, const char* what) {
    if (finite)
        return true;
    if (!body.warnedRefusal) {
        body.warnedRefusal = true;
        log::Repeating(log::Level::Warning, std::string("physics: refused a non-finite ") + what +
                                                " for a body; a body is counted once");
    }
    return false;
}

bool PhysicsWorld::Impl::AcceptValue(bool finite, const char* what) const {
    if (finite)
        return true;
    if (!warnedQuery) {
        warnedQuery = true;
        log::Warning(std::string("physics: refused a non-finite ") + what +
                     "; further refusals outside bodies are not logged");
    }
    return false;
}

// A queued change runs after the caller has returned, so it must not capture references to the
// caller's locals.
void PhysicsWorld::Impl::Change(std::function<void()> change) {
    if (delivering)
        deferred.push_back(std::move(change));
    else
        change();
}

void PhysicsWorld::Impl::BeforeStep(float dt) {
    lastStep = dt;
    // Sleeping bodies hold zero velocities, so every body can be read alike. The walk goes
    // over our records in order and asks ahead for each body's velocity line.
    constexpr uint32_t kAhead = 8;
    const uint32_t count = bodies.Capacity();
    for (uint32_t i = 0; i < count; ++i) {
        if (i + kAhead < count && bodies.IsLive(i + kAhead))
            __builtin_prefetch(&bodies[i + kAhead].rigid->getLinearVelocity());
        if (!bodies.IsLive(i))
            continue;
        BodyRecord& b = bodies[i];
        if (!b.enabled)
            continue;
        btRigidBody& rb = *b.rigid;
        btVector3 v = rb.getLinearVelocity();
        if (!b.kinematic) {
            // Drag in its per-second meaning; the library's damping means something else.
            btVector3 w = rb.getAngularVelocity();
            const btScalar speed2 = v.length2();
            if (b.drag > 0 || speed2 > kMaxSpeed * kMaxSpeed) {
                // With drag 2 and a step of 0.02 the factor is 1 / 1.04, so 10 m/s becomes about
                // 9.62. Dividing this way never reverses the velocity, however large the drag.
                v *= 1 / (1 + b.drag * dt);
                if (speed2 > kMaxSpeed * kMaxSpeed)
                    v *= kMaxSpeed / v.length();
                rb.setLinearVelocity(v);
            }
            const btScalar spin2 = w.length2();
            if (b.angularDrag > 0 || spin2 > kMaxAngularSpeed * kMaxAngularSpeed) {
                w *= 1 / (1 + b.angularDrag * dt);
                if (spin2 > kMaxAngularSpeed * kMaxAngularSpeed)
                    w *= kMaxAngularSpeed / w.length();
                rb.setAngularVelocity(w);
            }
        }
        // Stored after the drag, so it is the velocity the body takes into the library's step.
        // Kinematic bodies store theirs unchanged, and disabled ones keep their old value.
        b.preStepVelocity = v;
    }
}

void PhysicsWorld::Impl::Deliver(const EventHandler& handler) {
    if (handler) {
        // Clears the flag even if a handler throws; otherwise every later change would be queued
        // and every later Step refused.
        struct Guard {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{delivering};
        delivering = true;
        for (const PhysicsEvent& e : events)
            handler(e);
    }
    // The queue is emptied into a local list with the flag already down, so a change that itself
    // calls Change runs at once and does not disturb this loop.
    std::vector<std::function<void()>> pending;
    pending.swap(deferred);
    for (auto& change : pending)
        change();
}

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(const LayerTable& layers) : impl_(std::make_unique<Impl>(layers)) {}

// Defined here because deleting the Impl needs its complete type.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world->getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    Impl& w = *impl_;
    if (!w.AcceptValue(math::IsFinite(gravity), "gravity"))
        return;
    w.world->setGravity(ToBt(gravity));
    // The library only updates awake bodies; sleeping ones would wake with the old gravity.
    for (uint32_t i = 0; i < w.bodies.Capacity(); ++i) {
        if (w.bodies.IsLive(i))
            w.ApplyBodyState(i);
    }
}

const LayerTable& PhysicsWorld::Layers() const {
    return impl_->layers;
}

void PhysicsWorld::SetLayers(const LayerTable& layers) {
    Impl& w = *impl_;
    w.layers = layers;
    btCollisionObjectArray& objects = w.world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i]->getUserIndex3() & kLeaving)
            continue;
        // The group is read back from the broadphase, so each object stays in its layer while its
        // proxy is refreshed under the new table.
        const LayerBits group =
            static_cast<LayerBits>(objects[i]->getBroadphaseHandle()->m_collisionFilterGroup);
        w.RefreshProxy(*objects[i], group);
    }
}

void PhysicsWorld::Step(float dt, const EventHandler& handler) {
    Impl& w = *impl_;
    // A nested step would rewrite the event list while Deliver is still walking it.
    if (w.delivering) {
        log::Error("physics: Step called from an event handler; refused");
        return;
    }
    if (!std::isfinite(dt) || dt <= 0) {
        log::Error("physics: Step needs a finite step above zero, got " + std::to_string(dt));
        return;
    }
    w.FlushRemovals();
    w.BeforeStep(dt);
    const auto t0 = std::chrono::steady_clock::now();
    // Zero substeps selects Bullet's variable step, which advances by the whole dt and carries no
    // remainder into the next call.
    w.world->stepSimulation(dt, 0, dt); // exactly one step of dt
    w.libraryStepMs.push_back(
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
    w.SettleResting();
    for (uint32_t slot : w.triggerBodies)
        w.SyncTriggers(w.bodies[slot]);
    w.GatherEvents();
    w.Deliver(handler);
}

// A view of the world's own list, not a copy: it holds only until that list next changes.
std::span<const PhysicsEvent> PhysicsWorld::Events() const {
    return impl_->events;
}

std::span<const MovedBody> PhysicsWorld::MovedBodies() const {
    return impl_->moved;
}

const std::vector<float>& PhysicsWorld::LibraryStepMs() const {
    return impl_->libraryStepMs;
}

int PhysicsWorld::PeakAwakeBodyCount() const {
    return impl_->peakAwake;
}

// Bullet's non-static list also contains kinematic bodies, so they are left out here, as are
// bodies already marked as leaving.
int PhysicsWorld::AwakeBodyCount() const {
    const btAlignedObjectArray<btRigidBody*>& moving = impl_->world->getNonStaticRigidBodies();
    int awake = 0;
    for (int i = 0; i < moving.size(); ++i)
        awake += moving[i]->isActive() && !moving[i]->isKinematicObject() &&
                 !(moving[i]->getUserIndex3() & kLeaving);
    return awake;
}

} // namespace sm
