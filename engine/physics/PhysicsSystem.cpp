/*
 * Couples a scene's components to its PhysicsWorld. Each fixed step makes waiting joints and
 * wheels, pushes transforms that scene code moved into the world, steps it, and pulls the
 * resulting body poses back; pose stamps tell the two directions apart. Contacts and triggers are
 * only queued during the step, and AfterFixedStep delivers them to components, so it has to run
 * after FixedStep and before the next one, which clears the queue. World results carry a collider
 * key, which FindCollider turns back into a live component or null. The installer at the end
 * registers the component types and the level settings.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/data/LevelData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace sm {

PhysicsSystem::PhysicsSystem(Scene& scene) : scene_(scene) {}
PhysicsSystem::~PhysicsSystem() = default;

uint64_t PhysicsSystem::Register(Collider& c) {
    // Keys count up and are not handed out again, so an event or hit that still carries the key of
    // a removed collider finds nothing, not a newer collider.
    uint64_t key = nextKey_++;
    colliders_[key] = Ref<Collider>(&c);
    return key;
}

void PhysicsSystem::Follow(Collider& c) {
    // The flag keeps a collider from being listed twice; PushMovedTransforms clears it when it
    // drops the entry, so the collider can be listed again later.
    if (!c.listed_)
        followers_.emplace_back(&c);
    c.listed_ = true;
}

void PhysicsSystem::Unregister(uint64_t key) {
    colliders_.erase(key);
}

void PhysicsSystem::Track(Rigidbody& rb) {
    if (!rb.body_)
        return;
    // The table is indexed by body slot and grows on demand: body 7 with five entries resizes it
    // to eight. The gaps hold empty references, which the loops over it skip.
    if (tracked_.size() <= rb.body_.index)
        tracked_.resize(rb.body_.index + 1);
    Transform& t = rb.GetTransform();
    // Recording the current stamp marks the pose as already known to the world, so the next push
    // sends only later moves.
    tracked_[rb.body_.index] = {Ref<Rigidbody>(&rb), Ref<Transform>(&t), t.PoseStamp()};
}

void PhysicsSystem::Untrack(const Rigidbody& rb) {
    // The slot is cleared only if it still belongs to this rigidbody; another one tracked under
    // the same index keeps its entry.
    if (rb.body_ && rb.body_.index < tracked_.size() &&
        tracked_[rb.body_.index].rigidbody.Get() == &rb)
        tracked_[rb.body_.index] = {};
}
void PhysicsSystem::AddPending(PhysicsJoint& j) {
    pendingJoints_.emplace_back(&j);
}
void PhysicsSystem::AddPending(WheelCollider& w) {
    pendingWheels_.emplace_back(&w);
}

Collider* PhysicsSystem::FindCollider(uint64_t key) const {
    auto it = colliders_.find(key);
    return it == colliders_.end() ? nullptr : it->second.Get();
}

void PhysicsSystem::OnSceneStarted() {
    // Names come from the scene's layers; the collision matrix stays as the settings made it.
    LayerTable table = world_.Layers();
    // Empty scene names are skipped so that they don't wipe a name already in the table, such as
    // "Default" for layer 0.
    for (int i = 0; i < LayerTable::kCount; ++i)
        if (!scene_.LayerName(i).empty())
            table.SetName(i, scene_.LayerName(i));
    world_.SetLayers(table);
}

void PhysicsSystem::CreatePending() {
    // The test does the work: TryCreate makes the object, and the entry goes when that is done or
    // its component is gone. TryCreate must not add to the list being walked here.
    std::erase_if(pendingJoints_, [](Ref<PhysicsJoint>& j) { return !j || j->TryCreate(); });
    std::erase_if(pendingWheels_, [](Ref<WheelCollider>& w) { return !w || w->TryCreate(); });
}

void PhysicsSystem::Push(Tracked& tracked) {
    const Transform* t = tracked.transform.Get();
    if (!t || t->PoseStamp() == tracked.seenStamp)
        return;
    const Rigidbody* rb = tracked.rigidbody.Get();
    // Returns without touching seenStamp, so a move made while the body is disabled stays
    // outstanding and is pushed once the body is enabled again.
    if (!rb || !world_.IsEnabled(rb->body_) || !rb->IsActiveAndEnabled())
        return;
    world_.SetPose(rb->body_, {t->Position(), t->Rotation()});
    tracked.seenStamp = t->PoseStamp();
}

// Brings a single body up to date outside the regular pass. PhysicsJoint::TryCreate needs this
// because CreatePending runs before PushMovedTransforms, and a joint takes its offset from the
// world's poses.
void PhysicsSystem::PushPose(const Rigidbody& rb) {
    if (rb.body_ && rb.body_.index < tracked_.size() &&
        tracked_[rb.body_.index].rigidbody.Get() == &rb)
        Push(tracked_[rb.body_.index]);
}

void PhysicsSystem::PushMovedTransforms() {
    for (Tracked& tracked : tracked_)
        Push(tracked);
    // Dead colliders and those that no longer follow are dropped first, which is why the loop
    // below can use each pointer without a null test.
    std::erase_if(followers_, [](const Ref<Collider>& r) {
        Collider* c = r.Get();
        if (c && !c->follows_)
            c->listed_ = false;
        return !c || !c->follows_;
    });
    for (auto& r : followers_) {
        Collider* c = r.Get();
        if (c->GetTransform().PoseStamp() != c->seenStamp_)
            c->FollowTransform(world_);
    }
}

void PhysicsSystem::PullBodyPoses() {
    // Loose pieces hang from their building, many from one parent, and the library lists
    // them in the order they were made: the parent's inverse is worked out once for a run of
    // its children, not once for each (a walk up the hierarchy and a matrix inverse).
    struct ParentFrame {
        const Transform* parent = nullptr;
        Mat4 worldToLocal{1};
        Quat inverseRotation = math::Identity();
    } frame;
    for (const MovedBody& moved : world_.MovedBodies()) {
        // Bodies beyond the table were never tracked, so there is no transform to write.
        if (!moved.body || moved.body.index >= tracked_.size())
            continue;
        Tracked& tracked = tracked_[moved.body.index];
        Transform* held = tracked.transform.Get();
        if (!held)
            continue; // a body made through the world alone
        Transform& t = *held;
        const Transform* parent = t.Parent();
        if (!parent) {
            t.SetPose(moved.pose.position, moved.pose.rotation);
        } else {
            // Only neighbours in the list share the work: parents in the order A, A, B, A cost
            // three inverses. The frame starts with no parent, so the first child always fills it.
            if (parent != frame.parent)
                frame = {parent, parent->WorldToLocal(), glm::inverse(parent->Rotation())};
            // The position goes through the full inverse matrix, scale included, while the
            // rotation needs just the inverse rotation. Under an unrotated parent at x = 10 with
            // scale 2, a body at x = 14 gets local x = 2.
            t.SetLocalPose(math::TransformPoint(frame.worldToLocal, moved.pose.position),
                           frame.inverseRotation * moved.pose.rotation);
        }
        // Writing the pose changes the stamp. Without recording it here, the next step would take
        // the world's own result for a move by scene code and push it back through SetPose.
        tracked.seenStamp = t.PoseStamp();
        // The cached parent may be this transform or hang somewhere below it, so its stored
        // inverse can no longer be relied on.
        if (t.ChildCount() > 0)
            frame.parent = nullptr; // what hangs below has moved with it
    }
}

void PhysicsSystem::FixedStep() {
    Profile::Scope measured(scene_.GetEngine().GetProfile(), "physics");
    // Waiting joints and wheels are made before the step so that they already take part in it.
    CreatePending();
    PushMovedTransforms();
    events_.clear();
    // The callback only stores events. Component handlers may create or destroy things, and this
    // way they run after the world has finished stepping.
    world_.Step(scene_.GetEngine().GetTime().FixedStep(),
                [this](const PhysicsEvent& e) { events_.push_back(e); });
    PullBodyPoses();
}

void PhysicsSystem::AfterFixedStep() {
    Profile::Scope measured(scene_.GetEngine().GetProfile(), "physics");
    // One record for every contact of the step, its points' storage kept: a burst of debris
    // delivers thousands in a step, and a list made for each was an allocation each.
    Collision col;
    // The list must not change while it is walked, so a handler must not run FixedStep.
    for (const PhysicsEvent& e : events_) {
        // Colliders are looked up afresh for each event, because a handler of an earlier one may
        // have destroyed them.
        Collider* self = FindCollider(e.selfUserData);
        Collider* other = FindCollider(e.otherUserData);
        if (!self || !other || self->Destroying() || !self->GetGameObject().ActiveInHierarchy())
            continue;
        GameObject& receiver = self->GetGameObject();
        Rigidbody* selfBody = self->AttachedRigidbody();
        // Set only when the rigidbody sits on another object than the collider, as with a compound
        // body; otherwise the same components would hear of one contact twice.
        GameObject* bodyObject = selfBody && &selfBody->GetGameObject() != &receiver
                                     ? &selfBody->GetGameObject()
                                     : nullptr;
        switch (e.kind) {
        case EventKind::ContactBegin:
        case EventKind::ContactEnd: {
            col.collider = other;
            col.rigidbody = other->AttachedRigidbody();
            col.gameObject = &other->GetGameObject();
            col.impulse = e.impulse;
            col.relativeVelocity = e.relativeVelocity;
            // Only the first pointCount entries belong to this contact.
            col.contacts.assign(e.points.begin(), e.points.begin() + e.pointCount);
            bool begin = e.kind == EventKind::ContactBegin;
            auto send = [&](Component& c) {
                if (begin)
                    c.OnCollisionEnter(col);
                else
                    c.OnCollisionExit(col);
            };
            receiver.SendToComponents(send);
            if (bodyObject)
                bodyObject->SendToComponents(send);
            // Counts beginnings only, and one per event, even when both the collider's object and
            // the body's object were told.
            contactsDelivered_ += begin ? 1 : 0;
            break;
        }
        case EventKind::TriggerEnter:
            receiver.SendToComponents([&](Component& c) { c.OnTriggerEnter(*other); });
            break;
        case EventKind::TriggerStay:
            receiver.SendToComponents([&](Component& c) { c.OnTriggerStay(*other); });
            break;
        case EventKind::TriggerExit:
            receiver.SendToComponents([&](Component& c) { c.OnTriggerExit(*other); });
            break;
        }
    }
    events_.clear();
}

void PhysicsSystem::Report(Json& r) const {
    int awake = world_.AwakeBodyCount();
    int total = 0;
    for (const Tracked& t : tracked_)
        if (const Rigidbody* rb = t.rigidbody.Get())
            total += world_.IsEnabled(rb->body_) && rb->IsActiveAndEnabled();
    r["rigidbodiesAwake"] = awake;
    // The current count is included so that the reported peak is never below the number awake now.
    r["peakRigidbodiesAwake"] = std::max(world_.PeakAwakeBodyCount(), awake);
    // The awake count comes from the world, which can hold bodies that no rigidbody component
    // tracks. With 5 tracked and 7 awake the difference would be -2, so it stops at 0.
    r["rigidbodiesAsleep"] = std::max(0, total - awake);
}

// ---- queries ------------------------------------------------------------------------------

RayHit PhysicsSystem::ToHit(const RaycastHit& h) const {
    RayHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    // This may be null, for a body made through the world alone or a collider since removed. The
    // point, normal and distance are still filled in, so callers must test the collider before
    // using it.
    out.collider = FindCollider(h.userData);
    if (out.collider) {
        out.rigidbody = out.collider->AttachedRigidbody();
        out.gameObject = &out.collider->GetGameObject();
    }
    return out;
}

namespace {
QueryFilter Filter(LayerMask mask, bool hitTriggers) {
    return {mask.value, hitTriggers};
}
} // namespace

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                            RayHit& hit, LayerMask mask, bool hitTriggers) const {
    RaycastHit h;
    if (!world_.Raycast(origin, direction, maxDistance, h, Filter(mask, hitTriggers)))
        return false;
    hit = ToHit(h);
    return true;
}

std::vector<RayHit> PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance, LayerMask mask,
                                              bool hitTriggers) const {
    std::vector<RayHit> out;
    for (const RaycastHit& h :
         world_.RaycastAll(origin, direction, maxDistance, Filter(mask, hitTriggers)))
        out.push_back(ToHit(h));
    return out;
}

int PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                              std::span<RayHit> out, LayerMask mask, bool hitTriggers) const {
    // The temporary list has the size of the caller's span, which limits how many hits the world
    // can return and keeps the writes below within `out`.
    std::vector<RaycastHit> raw(out.size());
    int n = world_.RaycastAll(origin, direction, maxDistance, raw, Filter(mask, hitTriggers));
    for (int i = 0; i < n; ++i)
        out[i] = ToHit(raw[i]);
    return n;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius,
                                                    LayerMask mask, bool hitTriggers) const {
    std::vector<Collider*> out;
    OverlapSphereInto(center, radius, out, mask, hitTriggers);
    return out;
}

int PhysicsSystem::OverlapSphere(const Vec3& center, float radius, std::span<Collider*> out,
                                 LayerMask mask, bool hitTriggers) const {
    std::vector<OverlapHit> raw(out.size());
    int n = world_.OverlapSphere(center, radius, raw, Filter(mask, hitTriggers));
    // Counts separately from n because hits without a live collider are left out: with 4 hits and
    // one of them gone, out[0] to out[2] are filled without a gap and 3 is returned.
    int written = 0;
    for (int i = 0; i < n; ++i)
        if (Collider* c = FindCollider(raw[i].userData))
            out[written++] = c;
    return written;
}

void PhysicsSystem::OverlapSphereInto(const Vec3& center, float radius, std::vector<Collider*>& out,
                                      LayerMask mask, bool hitTriggers) const {
    out.clear();
    // The member list keeps its storage between calls, which spares an allocation per query. All
    // calls on this system share it, so two must not run at the same time.
    world_.OverlapSphereInto(center, radius, overlapScratch_, Filter(mask, hitTriggers));
    for (const OverlapHit& h : overlapScratch_)
        if (Collider* c = FindCollider(h.userData))
            out.push_back(c);
}

std::vector<Collider*> PhysicsSystem::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                 const Quat& rotation, LayerMask mask,
                                                 bool hitTriggers) const {
    std::vector<Collider*> out;
    for (const OverlapHit& h :
         world_.OverlapBox(center, halfExtents, rotation, Filter(mask, hitTriggers)))
        if (Collider* c = FindCollider(h.userData))
            out.push_back(c);
    return out;
}

int PhysicsSystem::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                              std::span<Collider*> out, LayerMask mask, bool hitTriggers) const {
    // As in the sphere version, the span's size bounds the raw hits; dropped ones are not
    // replaced, so fewer colliders than the span holds doesn't prove that there are no more.
    std::vector<OverlapHit> raw(out.size());
    int n = world_.OverlapBox(center, halfExtents, rotation, raw, Filter(mask, hitTriggers));
    int written = 0;
    for (int i = 0; i < n; ++i)
        if (Collider* c = FindCollider(raw[i].userData))
            out[written++] = c;
    return written;
}

int PhysicsSystem::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                 float maxDistance, std::span<RayHit> out, LayerMask mask,
                                 bool hitTriggers) const {
    std::vector<RaycastHit> raw(out.size());
    int n = world_.SphereCastAll(origin, radius, direction, maxDistance, raw,
                                 Filter(mask, hitTriggers));
    for (int i = 0; i < n; ++i)
        out[i] = ToHit(raw[i]);
    return n;
}

bool PhysicsSystem::BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                            const Vec3& direction, float maxDistance, RayHit& hit, LayerMask mask,
                            bool hitTriggers) const {
    RaycastHit h;
    if (!world_.BoxCast(center, halfExtents, rotation, direction, maxDistance, h,
                        Filter(mask, hitTriggers)))
        return false;
    hit = ToHit(h);
    return true;
}

// ---- installation -----------------------------------------------------------------------

void InstallPhysics(Engine& engine, LevelData& data) {
    data.Register<Rigidbody>();
    data.Register<BoxCollider>();
    data.Register<SphereCollider>();
    data.Register<CapsuleCollider>();
    data.Register<HullCollider>();
    data.Register<FixedJoint>();
    data.Register<CharacterJoint>();
    data.Register<WheelCollider>();
    // Each scene gets its own system, and with it its own world, events and tracked bodies.
    engine.AddSystemInstaller(
        [](Scene& scene) { scene.AddSystem(std::make_unique<PhysicsSystem>(scene)); });
    data.RegisterSettings("physics", [](const Json& v, Scene& scene, LoadContext& ctx) {
        if (!v.is_object())
            ctx.Expected("physics settings {\"gravity\": [x, y, z], \"ignore\": [[a, b], ...]}", v);
        // The system is used without a null test, so the installer above must have run for the
        // scene before its settings are loaded.
        PhysicsSystem& physics = *scene.System<PhysicsSystem>();
        for (auto& [key, value] : v.items()) {
            LoadContext::Scope s(ctx, key);
            if (key == "gravity") {
                Vec3 g;
                FieldCodec<Vec3>::Load(value, g, ctx);
                physics.World().SetGravity(g);
            } else if (key == "ignore") {
                if (!value.is_array())
                    ctx.Expected("a list of layer pairs", value);
                // Starts from the present table, so names and pairs not listed here stay as they
                // are; the edited copy is handed back once, after the last pair.
                LayerTable table = physics.World().Layers();
                for (size_t i = 0; i < value.size(); ++i) {
                    LoadContext::Scope item(ctx, i);
                    if (!value[i].is_array() || value[i].size() != 2)
                        ctx.Expected("a pair of layers [a, b]", value[i]);
                    // One entry covers both directions: [3, 5] clears bit 5 in row 3 and bit 3 in
                    // row 5. A pair [a, a] stops a layer from colliding with itself.
                    table.SetCollision(ctx.ResolveLayer(value[i][0]), ctx.ResolveLayer(value[i][1]),
                                       false);
                }
                physics.SetLayers(table);
            } else {
                ctx.Fail("gravity or ignore, not \"" + key + "\"");
            }
        }
    });
}

} // namespace sm
