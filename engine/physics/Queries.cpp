// Spatial queries: rays, overlaps and sweeps, with layer masks and the trigger switch applied
// per collider (a compound's children keep their own layers).

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sm {

using namespace physics;

namespace {

using Impl = PhysicsWorld::Impl;

// A first, cheap test on the whole broadphase object, run before any narrowphase work. A compound
// has one proxy for all its children, so a pass here is not final: HitCollider tests the layer and
// trigger flag again for the child that was hit.
bool ProxyPasses(const btBroadphaseProxy* proxy, const QueryFilter& f) {
    if (!(static_cast<LayerBits>(proxy->m_collisionFilterGroup) & f.mask))
        return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return f.hitTriggers || !(object->getUserIndex3() & kTrigger);
}

/// The collider behind a hit, or kNone when the filter turns it down.
uint32_t HitCollider(const Impl& w, const btCollisionObject* object, int child,
                     const QueryFilter& f) {
    // Bullet reports an object and a child index, while the filter works per collider, so the pair
    // is turned into a slot in `colliders` first.
    const uint32_t slot = w.ColliderOf(object, child);
    if (slot == kNone)
        return kNone;
    const ColliderDesc& d = w.colliders[slot].desc;
    // Reads the collider's own record, not the proxy's bits: with a mask of layer 3 only, a
    // compound with children on layers 3 and 5 can get through ProxyPasses, and a hit on the layer
    // 5 child is turned down here.
    if (!(LayerBit(d.layer) & f.mask) || (d.trigger && !f.hitTriggers))
        return kNone;
    return slot;
}

// For a compound, Bullet's ray and sweep tests pass the child's index in m_triangleIndex; a plain
// convex shape comes with no info at all, which becomes -1. ColliderOf takes either.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// `distance` is taken as given, so callers must pass it measured from the query's own origin, not
// from the start of the clipped segment.
RaycastHit MakeHit(const Impl& w, uint32_t slot, const Vec3& point, const Vec3& normal,
                   float distance) {
    const ColliderRecord& c = w.colliders[slot];
    return {point,
            math::Normalized(normal),
            distance,
            w.ColliderHandle(slot),
            w.BodyHandle(c.body),
            c.desc.userData};
}

OverlapHit MakeOverlap(const Impl& w, uint32_t slot) {
    const ColliderRecord& c = w.colliders[slot];
    return {w.ColliderHandle(slot), w.BodyHandle(c.body), c.desc.userData};
}

/// The part of a ray inside the world's extent (grown by `grow`), so rays of any length,
/// infinite ones too, stay within the range where floats are precise.
struct Segment {
    btVector3 from, to;
    // `start` is the distance cut off ahead of `from`, `length` the distance from `from` to `to`.
    // A hit at fraction f of the segment is therefore start + f × length from the ray's real
    // origin.
    float start = 0, length = 0;
};

// Slab test: each axis narrows the interval [t0, t1] of distances at which the ray is inside the
// box. With x from -1000 to 1000 and no grow, the padded box is ±1001; an endless ray from x =
// -1500 along +x enters at 499 and leaves at 2501, so start is 499 and length 2002. With
// maxDistance 100 the interval is empty and nothing is returned. `direction` must be of unit
// length for these to be distances.
std::optional<Segment> Clip(const Impl& w, const Vec3& origin, const Vec3& direction,
                            float maxDistance, float grow) {
    btVector3 lo, hi;
    w.broadphase->getBroadphaseAabb(lo, hi);
    // The extra unit keeps hits on the very edge of the world off the ends of the segment, where
    // rounding could lose them, and gives a flat world some thickness.
    const btVector3 pad(grow + 1, grow + 1, grow + 1);
    lo -= pad;
    hi += pad;
    // t1 may start out infinite. A unit direction has at least one component of 0.57 or more, so
    // some axis below brings it down to a finite value.
    float t0 = 0, t1 = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = direction[axis];
        // Nearly parallel to this pair of planes: dividing by d would give huge or NaN values.
        // Outside them the ray can never enter; between them this axis sets no limit.
        if (std::abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis])
                return std::nullopt;
            continue;
        }
        float ta = (lo[axis] - o) / d, tb = (hi[axis] - o) / d;
        // For a negative direction the far plane is computed first, so the two are put in order of
        // entry and exit.
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    // Written as a negation so that a NaN also counts as a miss.
    if (!(t1 > t0))
        return std::nullopt;
    return Segment{ToBt(origin + direction * t0), ToBt(origin + direction * t1), t0, t1 - t0};
}

