// Colliders: shapes on bodies (joined into a compound shape), static colliders, triggers,
// and the mass properties that follow from a body's shapes.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/Shapes.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace sm {

using namespace physics;

namespace {

// Where a body's mass sits: comFrame gives the centre and principal axes in the body's frame,
// unitInertia the moments about those axes for a mass of 1.
struct MassFrame {
    btTransform comFrame;
    btVector3 unitInertia;
};

// The library multiplies the two sides' friction (and bounciness); giving it square roots
// makes a pair's value the geometric mean of its colliders', so two colliders of friction 0.6
// rub with 0.6 rather than 0.36.
void SetMaterial(btCollisionObject& o, const ColliderDesc* d) {
    // A null `d` stands for a body without solid colliders, which gets friction 0.6 and no bounce.
    o.setFriction(std::sqrt(d ? d->friction : 0.6f));
    o.setRestitution(std::sqrt(d ? d->bounciness : 0.0f));
}

btMatrix3x3 Diagonal(const btVector3& d) {
    return btMatrix3x3(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z());
}

// Centre of mass and principal axes of several shapes of one density (mass shared by
// volume), for a total mass of 1. With `point` the centre is put there and the inertia taken
// about it.
MassFrame ComputeMassFrame(const std::vector<const ColliderRecord*>& solids,
                           const std::optional<Vec3>& point) {
    // Needs at least one solid and a total volume above zero, since the shares below divide by it.
    // RebuildBody handles the empty case before it calls this.
    float volume = 0;
    for (const ColliderRecord* c : solids)
        volume += c->volume;
    // Takes the origin of a shape's transform as that shape's centre of mass. Volumes 1 and 3 at x
    // = 0 and x = 4 put the centroid at x = 3.
    btVector3 centroid(0, 0, 0);
    for (const ColliderRecord* c : solids)
        centroid += c->LocalShapeTransform().getOrigin() * (c->volume / volume);
    const btVector3 p = point ? ToBt(*point) : centroid;

    btMatrix3x3 tensor = Diagonal(btVector3(0, 0, 0));
    for (const ColliderRecord* c : solids) {
        const float m = c->volume / volume;
        const btTransform t = c->LocalShapeTransform();
        btVector3 own;
        c->shape->calculateLocalInertia(m, own);
        const btMatrix3x3& r = t.getBasis();
        // Turns the shape's own inertia from its axes into the body's, so that the tensors can be
        // summed.
        tensor += r * Diagonal(own) * r.transpose();
        // Parallel axes: m (|d|^2 E - d d^T).
        const btVector3 d = t.getOrigin() - p;
        const btMatrix3x3 outer(d.x() * d.x(), d.x() * d.y(), d.x() * d.z(), d.y() * d.x(),
                                d.y() * d.y(), d.y() * d.z(), d.z() * d.x(), d.z() * d.y(),
                                d.z() * d.z());
        // A share of 0.5 at d = (2,0,0) adds 0.5 * (4 E - diag(4,0,0)), which is diag(0,2,2):
        // nothing about the axis it lies on.
        tensor += (Diagonal(btVector3(1, 1, 1) * d.length2()) - outer) * m;
    }
    btMatrix3x3 axes;
    // Makes `tensor` diagonal in place and leaves the rotation to the principal axes in `axes`;
    // the moments are then read off the diagonal.
    tensor.diagonalize(axes, 1e-6f, 32);
    return {btTransform(axes, p), btVector3(tensor[0][0], tensor[1][1], tensor[2][2])};
}

} // namespace

// ---- Impl

btTransform PhysicsWorld::Impl::ColliderWorldTransform(const ColliderRecord& c) const {
    if (c.body == kNone)
        return ToBt(c.pose) * c.LocalShapeTransform();
    const BodyRecord& b = bodies[c.body];
    // The library's transform is that of the mass frame. The inverse of comFrame leads back to the
    // body's own frame, in which the collider's pose is given.
    return b.rigid->getWorldTransform() * b.comFrame.inverse() * c.LocalShapeTransform();
}

