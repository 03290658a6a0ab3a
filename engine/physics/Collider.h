#pragma once
// Colliders: the shapes of bodies, static geometry without a body, and trigger volumes.
// A collider joins the nearest body on its object or above it; with none, it is static and
// follows its object when code moves it. Sizes follow the object's scale when it is enabled.

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace sm {

class Collider : public Component {
public:
    static constexpr const char* kTypeName = "Collider";

    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0;

    template <class T> static void Describe(Fields<T>& f) {
        f.Field("isTrigger", &Collider::isTrigger);
        f.Field("friction", &Collider::friction);
        f.Field("bounciness", &Collider::bounciness);
    }

    void OnEnable() override { Attach(); }
    void OnDisable() override { Detach(); }
    void OnDestroy() override;

    /// The body this collider is part of, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const { return body_.Get(); }
    Bounds WorldBounds() const;
    void SetTrigger(bool trigger);
    ColliderId Id() const { return id_; }

    /// Builds the shape again (after a size change, say).
    void Rebuild();

protected:
    /// The shape in the object's own frame, scaled by `scale`.
    virtual ColliderDesc Shape(const Vec3& scale) const = 0;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    void Attach();
    void Detach();
    void FollowTransform(PhysicsWorld& world);
    PhysicsSystem* System() const;

    ColliderId id_;
    Ref<Rigidbody> body_;
    uint64_t key_ = 0;
    uint64_t seenStamp_ = 0;
    bool follows_ = false; // static, or on a child of its body's object
    bool listed_ = false;  // among the system's followers
    Pose local_;           ///< where the world has it: relative to the body, or in the world
};

class BoxCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec3 center{0};
    Vec3 size{1};
    static void Describe(Fields<BoxCollider>& f);
    /// The world-aligned box around this box where its object stands, whether or not it is in
    /// the physics world: a switched-off box marks out a volume for code without taking part
    /// in contacts, triggers or queries.
    Bounds BoxBounds() const;

protected:
    ColliderDesc Shape(const Vec3& scale) const override;
};

class SphereCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    Vec3 center{0};
    float radius = 0.5f;
    static void Describe(Fields<SphereCollider>& f);

protected:
    ColliderDesc Shape(const Vec3& scale) const override;
};

class CapsuleCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2;
    int direction = 1; ///< 0 x, 1 y, 2 z
    static void Describe(Fields<CapsuleCollider>& f);

protected:
    ColliderDesc Shape(const Vec3& scale) const override;
};

/// A convex hull around points in the object's frame (fragments, odd props).
class HullCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "HullCollider";
    std::vector<Vec3> points;
    static void Describe(Fields<HullCollider>& f);

protected:
    ColliderDesc Shape(const Vec3& scale) const override;
};

} // namespace sm
