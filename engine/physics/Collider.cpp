/*
 * Puts a component's shape into the physics world and keeps it where its object stands. Attach
 * finds the body, has the subclass's Shape describe the scaled form, and adds that to the body or
 * as a static collider; Detach takes it out again. key_ outlives a Detach, so a rebuilt collider
 * carries the same user data until OnDestroy gives the key up. local_ holds the pose last handed
 * to the world, and FollowTransform sends a new one when the transform has moved away from it.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace sm {

namespace {
/// `child`'s pose in the frame of `frame`, ignoring the frame's scale (bodies have none).
Pose Relative(const Transform& frame, const Transform& child) {
    // With the frame at (1,0,0) turned 90 degrees about y and the child at (1,0,-2), the offset
    // (0,0,-2) becomes (2,0,0).
    Quat inv = glm::inverse(frame.Rotation());
    return {inv * (child.Position() - frame.Position()), glm::normalize(inv * child.Rotation())};
}
// The tolerances absorb rounding in Relative. Without them a child merely carried along by its
// body could rebuild that body's shape again and again.
bool Same(const Pose& a, const Pose& b) {
    return glm::distance(a.position, b.position) < 1e-6f &&
           math::Angle(a.rotation, b.rotation) < 1e-4f;
}
} // namespace

PhysicsSystem* Collider::System() const {
    return PhysicsSystem::Of(GetScene());
}

void Collider::Attach() {
    PhysicsSystem* s = System();
    if (!s)
        return;
    Rigidbody* rb = GetGameObject().GetComponentInParent<Rigidbody>();
    if (rb && !rb->Enabled())
        rb = nullptr; // a switched-off body leaves its colliders static
    if (rb && !rb->Ready())
        return; // the body takes this collider when it comes into the world
    PhysicsWorld& w = s->World();
    // Already in the world under the right body (or static, with both null). The validity test
    // catches an id whose collider the world has since dropped.
    if (id_ && w.IsValid(id_) && body_.Get() == rb)
        return;
    Detach();
    if (!key_)
        key_ = s->Register(*this);
    ColliderDesc d = Shape(glm::abs(GetTransform().LossyScale()));
    d.layer = GetGameObject().Layer();
    d.trigger = isTrigger;
    d.friction = friction;
    d.bounciness = bounciness;
    d.userData = key_;
    if (rb) {
        local_ = Relative(rb->GetTransform(), GetTransform());
        d.local = local_;
        id_ = w.AddCollider(rb->Body(), d);
        body_ = rb;
    } else {
        local_ = {GetTransform().Position(), GetTransform().Rotation()};
        id_ = w.CreateStatic(d, local_);
        body_ = nullptr;
    }
    seenStamp_ = GetTransform().PoseStamp();
    // On the body's own object the relative pose cannot change, so there is nothing to follow.
    follows_ = !rb || &rb->GetGameObject() != &GetGameObject();
    if (follows_)
        s->Follow(*this);
}

void Collider::Detach() {
    if (PhysicsSystem* s = System(); s && id_)
        s->World().DestroyCollider(id_);
    id_ = {};
    body_ = nullptr;
    follows_ = false;
}

void Collider::OnDestroy() {
    Detach();
    if (PhysicsSystem* s = System(); s && key_)
        s->Unregister(key_);
    key_ = 0;
}

void Collider::FollowTransform(PhysicsWorld& world) {
    seenStamp_ = GetTransform().PoseStamp();
    if (!id_)
        return;
    Rigidbody* rb = body_.Get();
    Pose now = rb ? Relative(rb->GetTransform(), GetTransform())
                  : Pose{GetTransform().Position(), GetTransform().Rotation()};
    // Compared with the last pose sent, not the last one seen, so slow movement adds up until it
    // passes the tolerance.
    if (Same(now, local_))
        return;
    local_ = now;
    world.SetColliderPose(id_, now);
}

// Without a collider in the world this is a box of no size at the object's position.
Bounds Collider::WorldBounds() const {
    PhysicsSystem* s = System();
    return s && id_ ? s->World().GetBounds(id_) : Bounds{GetTransform().Position(), Vec3(0)};
}

// The field is set even while detached; the next Attach reads it.
void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    if (PhysicsSystem* s = System(); s && id_)
        s->World().SetTrigger(id_, trigger);
}

void Collider::Rebuild() {
    Detach();
    if (IsActiveAndEnabled())
        Attach();
}

void BoxCollider::Describe(Fields<BoxCollider>& f) {
    Collider::Describe(f);
    f.Field("center", &BoxCollider::center);
    f.Field("size", &BoxCollider::size);
}

Bounds BoxCollider::BoxBounds() const {
    return Bounds{center, glm::abs(size) * 0.5f}.Transformed(GetTransform().LocalToWorld());
}

ColliderDesc BoxCollider::Shape(const Vec3& scale) const {
    return ColliderDesc::Box(center * scale, glm::abs(size) * scale);
}

void SphereCollider::Describe(Fields<SphereCollider>& f) {
    Collider::Describe(f);
    f.Field("center", &SphereCollider::center);
    f.Field("radius", &SphereCollider::radius);
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1,2,3) gives 1.5.
ColliderDesc SphereCollider::Shape(const Vec3& scale) const {
    return ColliderDesc::Sphere(center * scale,
                                std::abs(radius) * std::max({scale.x, scale.y, scale.z}));
}

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
    Collider::Describe(f);
    f.Field("center", &CapsuleCollider::center);
    f.Field("radius", &CapsuleCollider::radius);
    f.Field("height", &CapsuleCollider::height);
    f.Field("direction", &CapsuleCollider::direction);
}

ColliderDesc CapsuleCollider::Shape(const Vec3& scale) const {
    // An axis outside 0-2 would index past the end of `scale` below.
    int axis = math::Clamp(direction, 0, 2);
    // The radius takes the larger scale of the two axes across the capsule. Along y with scale
    // (1,2,3), radius 0.5 becomes 1.5 and height 2 becomes 4.
    float across = axis == 0
                       ? std::max(scale.y, scale.z)
                       : (axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
    return ColliderDesc::Capsule(center * scale, std::abs(radius) * across,
                                 std::abs(height) * scale[axis], axis);
}

void HullCollider::Describe(Fields<HullCollider>& f) {
    Collider::Describe(f);
    f.Field("points", &HullCollider::points);
}

ColliderDesc HullCollider::Shape(const Vec3& scale) const {
    std::vector<Vec3> scaled;
    scaled.reserve(points.size());
    for (const Vec3& p : points)
        scaled.push_back(p * scale);
    return ColliderDesc::Hull(std::move(scaled));
}

} // namespace sm
