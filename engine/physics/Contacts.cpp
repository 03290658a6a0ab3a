// Contact and trigger events, gathered from the library's manifolds after each step.
//
// A pair of colliders counts as touching from the step in which it is pressed together (a
// point at or below zero distance, or an impulse between solids) until its manifold holds no
// point any more; in between, points hovering within the library's contact margin keep it
// touching, so a resting box does not flicker. Pairs are keyed by collider slot, and each
// side's epoch tells a pair from a new one after the collider left and re-entered the world.
// No entry pointer is held across an insert into the table, which may grow it.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <tuple>

namespace sm {

using namespace physics;

namespace {

bool Matches(const PhysicsWorld::Impl& w, const btPersistentManifold& m, const btManifoldPoint& p,
             uint32_t a, uint32_t b) {
    return w.ColliderOf(m.getBody0(), p.m_index0) == a &&
           w.ColliderOf(m.getBody1(), p.m_index1) == b;
}

bool Pressed(const PhysicsWorld::Impl& w, const btPersistentManifold& m, uint32_t a, uint32_t b,
             bool trigger) {
    for (int i = 0; i < m.getNumContacts(); ++i) {
        const btManifoldPoint& p = m.getContactPoint(i);
        if ((p.getDistance() <= 0 || (!trigger && p.getAppliedImpulse() > 0)) &&
            Matches(w, m, p, a, b))
            return true;
    }
    return false;
}

// One pass over the manifolds of a step.
class Gathering {
public:
    explicit Gathering(PhysicsWorld::Impl& world) : w_(world) {}

    void Manifold(const btPersistentManifold& m) {
        const int points = m.getNumContacts();
        if (points == 0)
            return;
        const btCollisionObject* a = m.getBody0();
        const btCollisionObject* b = m.getBody1();
        if (a->getUserIndex2() >= 0 && b->getUserIndex2() >= 0) {
            Touch(m, static_cast<uint32_t>(a->getUserIndex2()),
                  static_cast<uint32_t>(b->getUserIndex2()), false);
            return;
        }
        // A compound's manifold may hold the points of several child pairs.
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& p = m.getContactPoint(i);
            const uint32_t ca = w_.ColliderOf(a, p.m_index0);
            const uint32_t cb = w_.ColliderOf(b, p.m_index1);
            if (ca != kNone && cb != kNone)
                Touch(m, ca, cb, true);
        }
    }

    /// Pairs of the step before that were not met again leave the table.
    void Ended() {
        w_.touching.Sweep(w_.stepCount, [this](const PairTable::Entry& e) {
            const uint32_t lo = PairTable::Lo(e.key), hi = PairTable::Hi(e.key);
            // One that left the world (or is gone) ends its pairs in silence.
            if (StillThere(lo, e.epochLo) && StillThere(hi, e.epochHi))
                Emit(e.trigger ? EventKind::TriggerExit : EventKind::ContactEnd, lo, hi, nullptr);
        });
    }

private:
    bool StillThere(uint32_t slot, uint32_t epoch) const {
        return w_.colliders.IsLive(slot) && w_.colliders[slot].inWorld && w_.epochs[slot] == epoch;
    }

    // `shared`: the manifold may speak for several collider pairs (a compound's), or a pair
    // may have several manifolds; otherwise one manifold is one pair.
    void Touch(const btPersistentManifold& m, uint32_t a, uint32_t b, bool shared) {
        const uint64_t key = PairTable::Key(a, b);
        const uint32_t step = w_.stepCount;
        PairTable::Entry* known = w_.touching.Find(key);
        if (shared && known && known->step == step)
            return; // the first manifold speaks for the pair
        const uint32_t lo = PairTable::Lo(key), hi = PairTable::Hi(key);
        const uint32_t epochLo = w_.epochs[lo], epochHi = w_.epochs[hi];
        // An entry with other epochs is a pair from before a collider left the world.
        if (known && known->epochLo == epochLo && known->epochHi == epochHi) {
            known->step = step;
            if (known->trigger)
                Emit(EventKind::TriggerStay, a, b, nullptr);
            return;
        }
        const int flags = m.getBody0()->getUserIndex3() | m.getBody1()->getUserIndex3();
        const bool trigger = (flags & kTrigger) != 0;
        if (!Pressed(w_, m, a, b, trigger))
            return;
        const PairTable::Entry entry{key, epochLo, epochHi, step, trigger};
        if (known)
            *known = entry;
        else
            w_.touching.Insert(entry);
        Emit(trigger ? EventKind::TriggerEnter : EventKind::ContactBegin, a, b, &m);
    }

