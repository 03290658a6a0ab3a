/*
 * Owns a scene's game objects and drives their life: creation, cloning, activation, start and
 * update calls, delayed calls, routines and destruction. Activation flows down from a parent
 * through PropagateActive, which creates and enables components and queues their starts; RunStarts
 * then admits them to the update passes. No object becomes active before Begin. Destroy only marks
 * and queues, and FlushDestroyed frees, so a destroyed object stays in memory until the flush.
 * Callbacks may change the scene while it is being walked, so the work lists hold Ref handles and
 * the loops go by index or over a snapshot.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

#include <algorithm>

namespace sm {

namespace {
// Turns a hook's flag bit into its index in hookLists_; the default branch serves kHookLateUpdate.
int HookIndex(Hook hook) {
    switch (hook) {
    case kHookUpdate:
        return 0;
    case kHookFixedUpdate:
        return 1;
    default:
        return 2;
    }
}
constexpr Hook kHooks[] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};

// Appends the root and then its descendants, each parent ahead of its children. Callers run
// callbacks only after the list is complete, because the walk iterates the live child lists.
void PreOrder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.GetTransform().Children())
        PreOrder(c->GetGameObject(), out);
}
} // namespace

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Silent teardown: Unload() is where disable and destroy calls happen.
    routines_.clear();
    invocations_.clear();
    // Objects go last, so locals in a suspended routine's frame are destroyed while the components
    // they may refer to still exist.
    objects_.clear();
}

// ---- objects ----------------------------------------------------------------------------------

GameObject& Scene::NewObject(std::string name, Transform* parent, bool isTemplate) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& o = *owned;
    o.serial_ = nextSerial_++;
    // A child takes its template status from its parent; isTemplate counts only for an object
    // without one.
    o.template_ = parent ? parent->GetGameObject().template_ : isTemplate;
    objects_.emplace(&o, std::move(owned));
    if (parent) {
        o.transform_->parent_ = parent;
        parent->children_.PushBack(o.transform_);
    } else if (!o.template_) {
        // Templates stay out of roots_, which keeps them out of Begin, Find and Unload.
        roots_.PushBack(&o);
    }
    return o;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    GameObject& o = NewObject(std::move(name), parent, false);
    GameObject* p = o.Parent();
    // The object holds only its transform here, so components added afterwards are set up by
    // AddComponent instead.
    PropagateActive(o, p ? p->activeInHierarchy_ : true);
    return o;
}

GameObject& Scene::CreateTemplate(std::string name) {
    GameObject& o = NewObject(name, nullptr, true);
    // Reusing a name points the entry at the newer object; the earlier one stays in objects_ but
    // is no longer found by name.
    templates_[std::move(name)] = &o;
    return o;
}

GameObject* Scene::Template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second;
}

// Leaves out templates but still counts objects that are marked for destruction and not yet
// flushed.
size_t Scene::LiveObjectCount() const {
    size_t n = 0;
    for (auto& [o, owned] : objects_)
        n += o->template_ ? 0 : 1;
    return n;
}

// Matches the part before the first slash against the roots and hands the rest to Transform::Find:
// "Car/Wheel" looks for a root "Car", then "Wheel" beneath it. If several roots share the name,
// the search goes on to the next when one lacks the rest of the path.
GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : Roots()) {
        if (root->Name() != first)
            continue;
        if (slash == std::string_view::npos)
            return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1)))
            return &t->GetGameObject();
    }
    return nullptr;
}

const std::string& Scene::LayerName(int layer) const {
    // Static, so that an out-of-range layer can still return a valid reference.
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : none;
}

int Scene::LayerFromName(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name)
            return i;
    return -1;
}

void Scene::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32)
        layerNames_[layer] = std::move(name);
}

void Scene::RemoveRoot(GameObject& o) {
    roots_.Remove(&o);
}

// ---- cloning ----------------------------------------------------------------------------------

GameObject& Scene::CloneTree(const GameObject& src, Transform* parent, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
    GameObject& o = NewObject(src.name_, parent, false);
    o.template_ = false;
    o.tag_ = src.tag_;
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.transform_->localPosition_ = src.transform_->localPosition_;
    o.transform_->localRotation_ = src.transform_->localRotation_;
    o.transform_->localScale_ = src.transform_->localScale_;
    map.Add(&src, &o);
    map.Add(src.transform_, o.transform_);
    // Starts at 1 because slot 0 holds the transform that the GameObject constructor already made.
    for (size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        // A type without a create function, such as an abstract class, cannot be copied and is
        // left out.
        if (sc.destroying_ || !sc.type_->create)
            continue;
        std::unique_ptr<Component> c = sc.type_->create();
        c->owner_ = &o;
        c->type_ = sc.type_;
        c->enabled_ = sc.enabled_;
        map.Add(&sc, c.get());
        comps.emplace_back(&sc, c.get());
        o.components_.push_back(std::move(c));
    }
    for (Transform* child : src.transform_->Children())
        if (!child->GetGameObject().destroying_)
            CloneTree(child->GetGameObject(), o.transform_, map, comps);
    return o;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    const Transform& t = original.GetTransform();
    return Instantiate(original, t.Position(), t.Rotation(), parent);
}

GameObject& Scene::Instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
    Vec3 worldScale = original.GetTransform().LossyScale();
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> comps;
    GameObject& root = CloneTree(original, parent, map, comps);
    // Fields copy once the whole subtree exists, so that references into it can be remapped.
    for (auto& [src, dst] : comps)
        for (const FieldInfo& f : src->type_->fields)
            f.copy(*src, *dst, map);
    Transform& rt = root.GetTransform();
    if (parent) {
        // Divides by the parent's scale to keep the original's world size: world scale 2 under a
        // parent of scale 4 gives local scale 0.5. A zero parent axis gives 0 instead of a
        // division by zero.
        Vec3 ps = parent->LossyScale();
        rt.localScale_ =
            Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                 ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
        rt.localScale_ = worldScale;
    }
    rt.SetPose(position, rotation);
    GameObject* p = root.Parent();
    // Activation comes last, so OnCreate and OnEnable see the copied fields and the final pose.
    PropagateActive(root, p ? p->activeInHierarchy_ : true);
    return root;
}

// ---- activation -------------------------------------------------------------------------------

void Scene::Begin() {
    if (begun_)
        return;
    // Set before the walk because PropagateActive returns at once while it is false. Objects that
    // callbacks create from here on activate themselves through CreateObject.
    begun_ = true;
    std::vector<Ref<GameObject>> roots(Roots().begin(), Roots().end());
    for (auto& root : roots)
        if (root)
            PropagateActive(*root, true);
    // Systems hear of the start once the roots are active; the OnStart calls queued by that
    // activation are still pending.
    for (auto& s : systemOrder_)
        s->OnSceneStarted();
}

// Recomputes whether an object is active and, only if that changed, updates its components and
// then its children. An object with an inactive parent stays inactive whatever its own flag says,
// so switching that flag there triggers no callbacks.
void Scene::PropagateActive(GameObject& o, bool parentActive) {
    if (!begun_ || o.template_)
        return;
    bool active = parentActive && o.activeSelf_ && !o.destroying_;
    if (active == o.activeInHierarchy_)
        return;
    // Stored before any callback, so a nested call for the same object sees the new state. If a
    // callback flips it back, the loop below stops, since the nested call has already dealt with
    // the components.
    o.activeInHierarchy_ = active;
    Ref<GameObject> self(&o);
    // Callbacks may add, remove, activate or destroy anything: walk by index and re-check.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_ == active; ++i) {
        Component& c = *o.components_[i];
        if (c.destroying_)
            continue;
        if (active) {
            if (!c.created_)
                CreateComponent(c);
            // OnCreate may have deactivated the object or disabled or destroyed the component, so
            // the conditions are tested again.
            if (self && o.activeInHierarchy_ && c.enabled_ && !c.destroying_)
                EnableComponent(c);
        } else {
            StopRoutines(c);
            if (c.created_ && c.enabled_)
                DisableComponent(c);
        }
        if (!self)
            return;
    }
    std::vector<Ref<GameObject>> children;
    for (Transform* t : o.transform_->Children())
        children.emplace_back(&t->GetGameObject());
    // A callback may have destroyed a child or moved it elsewhere, in which case it no longer
    // takes its state from this object. The current flag is passed, not the one computed on entry.
    for (auto& child : children)
        if (GameObject* c = child.Get(); c && c->Parent() == &o)
            PropagateActive(*c, o.activeInHierarchy_);
}

void Scene::CreateComponent(Component& c) {
    // Set before OnCreate so that a nested activation does not create the component a second time.
    c.created_ = true;
    Register(c);
    c.OnCreate();
}

// Adds the component to the list of each hook its type overrides, so passes never visit components
// that lack the hook. Lists keep creation order, which is therefore the call order.
void Scene::Register(Component& c) {
    for (Hook h : kHooks)
        if (c.type_->hooks & h)
            hookLists_[HookIndex(h)].emplace_back(&c);
}

void Scene::EnableComponent(Component& c) {
    c.OnEnable();
    QueueStart(c);
}

void Scene::DisableComponent(Component& c) {
    c.OnDisable();
}

void Scene::QueueStart(Component& c) {
    // Disabling and re-enabling before the first start leaves a single queue entry, and a started
    // component is never queued again.
    if (c.started_ || c.startQueued_)
        return;
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
}

// ---- passes -----------------------------------------------------------------------------------

void Scene::RunStarts() {
    // Starts can make objects whose starts are also due before this frame's updates.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        // Swapping leaves pendingStart_ free to collect new starts while this batch runs; the
        // outer loop picks them up.
        batch.swap(pendingStart_);
        for (Ref<Component>& r : batch) {
            Component* c = r.Get();
            if (!c)
                continue;
            // Cleared before the checks, or a component skipped here could not be queued again
            // later.
            c->startQueued_ = false;
            if (c->started_ || c->Destroying() || !c->IsActiveAndEnabled())
                continue; // an inactive one is queued again when it is enabled
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Scene::RunPass(Hook hook) {
    auto& list = hookLists_[HookIndex(hook)];
    // The list as it stands now: components made during the pass begin on the next tick.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index each time because a callback may add components and reallocate the
        // list. Entries of destroyed components give null until FlushDestroyed sweeps them out.
        Component* c = list[i].Get();
        if (!c || !c->started_ || c->Destroying() || !c->IsActiveAndEnabled())
            continue;
        switch (hook) {
        case kHookUpdate:
            c->OnUpdate();
            break;
        case kHookFixedUpdate:
            c->OnFixedUpdate();
            break;
        case kHookLateUpdate:
            c->OnLateUpdate();
            break;
        }
    }
}

// ---- scheduled calls --------------------------------------------------------------------------

void Scene::Schedule(Component& target, std::string_view method, float delay, float rate) {
    const MethodInfo* m = target.type_->FindMethod(method);
    if (!m) {
        log::Warning(target.type_->name + " has no method \"" + std::string(method) +
                     "\" to call by name");
        return;
    }
    double due = engine_.GetTime().GameTime() + std::max(0.0f, delay);
    invocations_.push_back(
        Invocation{Ref<Component>(&target), m, std::string(method), due, rate, nextInvokeSeq_++});
}

// An empty method name cancels every call scheduled on the target.
void Scene::Cancel(const Component& target, std::string_view method) {
    std::erase_if(invocations_, [&](const Invocation& inv) {
        return inv.target.Get() == &target && (method.empty() || inv.name == method);
    });
}

// A single call is removed before it runs, so a method asking about itself gets false unless it is
// scheduled again; a repeating call gets true.
bool Scene::IsScheduled(const Component& target, std::string_view method) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return inv.target.Get() == &target && (method.empty() || inv.name == method);
    });
}

void Scene::RunScheduledCalls() {
    const double now = engine_.GetTime().GameTime();
    const uint64_t scheduledBefore = nextInvokeSeq_; // calls scheduled by these wait a pass
    std::vector<std::pair<double, uint64_t>> due;
    for (const Invocation& inv : invocations_)
        if (inv.due <= now + 1e-9 && inv.seq < scheduledBefore)
            due.emplace_back(inv.due, inv.seq);
    // Orders by due time, then by order of scheduling when the times are equal.
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        // Looked up by sequence number because earlier calls may have added or erased entries,
        // which invalidates iterators and indexes.
        auto it = std::find_if(invocations_.begin(), invocations_.end(),
                               [s = seq](const Invocation& inv) { return inv.seq == s; });
        if (it == invocations_.end())
            continue; // cancelled by an earlier call
        Component* c = it->target.Get();
        if (!c || c->Destroying()) {
            invocations_.erase(it);
            continue;
        }
        const MethodInfo* m = it->method;
        if (it->rate >= 0)
            it->due += std::max(it->rate, 1e-4f);
        else
            invocations_.erase(it);
        // The entry is updated or erased before the call, so the method may cancel or reschedule
        // itself.
        m->call(*c, {});
    }
}

// ---- routines ---------------------------------------------------------------------------------

void Scene::AddRoutine(Component& owner, Routine routine) {
    if (!owner.GetGameObject().ActiveInHierarchy() || owner.Destroying())
        return; // a routine cannot run on an inactive object
    // Runs the routine to its first wait before it is stored; one that finishes without waiting is
    // never listed.
    routine.Resume();
    if (routine.Done())
        return;
    auto& p = routine.Promise();
    p.due = engine_.GetTime().GameTime() + p.seconds;
    routines_.push_back(RunningRoutine{Ref<Component>(&owner), std::move(routine)});
}

void Scene::StopRoutines(const Component& owner) {
    // Only marked here: the routine asking may be the one running.
    for (RunningRoutine& r : routines_)
        if (r.owner.Get() == &owner)
            r.owner.Reset();
}

void Scene::RunRoutines(Routine::Wait kind) {
    const double now = engine_.GetTime().GameTime();
    // Routines started during this pass land beyond n and wait for a later one.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* owner = routines_[i].owner.Get();
        // Only the object's activity counts here, so a routine keeps running while its component
        // is merely disabled.
        if (!owner || owner->Destroying() || !owner->GetGameObject().ActiveInHierarchy()) {
            routines_[i].owner.Reset();
            continue;
        }
        auto& p = routines_[i].routine.Promise();
        // A fixed-step pass resumes only fixed-step waits; any other kind serves both frame waits
        // and timed waits that have come due. The small tolerance absorbs rounding in the summed
        // times.
        bool ready = kind == Routine::Wait::FixedStep
                         ? p.wait == Routine::Wait::FixedStep
                         : p.wait == Routine::Wait::Frame ||
                               (p.wait == Routine::Wait::Seconds && now + 1e-9 >= p.due);
        if (!ready)
            continue;
        routines_[i].routine.Resume();
        // Indexed afresh because the resumed routine may have started others and reallocated
        // routines_.
        if (routines_[i].routine.Done()) {
            routines_[i].owner.Reset();
        } else {
            auto& q = routines_[i].routine.Promise();
            // Counts from the time of resuming, not from the old due time: a wait of 0.5 begun at
            // 5.02 ends at 5.52.
            q.due = now + q.seconds;
        }
    }
    // Stopped and finished routines are removed only now, when none of them is executing.
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.owner; });
}

// ---- destruction ------------------------------------------------------------------------------

void Scene::MarkDestroying(GameObject& o) {
    std::vector<GameObject*> all;
    PreOrder(o, all);
    for (GameObject* g : all)
        g->destroying_ = true;
}

void Scene::Destroy(GameObject& object) {
    if (object.destroying_)
        return;
    MarkDestroying(object);
    destroyQueue_.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (&component == component.owner_->transform_ || component.destroying_)
        return; // a transform lives and dies with its object
    component.destroying_ = true;
    componentDestroyQueue_.emplace_back(&component);
}

// Works in three stages: disable the active objects of the subtree, run OnDestroy, then free.
// Every OnDisable thus comes before the first OnDestroy.
void Scene::DestroyNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    PreOrder(object, subtree);
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    for (auto& r : refs) {
        GameObject* g = r.Get();
        if (!g || !g->activeInHierarchy_)
            continue;
        g->activeInHierarchy_ = false;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            StopRoutines(c);
            if (c.created_ && c.enabled_)
                c.OnDisable();
        }
    }
    for (auto& r : refs)
        if (GameObject* g = r.Get())
            for (size_t i = 0; i < g->components_.size(); ++i)
                if (Component& c = *g->components_[i]; c.created_) {
                    // Cleared first so that OnDestroy runs once; components that were never
                    // created get no call.
                    c.created_ = false;
                    c.OnDestroy();
                }
    if (!Ref<GameObject>(&object))
        return;
    object.transform_->Detach();
    if (object.template_)
        std::erase_if(templates_, [&](auto& kv) { return kv.second == &object; });
    // Re-collect: destroy calls may have added children, which go with their parent.
    subtree.clear();
    PreOrder(object, subtree);
    for (GameObject* g : subtree)
        objects_.erase(g);
    sweepHooks_ = true;
}

void Scene::DestroyComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    Ref<Component> self(&c);
    StopRoutines(c);
    // On an inactive object the component was already disabled when the object was deactivated, so
    // OnDisable is not repeated.
    if (c.created_ && c.enabled_ && o.activeInHierarchy_)
        c.OnDisable();
    if (self && c.created_) {
        c.created_ = false;
        c.OnDestroy();
    }
    if (!self)
        return;
    auto& list = o.components_;
    list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }));
    sweepHooks_ = true;
}

void Scene::FlushDestroyed() {
    // Repeats because OnDisable and OnDestroy may queue further destruction. Objects go before
    // components, so a queued component that went with its object resolves to null and is skipped.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        for (auto& r : objects)
            if (GameObject* o = r.Get())
                DestroyNow(*o);
        std::vector<Ref<Component>> components;
        components.swap(componentDestroyQueue_);
        for (auto& r : components)
            if (Component* c = r.Get())
                DestroyComponentNow(*c);
    }
    if (!sweepHooks_)
        return;
    sweepHooks_ = false;
    // Drops dead handles in one sweep after the loop, and only when something was destroyed, so
    // quiet flushes skip the scan.
    for (auto& list : hookLists_)
        std::erase_if(list, [](const Ref<Component>& r) { return !r; });
    std::erase_if(invocations_, [](const Invocation& inv) { return !inv.target; });
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.owner; });
}

void Scene::Unload() {
    // Objects made by destroy calls are destroyed in turn; the bound keeps a component that
    // keeps making objects from holding the unload forever.
    for (int round = 0; round < 8 && !roots_.Empty(); ++round) {
        // Copied because flushing changes the root list.
        std::vector<GameObject*> roots = Roots();
        for (GameObject* root : roots)
            Destroy(*root);
        FlushDestroyed();
    }
    invocations_.clear();
    routines_.clear();
}

} // namespace sm
