#pragma once
// Component: a piece of behaviour on a game object.
//
// The engine calls a component's hooks in the order written down in Engine.h. Components are
// made by the engine (from level data, by AddComponent or by cloning), never by `new` in
// game code. Every component class has a `static constexpr const char* kTypeName` (its
// level-data name) and, when level data sets its fields, a static `Describe(Fields<T>&)`.

#include "engine/scene/ComponentType.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

#include <string_view>

namespace sm {

class Engine;
class GameObject;
class Scene;
class Time;
class Random;
class Transform;
struct Collision; // physics: a contact that began
class Collider;   // physics: the other side of a trigger

class Component : public Object {
public:
    static constexpr const char* kTypeName = "Component";
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const;
    const Time& GetTime() const;
    Random& GetRandom() const;
    const ComponentType& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    /// Disabled components get no per-frame or per-step calls.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }
    bool Created() const { return created_; }
    /// Destroy() was called on it or its object; it goes at the end of the step.
    bool Destroying() const;

    // ---- hooks (public so that the type description can see which ones a class overrides)
    /// Creation step: once, when the object is first active in the hierarchy.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    /// Once, before the first frame or fixed step in which the component is active and enabled.
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    /// When the component or its object is destroyed (only if it had been created).
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnParticleCollision(GameObject&) {}

    // ---- calls by name on this component (scheduled on the scene's timer)
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    /// Cancels every call scheduled on this component.
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;
    /// Calls a described method now. False when the class has no method of that name.
    bool CallMethod(std::string_view method, const MethodArg& arg = {});

    // ---- step-wise routines, stopped when the object is deactivated or destroyed
    void StartRoutine(Routine routine);
    void StopAllRoutines();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroying_ = false;
    bool startQueued_ = false;
};

} // namespace sm