// Builds the separate library object that static colliders and triggers have; a solid on a body
// has none, as the body's shape carries it. The user indices hold the body (or -1), the collider
// slot and the flags, from which the event gathering tells who touched whom and whether a trigger
// was involved.
void PhysicsWorld::Impl::MakeObject(ColliderRecord& c, uint32_t slot) {
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setUserIndex(c.body == kNone ? -1 : static_cast<int>(c.body));
    o.setUserIndex2(static_cast<int>(slot));
    o.setUserIndex3((c.body == kNone ? 0 : kOwnedByBody) | (c.desc.trigger ? kTrigger : 0));
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.desc.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    SetMaterial(o, &c.desc);
    // A trigger riding on a body is tested every step; a static collider sleeps.
    o.forceActivationState(c.body == kNone ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    o.setWorldTransform(ColliderWorldTransform(c));
}

void PhysicsWorld::Impl::SetObjectInWorld(ColliderRecord& c, uint32_t slot, bool in) {
    if (in == c.inWorld)
        return;
    if (in) {
        if (epochs.size() <= slot)
            epochs.resize(slot + 1);
        // A new epoch on every entry makes pairs recorded before the collider left count as old.
        // Solids on a body get one too, though they have no object to add, because contacts
        // compare their epochs as well.
        epochs[slot] = nextEpoch++;
        if (c.object) {
            const LayerBits layer = LayerBit(c.desc.layer);
            world->addCollisionObject(c.object.get(), FilterGroup(layer), FilterMask(layer));
        }
    } else if (c.object) {
        RemoveFromLibrary(*c.object);
    }
    c.inWorld = in;
}

// Brings the body's colliders in or out of the world to match the enabled flags of both body and
// collider, and lists the body in triggerBodies, once at most, while it has a trigger in the
// world.
void PhysicsWorld::Impl::SyncColliders(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    bool triggers = false;
    for (uint32_t cs : b.colliders) {
        ColliderRecord& c = colliders[cs];
        const bool in = b.enabled && c.desc.enabled;
        if (c.desc.trigger) {
            if (!c.object)
                MakeObject(c, cs);
            triggers = triggers || in;
        }
        SetObjectInWorld(c, cs, in);
    }
    const auto listed = std::find(triggerBodies.begin(), triggerBodies.end(), slot);
    if (triggers && listed == triggerBodies.end())
        triggerBodies.push_back(slot);
    else if (!triggers && listed != triggerBodies.end())
        triggerBodies.erase(listed);
    SyncTriggers(b);
}

// Works out shape, mass frame, layers and material again from the enabled solid colliders. It has
// to run whenever a solid is added, removed, moved, switched or changes layer.
void PhysicsWorld::Impl::RebuildBody(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    // Taken under the old mass frame and put back by PlaceBody below, so the body stays put when
    // its centre of mass shifts.
    const Pose pose = BodyPose(b);
    std::vector<const ColliderRecord*> solids;
    std::vector<uint32_t> solidSlots;
    for (uint32_t cs : b.colliders) {
        ColliderRecord& c = colliders[cs];
        if (c.desc.enabled && !c.desc.trigger) {
            solids.push_back(&c);
            solidSlots.push_back(cs);
        }
    }

    // One collider whose centre is the centre of mass is the body's shape itself: no compound,
    // so the common loose piece costs what a bare library body costs.
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = &emptyShape;
    b.children.clear();
    b.layers = 0;
    // A centre of mass set by hand need not be the shape's own centre, so it takes the compound
    // path even with one collider.
    if (solids.size() == 1 && !b.comOverride) {
        shape = solids[0]->shape.get();
        b.comFrame = solids[0]->LocalShapeTransform();
        shape->calculateLocalInertia(1, b.unitInertia);
        // Names the one collider behind this body, so that contact gathering can take a whole
        // manifold as one pair. The other branches set -1, which sends it through the points one
        // by one.
        b.rigid->setUserIndex2(static_cast<int>(solidSlots[0]));
    } else if (solids.empty()) {
        b.comFrame =
            btTransform(btQuaternion::getIdentity(), ToBt(b.comOverride.value_or(Vec3(0))));
        // The moments of a solid cube of side 1 and mass 1: (1 + 1) / 12 = 1/6. A body without
        // solids can thus still turn.
        b.unitInertia = btVector3(1, 1, 1) / 6;
        b.rigid->setUserIndex2(-1);
    } else {
        const MassFrame frame = ComputeMassFrame(solids, b.comOverride);
        b.comFrame = frame.comFrame;
        b.unitInertia = frame.unitInertia;
        // The argument switches on the compound's own bounding tree, here from nine children up.
        compound = std::make_unique<btCompoundShape>(solids.size() > 8);
        // The compound's origin is the body's centre of mass, so the children are placed relative
        // to the mass frame.
        const btTransform toBody = b.comFrame.inverse();
        for (const ColliderRecord* c : solids)
            compound->addChildShape(toBody * c->LocalShapeTransform(), c->shape.get());
        // In the same order as the addChildShape calls, so a child index leads to its collider
        // slot.
        b.children = solidSlots;
        shape = compound.get();
        b.rigid->setUserIndex2(-1);
    }
    for (const ColliderRecord* c : solids)
        b.layers |= LayerBit(c->desc.layer);
    // Friction and bounciness belong to the whole body in the library: the first solid
    // collider's material stands for all.
    SetMaterial(*b.rigid, solids.empty() ? nullptr : &solids[0]->desc);
    b.rigid->setCollisionShape(shape);
    // The old compound is freed here, after the body has been given its new shape, so the body
    // never points at a dead one.
    b.compound = std::move(compound);
    ApplyBodyState(slot);
    PlaceBody(b, pose);
    SyncColliders(slot);
    if (b.enabled)
        RefreshProxy(*b.rigid, b.layers);
    if (b.vehicle)
        RebuildVehicle(slot); // its wheels hang from the centre of mass
}

void PhysicsWorld::Impl::EraseCollider(uint32_t slot) {
    ColliderRecord& c = colliders[slot];
    SetObjectInWorld(c, slot, false);
    if (const uint32_t body = c.body; body != kNone) {
        // Off the list first, so that the update below no longer counts this collider.
        std::erase(bodies[body].colliders, slot);
        // Rebuilt before the record goes: the body's shape may still point at this one.
        if (c.desc.trigger)
            SyncColliders(body);
        else
            RebuildBody(body);
    }
    colliders.Erase(slot);
}

// Changes the layers of an object already in the world. Writing the filter bits alone would leave
// existing broadphase pairs standing; the refresh makes the proxy anew, so pairs are found again
// under the new bits. An object outside the world has no proxy and is skipped.
void PhysicsWorld::Impl::RefreshProxy(btCollisionObject& object, LayerBits layers) {
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = FilterGroup(layers);
        proxy->m_collisionFilterMask = FilterMask(layers);
        world->refreshBroadphaseProxy(&object);
    }
}