/// A checked, normalised direction and a usable distance, or nothing (logged once).
std::optional<Vec3> CheckRay(const Impl& w, const Vec3& origin, const Vec3& direction,
                             float maxDistance, const char* what) {
    // Infinity is allowed for maxDistance, since Clip cuts it; only NaN is refused. A direction of
    // almost no length is refused because normalising would divide by it.
    const bool finite = math::IsFinite(origin) && math::IsFinite(direction) &&
                        !std::isnan(maxDistance) && glm::length(direction) > 1e-12f;
    // A distance of zero or less is an ordinary miss and is not reported as a bad value; it is
    // tested after AcceptValue, so bad vectors are still reported.
    if (!w.AcceptValue(finite, what) || maxDistance <= 0)
        return std::nullopt;
    return glm::normalize(direction);
}

// Gathers ray hits from Bullet's callbacks into `hits`, in one of two modes: with `all` it keeps
// each accepted hit, without it only the nearest so far. It holds references to the filter,
// segment and list, so it must not outlive the call that made it.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    const Impl& w;
    const QueryFilter& filter;
    const Segment& segment;
    bool all;
    std::vector<RaycastHit>& hits;

    RayCollector(const Impl& world, const QueryFilter& f, const Segment& s, bool every,
                 std::vector<RaycastHit>& out)
        : w(world), filter(f), segment(s), all(every), hits(out) {}

    // Replaces Bullet's own group and mask comparison, so the callback's filter fields play no
    // part.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyPasses(proxy, filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const uint32_t slot =
            HitCollider(w, r.m_collisionObject, ChildOf(r.m_localShapeInfo), filter);
        // A hit that is turned down leaves the closest fraction as it was. Lowering it would let a
        // filtered trigger or layer hide the colliders behind it.
        if (slot == kNone || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction runs along the clipped segment, so the point is interpolated between its
        // ends and the distance gets `start` added back.
        const RaycastHit hit =
            MakeHit(w, slot, FromBt(segment.from.lerp(segment.to, r.m_hitFraction)), FromBt(normal),
                    segment.start + r.m_hitFraction * segment.length);
        m_collisionObject = r.m_collisionObject;
        // m_closestHitFraction stays at its initial 1 in this mode, so Bullet goes on reporting
        // hits at any depth; they arrive unsorted and SortByDistance orders them afterwards.
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        hits.assign(1, hit);
        // Shortens the ray for the rest of the test: after a hit at 0.4, anything beyond 0.4 is
        // dropped by Bullet or by the check above.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// The counterpart of RayCollector for swept shapes, with the same two modes and the same rule that
// a rejected hit must not shorten the sweep.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    const Impl& w;
    const QueryFilter& filter;
    const Segment& segment;
    bool all;
    std::vector<RaycastHit>& hits;
    // May be null, when the caller does not look for starting overlaps.
    const std::vector<OverlapHit>* skip; // already met where the sweep starts

    SweepCollector(const Impl& world, const QueryFilter& f, const Segment& s, bool every,
                   std::vector<RaycastHit>& out, const std::vector<OverlapHit>* skipped)
        : w(world), filter(f), segment(s), all(every), hits(out), skip(skipped) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyPasses(proxy, filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const uint32_t slot =
            HitCollider(w, r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo), filter);
        if (slot == kNone || r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        // SphereCastAll lists these colliders itself at distance 0; without this check they could
        // appear twice.
        if (skip && std::any_of(skip->begin(), skip->end(),
                                [slot](const OverlapHit& h) { return h.collider.index == slot; }))
            return m_closestHitFraction;
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, m_hitPointLocal is in world space, so unlike the normal it needs no
        // transform.
        const RaycastHit hit = MakeHit(w, slot, FromBt(r.m_hitPointLocal), FromBt(normal),
                                       segment.start + r.m_hitFraction * segment.length);
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        hits.assign(1, hit);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Collects slots only, with repeats: Bullet calls back for each contact point, so a box lying on a
// face may be reported several times. Overlap sorts and removes the duplicates.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const Impl& w;
    const QueryFilter& filter;
    const btCollisionObject& query;
    std::vector<uint32_t> found;

    OverlapCollector(const Impl& world, const QueryFilter& f, const btCollisionObject& q)
        : w(world), filter(f), query(q) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyPasses(proxy, filter);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may pass the query object on either side, so the collider is whichever one is not
        // the query. The wrapper's m_index is the child within a compound.
        const btCollisionObjectWrapper* other = a->getCollisionObject() == &query ? b : a;
        const uint32_t slot = HitCollider(w, other->getCollisionObject(), other->m_index, filter);
        if (slot != kNone)
            found.push_back(slot);
        return 0;
    }
};

