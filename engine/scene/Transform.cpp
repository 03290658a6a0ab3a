/*
 * Stores an object's local position, rotation and scale and works out world values by walking up
 * its chain of parents. A local setter stores its value and calls MarkMoved, which gives the whole
 * subtree a new stamp; LocalToWorld rebuilds its kept matrix when the two stamps differ. World
 * setters convert into the parent's space and go through the local ones. Re-parenting moves the
 * object between a parent's child list and the scene's root list, then passes the active state
 * down.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace sm {

void Transform::MarkMoved() {
    // The scene's counter starts at 1 and is raised before it is returned, so a stamp is at least
    // 2 and a worldStamp_ of 0 never matches one.
    uint64_t stamp = GetScene().NextPoseStamp();
    // Most moves are of leaves (every loose piece, each physics step): no walk for them.
    if (Children().empty()) {
        poseStamp_ = stamp;
        worldStamp_ = 0;
        return;
    }
    // Iterative so that deep hierarchies cannot overflow the stack.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->poseStamp_ = stamp;
        t->worldStamp_ = 0;
        const auto& children = t->Children();
        stack.insert(stack.end(), children.begin(), children.end());
    }
}

void Transform::SetLocalPosition(const Vec3& p) {
    // A NaN or infinite value is dropped without a new stamp: the old position stays, and nothing
    // below this transform inherits the bad number.
    if (!math::IsFinite(p))
        return;
    localPosition_ = p;
    MarkMoved();
}

void Transform::SetLocalRotation(const Quat& r) {
    if (!math::IsFinite(r))
        return;
    // Kept at unit length, or repeated products such as those of Rotate would slowly drift and
    // distort the matrix.
    localRotation_ = glm::normalize(r);
    MarkMoved();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!math::IsFinite(s))
        return;
    localScale_ = s;
    MarkMoved();
}

void Transform::SetLocalPose(const Vec3& p, const Quat& r) {
    // Both or neither: a bad rotation also rejects a good position.
    if (!math::IsFinite(p) || !math::IsFinite(r))
        return;
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
    MarkMoved();
}

Mat4 Transform::LocalToWorld() const {
    if (worldStamp_ == poseStamp_)
        return world_;
    // Multiplied from this transform up, as always: a parent's kept matrix times ours would
    // round differently, and replays must not change.
    Mat4 m = LocalMatrix();
    for (const Transform* t = parent_; t; t = t->parent_)
        m = t->LocalMatrix() * m;
    world_ = m;
    worldStamp_ = poseStamp_;
    return m;
}

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const {
    Quat r = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_)
        r = t->localRotation_ * r;
    return r;
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s *= t->localScale_;
    return s;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return math::TransformPoint(WorldToLocal(), p);
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& r) {
    // World rotation is parent times local, so the parent's inverse goes on the left. With the
    // parent turned 90 degrees about Y and 120 asked for, the local turn is 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}

void Transform::SetPose(const Vec3& p, const Quat& r) {
    if (!parent_) {
        SetLocalPose(p, r);
        return;
    }
    SetLocalPose(parent_->InverseTransformPoint(p), glm::inverse(parent_->Rotation()) * r);
}

void Transform::Rotate(const Vec3& localEulerDegrees) {
    SetLocalRotation(localRotation_ * math::Euler(localEulerDegrees));
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - Position();
    // A target almost at our own position gives no direction, so the rotation is kept.
    if (glm::length(d) > 1e-6f)
        SetRotation(math::LookRotation(d, up));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

void Transform::Detach() {
    // Leaves the transform in neither a child list nor the root list; SetParent must add it to one
    // straight after.
    if (parent_) {
        parent_->children_.Remove(this);
        parent_ = nullptr;
    } else {
        GetScene().RemoveRoot(GetGameObject());
    }
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_)
        return true;
    // IsChildOf counts the transform itself, so self-parenting is refused too. A cycle would make
    // the walks up parent_ endless.
    if (parent && (parent->IsChildOf(*this) || &parent->GetScene() != &GetScene() ||
                   parent->GetGameObject().IsTemplate() != GetGameObject().IsTemplate()))
        return false;
    // Read before Detach, while the old parent chain still applies.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    Detach();
    parent_ = parent;
    if (parent)
        parent->children_.PushBack(this);
    else
        GetScene().roots_.PushBack(&GetGameObject());
    if (keepWorldPose) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
            Vec3 ps = parent->LossyScale();
            // World scale 6 under a parent scaled 2 gives 3; an axis the parent flattens to 0 gets
            // 0 instead of a division by zero.
            localScale_ =
                Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // The fields above were written without the setters. The stamp is also needed when the local
    // pose is kept, since the new parent changes the world pose.
    MarkMoved();
    GameObject& self = GetGameObject();
    self.GetScene().PropagateActive(self,
                                    parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    return true;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        // Takes one name per round. The first child of that name is followed with no turning back,
        // so a second "Arm" is not searched when the first has no "Hand".
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->Children())
            if (c->GetGameObject().Name() == name) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
    if (!parent_)
        return static_cast<int>(GetScene().roots_.IndexOf(&GetGameObject()));
    return static_cast<int>(parent_->children_.IndexOf(this));
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    // Removed first, so the index counts among the remaining siblings.
    parent_->children_.Remove(this);
    parent_->children_.Insert(static_cast<size_t>(std::max(index, 0)), this);
}

} // namespace sm