// ---- PhysicsWorld: colliders

namespace {

// Both callers run Refused first, so BuildShape sees descriptions that CheckCollider accepted.
ColliderRecord MakeRecord(const ColliderDesc& desc, uint32_t body) {
    BuiltShape built = BuildShape(desc);
    ColliderRecord c;
    c.desc = desc;
    c.desc.points = {}; // the shape keeps its own copy
    c.shape = std::move(built.shape);
    c.shapeFrame = built.frame;
    c.volume = built.volume;
    c.body = body;
    return c;
}

bool Refused(const ColliderDesc& desc) {
    const std::string why = CheckCollider(desc);
    if (!why.empty())
        log::Error("physics: collider refused: " + why);
    return !why.empty();
}

} // namespace

// Returns an empty id on refusal. A trigger adds neither mass nor shape to the body, so syncing is
// enough; a solid changes both and needs the rebuild.
ColliderId PhysicsWorld::AddCollider(BodyId id, const ColliderDesc& desc) {
    Impl& w = *impl_;
    if (!w.Find(id)) {
        log::Error("physics: collider refused: its body does not exist");
        return {};
    }
    if (Refused(desc))
        return {};
    const auto key = w.colliders.Emplace(MakeRecord(desc, id.index));
    w.bodies[id.index].colliders.push_back(key.index);
    if (desc.trigger)
        w.SyncColliders(id.index);
    else
        w.RebuildBody(id.index);
    return {key.index, key.generation};
}