// Equal distances are settled by collider index, so the order of different colliders does not hang
// on the order in which Bullet found them.
void SortByDistance(std::vector<RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider.index < b.collider.index;
    });
}

/// Colliders touching `shape` at `pose`, ordered by user data so the order does not depend on
/// the library's.
void Overlap(const Impl& w, btCollisionShape& shape, const btTransform& pose,
             const QueryFilter& filter, std::vector<OverlapHit>& out) {
    // A temporary object that is never added to the world; contactTest only needs its shape and
    // transform. Both it and the caller's shape have to live until that call returns.
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    OverlapCollector collector(w, filter, query);
    w.world->contactTest(&query, collector);
    // The slot breaks ties between colliders sharing user data. It also puts repeats of one slot
    // side by side, which std::unique relies on: slots 7, 3, 7 with user data 20, 50, 20 become 7,
    // 7, 3 and then 7, 3.
    std::sort(collector.found.begin(), collector.found.end(), [&w](uint32_t a, uint32_t b) {
        const uint64_t ua = w.colliders[a].desc.userData, ub = w.colliders[b].desc.userData;
        return ua != ub ? ua < ub : a < b;
    });
    collector.found.erase(std::unique(collector.found.begin(), collector.found.end()),
                          collector.found.end());
    out.clear();
    for (uint32_t slot : collector.found)
        out.push_back(MakeOverlap(w, slot));
}

// Cuts off the end of an already ordered list, so a short span gets the first entries. The result
// is the number written, not found: a full span may mean there were more.
template <class T> int CopyInto(const std::vector<T>& from, std::span<T> out) {
    const size_t n = std::min(from.size(), out.size());
    std::copy_n(from.begin(), n, out.begin());
    return static_cast<int>(n);
}

// Also demands that the smallest half extent be above zero, so flat or inverted boxes are refused
// along with NaN and infinite values.
bool BoxArgsFinite(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
    return math::IsFinite(center) && math::IsFinite(halfExtents) && math::IsFinite(rotation) &&
           std::min({halfExtents.x, halfExtents.y, halfExtents.z}) > 0;
}

// Bullet's box keeps its outer size and takes the margin from the inside, so the margin must stay
// well below the thinnest half extent. Half extents (1, 1, 1) get 0.04; (1, 0.1, 1) get 0.01.
btBoxShape QueryBox(const Vec3& halfExtents) {
    btBoxShape box(ToBt(halfExtents));
    box.setMargin(std::min(0.04f, 0.1f * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    return box;
}

// The common path of the ray queries: check, clip, test, sort. `hits` is emptied first because it
// is often a scratch list still holding the last query's results, and a refused or missed ray must
// leave it empty.
void RayHits(const Impl& w, const Vec3& origin, const Vec3& direction, float maxDistance,
             const QueryFilter& filter, bool all, std::vector<RaycastHit>& hits) {
    hits.clear();
    const std::optional<Vec3> dir = CheckRay(w, origin, direction, maxDistance, "ray");
    if (!dir)
        return;
    const std::optional<Segment> segment = Clip(w, origin, *dir, maxDistance, 0);
    if (!segment)
        return;
    RayCollector collector(w, filter, *segment, all, hits);
    w.world->rayTest(segment->from, segment->to, collector);
    SortByDistance(hits);
}

} // namespace

// On a miss `hit` is left untouched. The scratch list is shared with the other span and single-hit
// casts, so its contents last only until the next of them; the result is copied out at once.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const QueryFilter& filter) const {
    std::vector<RaycastHit>& hits = impl_->scratchHits;
    RayHits(*impl_, origin, direction, maxDistance, filter, false, hits);
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance,
                                                 const QueryFilter& filter) const {
    std::vector<RaycastHit> hits;
    RayHits(*impl_, origin, direction, maxDistance, filter, true, hits);
    return hits;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                             std::span<RaycastHit> out, const QueryFilter& filter) const {
    RayHits(*impl_, origin, direction, maxDistance, filter, true, impl_->scratchHits);
    return CopyInto(impl_->scratchHits, out);
}

std::vector<OverlapHit> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                    const QueryFilter& filter) const {
    std::vector<OverlapHit> hits;
    OverlapSphereInto(center, radius, hits, filter);
    return hits;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::span<OverlapHit> out,
                                const QueryFilter& filter) const {
    OverlapSphereInto(center, radius, impl_->scratchOverlaps, filter);
    return CopyInto(impl_->scratchOverlaps, out);
}

