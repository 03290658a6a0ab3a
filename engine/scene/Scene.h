#pragma once
// A scene: owns its objects, its templates, its scheduled calls and routines, and one instance
// of every scene system (physics world, drawing, ...). Reloading a scene makes a new Scene.

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sm {

class Engine;
class Scene;

/// A per-scene service driven by the engine's loop at fixed points (Engine.h).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// After the scene's objects have gone through their creation step.
    virtual void OnSceneStarted() {}
    /// After the fixed-update pass of each fixed step (physics steps here).
    virtual void FixedStep() {}
    /// After FixedStep: deliver what the step produced (contacts, triggers).
    virtual void AfterFixedStep() {}
    /// At the end of the frame, after the late-update pass (visibility, drawing, audio).
    virtual void EndFrame() {}
    /// Adds the system's figures to the run report.
    virtual void Report(Json&) const {}
};

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Engine& GetEngine() const { return engine_; }

    // ---- objects
    /// A new empty object (active), a root unless a parent is given.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Clones `original` (an object of this scene or a template) with all its children and
    /// components. References inside the cloned subtree are remapped to the clone; the others
    /// are kept. The clone's creation steps run before this returns when it is active.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Destroys at the end of the current step; until then the object can still be met.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    const std::vector<GameObject*>& Roots() const { return roots_.Items(); }
    /// An object by path of names from a root ("Canvas/Strip/Bomb"); active or not.
    GameObject* Find(std::string_view path) const;
    /// Every component of class T on objects of the scene (not templates).
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* root : Roots())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive))
                out.push_back(t);
        return out;
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : Roots())
            if (T* t = root->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size(); }
    /// Live objects outside the templates.
    size_t LiveObjectCount() const;

    // ---- templates: object trees that never run and are only cloned
    GameObject& CreateTemplate(std::string name);
    GameObject* Template(std::string_view name) const;
    const std::map<std::string, GameObject*, std::less<>>& Templates() const { return templates_; }

    /// The fixed step this scene asks for (0: the engine's default).
    float FixedStep() const { return fixedStep_; }
    void SetFixedStep(float step) { fixedStep_ = step; }

    // ---- layer names (level data); layer 0 is "Default"
    const std::string& LayerName(int layer) const;
    /// The layer of a name, or -1.
    int LayerFromName(std::string_view name) const;
    void SetLayerName(int layer, std::string name);

    // ---- systems
    template <class T> T* System() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T> T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_[typeid(T)] = system.get();
        systemOrder_.push_back(std::move(system));
        return ref;
    }
    const std::vector<std::unique_ptr<SceneSystem>>& Systems() const { return systemOrder_; }

    // ---- the loop's passes (called by Engine in the documented order)
    /// While loading, creation steps are held back until Begin().
    void Begin();
    bool Begun() const { return begun_; }
    void RunStarts();
    void RunFixedUpdate() { RunPass(kHookFixedUpdate); }
    void RunUpdate() { RunPass(kHookUpdate); }
    void RunLateUpdate() { RunPass(kHookLateUpdate); }
    void RunScheduledCalls();
    void RunRoutines(Routine::Wait kind);
    /// Ends the step: destroys what was marked, in order, and forgets it.
    void FlushDestroyed();
    /// Destroys every object (with their disable and destroy calls), as an unload does.
    void Unload();

    // ---- used by Component and GameObject
    void Schedule(Component& target, std::string_view method, float delay, float rate);
    void Cancel(const Component& target, std::string_view method); // "" = all
    bool IsScheduled(const Component& target, std::string_view method) const;
    void AddRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    uint64_t NextPoseStamp() { return ++poseClock_; }

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;

    struct Invocation {
        Ref<Component> target;
        const MethodInfo* method;
        std::string name;
        double due;
        float rate; // < 0: once
        uint64_t seq;
    };
    struct RunningRoutine {
        Ref<Component> owner;
        Routine routine;
    };

    GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
    GameObject& CloneTree(const GameObject& src, Transform* parent, CloneMap& map,
                          std::vector<std::pair<const Component*, Component*>>& comps);
    void Register(Component& c);
    /// Creation and enable calls for a subtree that just became active in the hierarchy.
    void Activate(GameObject& root);
    void Deactivate(GameObject& root);
    void PropagateActive(GameObject& o, bool parentActive);
    void CreateComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void QueueStart(Component& c);
    void RunPass(Hook hook);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void MarkDestroying(GameObject& o);
    void RemoveRoot(GameObject& o);

    Engine& engine_;
    std::string name_;
    bool begun_ = false;
    float fixedStep_ = 0;
    uint64_t nextSerial_ = 1;
    uint64_t poseClock_ = 1;
    uint64_t nextInvokeSeq_ = 1;

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    OrderedSlots<GameObject, &GameObject::rootSlot_> roots_;
    std::map<std::string, GameObject*, std::less<>> templates_;

    // Per-frame hook lists in creation order; destroyed entries test false and are swept out
    // when the step ends.
    std::vector<Ref<Component>> hookLists_[3];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    bool sweepHooks_ = false;

    std::vector<Invocation> invocations_;
    std::vector<RunningRoutine> routines_;

    std::string layerNames_[32] = {"Default"};
    std::unordered_map<std::type_index, SceneSystem*> systems_;
    std::vector<std::unique_ptr<SceneSystem>> systemOrder_;
};

} // namespace sm