    void Side(PhysicsEvent& e, uint32_t self, uint32_t other) const {
        const ColliderRecord& s = w_.colliders[self];
        const ColliderRecord& o = w_.colliders[other];
        e.self = w_.ColliderHandle(self);
        e.other = w_.ColliderHandle(other);
        e.selfBody = w_.BodyHandle(s.body);
        e.otherBody = w_.BodyHandle(o.body);
        e.selfUserData = s.desc.userData;
        e.otherUserData = o.desc.userData;
    }

    Vec3 VelocityBefore(uint32_t collider) const {
        const uint32_t body = w_.colliders[collider].body;
        return body == kNone ? Vec3(0) : FromBt(w_.bodies[body].preStepVelocity);
    }

    // A begun contact's impulse, points and approach, seen from a (the collider of body 0).
    void Details(PhysicsEvent& e, const btPersistentManifold& m, uint32_t a, uint32_t b) const {
        btVector3 along(0, 0, 0);
        btScalar total = 0;
        for (int i = 0; i < m.getNumContacts() && e.pointCount < 4; ++i) {
            const btManifoldPoint& p = m.getContactPoint(i);
            if (!Matches(w_, m, p, a, b))
                continue;
            along += p.m_normalWorldOnB * p.getAppliedImpulse();
            total += p.getAppliedImpulse();
            e.points[e.pointCount++] = {
                FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                FromBt(p.m_normalWorldOnB), p.getDistance()};
        }
        if (along.length2() > 0)
            e.impulse = FromBt(along.normalized() * total);
        e.relativeVelocity = VelocityBefore(a) - VelocityBefore(b);
    }

    // Both sides of a pair.
    void Emit(EventKind kind, uint32_t a, uint32_t b, const btPersistentManifold* m) {
        PhysicsEvent ea;
        ea.kind = kind;
        Side(ea, a, b);
        if (m && kind == EventKind::ContactBegin)
            Details(ea, *m, a, b);
        PhysicsEvent eb = ea;
        Side(eb, b, a);
        eb.impulse = -ea.impulse;
        eb.relativeVelocity = -ea.relativeVelocity;
        for (int i = 0; i < eb.pointCount; ++i)
            eb.points[i].normal = -eb.points[i].normal;
        w_.events.push_back(ea);
        w_.events.push_back(eb);
    }

    PhysicsWorld::Impl& w_;
};

} // namespace

void PhysicsWorld::Impl::GatherEvents() {
    events.clear();
    ++stepCount;
    Gathering gathering(*this);
    const int count = dispatcher->getNumManifolds();
    btPersistentManifold* const* manifolds = dispatcher->getInternalManifoldPointer();
    constexpr int kAhead = 8;
    for (int i = 0; i < count; ++i) {
        // The walk is bound by memory: ask early for the line holding a manifold's point count
        // and bodies (its public fields sit on it).
        if (i + kAhead < count)
            __builtin_prefetch(&manifolds[i + kAhead]->m_companionIdA);
        gathering.Manifold(*manifolds[i]);
    }
    gathering.Ended();
    // In an order of their own, not the library's.
    std::sort(events.begin(), events.end(), [](const PhysicsEvent& x, const PhysicsEvent& y) {
        return std::tie(x.selfUserData, x.otherUserData, x.self.index, x.other.index, x.kind) <
               std::tie(y.selfUserData, y.otherUserData, y.self.index, y.other.index, y.kind);
    });
}

} // namespace sm
