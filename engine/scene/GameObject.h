#pragma once
// A game object: a name, a tag, a layer, an active flag, a transform and components.

#include "engine/scene/Component.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace sm {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activation runs the creation step (the first time), then enables; deactivation disables.
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    Scene& GetScene() const { return *scene_; }
    /// Part of a template: never runs, only cloned.
    bool IsTemplate() const { return template_; }
    /// Destroy() was called on it or an ancestor.
    bool Destroying() const { return destroying_; }
    /// Order of creation in its scene: stable across runs, unlike handles.
    uint64_t Serial() const { return serial_; }

    // ---- components
    template <class T> T* AddComponent() {
        return static_cast<T*>(AddComponent(ComponentType::Of<T>()));
    }
    Component* AddComponent(const ComponentType& type);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                out.push_back(t);
    }
    /// On this object or a descendant, depth first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (Transform* child : transform_->Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    GameObject* Parent() const;

    /// Calls `call` on every enabled component of this object that is not going away; the
    /// way engine callbacks (contacts, visibility, particle hits) reach an object. Safe when
    /// a call adds or removes components or destroys the object.
    template <class Call> void SendToComponents(Call call) {
        Ref<GameObject> alive(this);
        for (size_t i = 0; alive && i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.IsActiveAndEnabled() && !c.Destroying())
                call(c);
        }
    }

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !template_)
            return;
        GetComponents(out);
        for (Transform* child : transform_->Children())
            child->GetGameObject().CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroying_ = false;
    uint64_t serial_ = 0;
    size_t rootSlot_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> const ComponentType& ComponentType::Of() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = T::kTypeName;
        t.typeInfo = &typeid(T);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (requires(Fields<T> & f) { T::Describe(f); }) {
            Fields<T> f;
            T::Describe(f);
            t.fields = std::move(f.FieldList());
            t.methods = std::move(f.MethodList());
        }
        if constexpr (requires(const T& c, LoadContext& ctx) { c.CheckLoaded(ctx); })
            t.checkLoaded = [](const Component& c, LoadContext& ctx) {
                static_cast<const T&>(c).CheckLoaded(ctx);
            };
        // A class that does not declare a hook sees Component's, whose pointer type names
        // Component; any override (here or in a base) names another class.
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>)
            t.hooks |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>)
            t.hooks |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
            t.hooks |= kHookLateUpdate;
        return t;
    }();
    return type;
}

} // namespace sm