// Empties `out` before the checks, so a refused query cannot leave old results behind. A
// non-finite value is refused through AcceptValue, while a radius of zero or less quietly finds
// nothing.
void PhysicsWorld::OverlapSphereInto(const Vec3& center, float radius, std::vector<OverlapHit>& out,
                                     const QueryFilter& filter) const {
    out.clear();
    if (!impl_->AcceptValue(math::IsFinite(center) && std::isfinite(radius), "sphere overlap") ||
        radius <= 0)
        return;
    btSphereShape sphere(radius);
    Overlap(*impl_, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, out);
}

std::vector<OverlapHit> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                 const Quat& rotation,
                                                 const QueryFilter& filter) const {
    std::vector<OverlapHit> hits;
    if (!impl_->AcceptValue(BoxArgsFinite(center, halfExtents, rotation), "box overlap"))
        return hits;
    btBoxShape box = QueryBox(halfExtents);
    Overlap(*impl_, box, ToBt(Pose{center, rotation}), filter, hits);
    return hits;
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::span<OverlapHit> out, const QueryFilter& filter) const {
    std::vector<OverlapHit>& hits = impl_->scratchOverlaps;
    hits.clear();
    // Unlike the sphere's radius, a half extent of zero or less goes through AcceptValue as a bad
    // value.
    if (!impl_->AcceptValue(BoxArgsFinite(center, halfExtents, rotation), "box overlap"))
        return 0;
    btBoxShape box = QueryBox(halfExtents);
    Overlap(*impl_, box, ToBt(Pose{center, rotation}), filter, hits);
    return CopyInto(hits, out);
}

// Works in two parts: an overlap test where the sphere starts, then a sweep that leaves out what
// the first part found. Starting overlaps are written first, in user data order, then the swept
// hits by distance. With room for 3, two starting overlaps and four swept hits give both overlaps
// and the nearest swept hit.
int PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                float maxDistance, std::span<RaycastHit> out,
                                const QueryFilter& filter) const {
    const Impl& w = *impl_;
    std::vector<RaycastHit>& hits = w.scratchHits;
    hits.clear();
    const std::optional<Vec3> dir = CheckRay(w, origin, direction, maxDistance, "sphere cast");
    if (!dir || !w.AcceptValue(std::isfinite(radius), "sphere cast") || radius <= 0)
        return 0;
    btSphereShape sphere(radius);
    std::vector<OverlapHit>& starting = w.scratchOverlaps;
    // Tested at the unclipped origin, because the clipped segment may begin further along the
    // sweep.
    Overlap(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), filter, starting);
    // The extent is grown by the radius, since the sphere can touch the world's edge while its
    // centre is still outside. If nothing is left after clipping, the starting overlaps are still
    // returned.
    if (const std::optional<Segment> segment = Clip(w, origin, *dir, maxDistance, radius)) {
        SweepCollector collector(w, filter, *segment, true, hits, &starting);
        w.world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), segment->from),
                                 btTransform(btQuaternion::getIdentity(), segment->to), collector);
        SortByDistance(hits);
    }
    int n = 0;
    for (const OverlapHit& s : starting) {
        if (n == static_cast<int>(out.size()))
            return n;
        out[n++] = MakeHit(w, s.collider.index, Vec3(0), -*dir, 0);
    }
    for (const RaycastHit& h : hits) {
        if (n == static_cast<int>(out.size()))
            break;
        out[n++] = h;
    }
    return n;
}

bool PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                           const Vec3& direction, float maxDistance, RaycastHit& hit,
                           const QueryFilter& filter) const {
    const Impl& w = *impl_;
    const std::optional<Vec3> dir = CheckRay(w, center, direction, maxDistance, "box cast");
    if (!dir || !w.AcceptValue(BoxArgsFinite(center, halfExtents, rotation), "box cast"))
        return false;
    // The half diagonal is the furthest any corner lies from the centre, so it covers the box at
    // every rotation: half extents (3, 4, 12) grow the extent by 13.
    const std::optional<Segment> segment =
        Clip(w, center, *dir, maxDistance, glm::length(halfExtents));
    if (!segment)
        return false;
    btBoxShape box = QueryBox(halfExtents);
    std::vector<RaycastHit>& hits = w.scratchHits;
    hits.clear();
    // Nearest-hit mode with no skip list: no separate overlap test is made at the start here.
    SweepCollector collector(w, filter, *segment, false, hits, nullptr);
    const btQuaternion r = ToBt(rotation);
    // The same rotation at both ends makes the sweep a pure translation; the box does not turn on
    // its way.
    w.world->convexSweepTest(&box, btTransform(r, segment->from), btTransform(r, segment->to),
                             collector);
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

} // namespace sm