ColliderId PhysicsWorld::CreateStatic(const ColliderDesc& desc, const Pose& pose) {
    Impl& w = *impl_;
    if (!math::IsFinite(pose.position) || !math::IsFinite(pose.rotation)) {
        log::Error("physics: static collider refused: its pose is not finite");
        return {};
    }
    if (Refused(desc))
        return {};
    const auto key = w.colliders.Emplace(MakeRecord(desc, kNone));
    ColliderRecord& c = w.colliders[key.index];
    // Set before MakeObject, which places the object by this pose.
    c.pose = pose;
    w.MakeObject(c, key.index);
    w.SetObjectInWorld(c, key.index, desc.enabled);
    return {key.index, key.generation};
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    impl_->Change([this, id] {
        // Looked up when the change runs, so an id that no longer names a collider does nothing.
        if (impl_->Find(id))
            impl_->EraseCollider(id.index);
    });
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return impl_->Find(id) != nullptr;
}

BodyId PhysicsWorld::GetBody(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    return c ? impl_->BodyHandle(c->body) : BodyId{};
}

uint64_t PhysicsWorld::GetUserData(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    return c ? c->desc.userData : 0;
}

void PhysicsWorld::SetUserData(ColliderId id, uint64_t userData) {
    if (ColliderRecord* c = impl_->Find(id))
        c->desc.userData = userData;
}

int PhysicsWorld::GetLayer(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    return c ? c->desc.layer : 0;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    Impl& w = *impl_;
    ColliderRecord* c = w.Find(id);
    if (!c || c->desc.layer == layer)
        return;
    if (!LayerTable::IsValid(layer)) {
        log::Error("physics: layer " + std::to_string(layer) + " is not 0-31");
        return;
    }
    c->desc.layer = layer;
    // Statics and triggers have a proxy of their own to refresh. A solid on a body shares the
    // body's proxy, whose bits join the layers of its solids, so the body is rebuilt.
    if (c->object)
        w.RefreshProxy(*c->object, LayerBit(layer));
    else
        w.RebuildBody(c->body);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    return c && c->desc.trigger;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
    impl_->Change([this, id, trigger] {
        Impl& w = *impl_;
        ColliderRecord* c = w.Find(id);
        if (!c || c->desc.trigger == trigger)
            return;
        // It leaves the world as what it was and comes back as the other kind.
        w.SetObjectInWorld(*c, id.index, false);
        // A solid on a body must have no object, and the flags of a static one are fixed in
        // MakeObject. If the collider is now a trigger on a body, the SyncColliders call at the
        // end of RebuildBody makes its object.
        c->object.reset();
        c->desc.trigger = trigger;
        if (c->body != kNone) {
            w.RebuildBody(c->body);
            return;
        }
        w.MakeObject(*c, id.index);
        w.SetObjectInWorld(*c, id.index, c->desc.enabled);
    });
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    return c && c->desc.enabled;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    impl_->Change([this, id, enabled] {
        Impl& w = *impl_;
        ColliderRecord* c = w.Find(id);
        if (!c || c->desc.enabled == enabled)
            return;
        // Set before the calls below, as SyncColliders and RebuildBody read it to decide what
        // takes part.
        c->desc.enabled = enabled;
        if (c->body == kNone)
            w.SetObjectInWorld(*c, id.index, enabled);
        else if (c->desc.trigger)
            w.SyncColliders(c->body);
        else
            w.RebuildBody(c->body);
    });
}

Bounds PhysicsWorld::GetBounds(ColliderId id) const {
    const ColliderRecord* c = impl_->Find(id);
    if (!c)
        return {};
    btVector3 lo, hi;
    // Computed from the shape and its current transform rather than read from the broadphase, so
    // it also works for a collider that is switched off.
    ShapeBounds(*c->shape, impl_->ColliderWorldTransform(*c), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    Impl& w = *impl_;
    ColliderRecord* c = w.Find(id);
    if (!c || !w.AcceptValue(math::IsFinite(pose.position) && math::IsFinite(pose.rotation),
                             "collider pose"))
        return;
    // Here `pose` is relative to the body; for a static collider it is in the world. Moving a
    // trigger leaves the mass alone, while moving a solid shifts the centre of mass and costs a
    // full rebuild.
    if (c->body != kNone) {
        c->desc.local = pose;
        if (c->desc.trigger)
            w.SyncTriggers(w.bodies[c->body]);
        else
            w.RebuildBody(c->body);
        return;
    }
    c->pose = pose;
    c->object->setWorldTransform(w.ColliderWorldTransform(*c));
    // Outside the world there is no broadphase box to update; adding the object later computes one
    // from the new transform.
    if (c->inWorld)
        w.world->updateSingleAabb(c->object.get());
}

} // namespace sm
