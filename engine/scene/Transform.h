#pragma once
// Position, rotation and scale of a game object, relative to its parent, and the ordered list
// of its children. Every object has exactly one, made with it and destroyed with it.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/OrderedSlots.h"

#include <string_view>
#include <vector>

namespace sm {

class Transform final : public Component {
public:
    static constexpr const char* kTypeName = "Transform";

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    void SetLocalPose(const Vec3& p, const Quat& r);

    Vec3 Position() const;
    Quat Rotation() const;
    /// Scale in world space, ignoring shear.
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetPose(const Vec3& p, const Quat& r);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    Vec3 LocalEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * math::Forward(); }
    Vec3 Up() const { return Rotation() * math::Up(); }
    Vec3 Right() const { return Rotation() * math::Right(); }
    void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }
    void Rotate(const Vec3& localEulerDegrees);
    void LookAt(const Vec3& worldTarget, const Vec3& up = math::Up());

    Mat4 LocalMatrix() const { return math::TRS(localPosition_, localRotation_, localScale_); }
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(const Vec3& p) const { return math::TransformPoint(LocalToWorld(), p); }
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
    Vec3 TransformVector(const Vec3& v) const { return math::TransformVector(LocalToWorld(), v); }

    // ---- hierarchy
    Transform* Parent() const { return parent_; }
    Transform& Root();
    /// Re-parents; keeps the world pose unless `keepWorldPose` is false. nullptr makes it a
    /// root of its scene. A parent inside its own subtree, or in another scene, is refused.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    size_t ChildCount() const { return children_.Size(); }
    Transform& Child(size_t i) const { return *children_.Items()[i]; }
    const std::vector<Transform*>& Children() const { return children_.Items(); }
    /// A descendant by a path of child names ("Arm/Hand"), or nullptr.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;

    /// Rises whenever the world pose of this transform may have changed (own or a parent's
    /// move). Systems that mirror poses (physics, drawing) compare it against what they saw.
    uint64_t PoseStamp() const { return poseStamp_; }

private:
    friend class GameObject;
    friend class Scene;
    void MarkMoved();
    void Detach();

    Vec3 localPosition_{0};
    Quat localRotation_ = math::Identity();
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    size_t siblingSlot_ = 0;
    OrderedSlots<Transform, &Transform::siblingSlot_> children_;
    uint64_t poseStamp_ = 1;
    // The world matrix as last worked out, valid while worldStamp_ equals poseStamp_: what is
    // drawn, swept and synced asks for it several times between two moves. MarkMoved clears
    // the stamp of everything it moves.
    mutable uint64_t worldStamp_ = 0;
    mutable Mat4 world_{1};
};

} // namespace sm
