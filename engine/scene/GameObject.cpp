/*
 * Builds a game object around its transform, tears its components down, and hands activation and
 * component set-up to the scene. A new object is inactive in the hierarchy until the scene
 * propagates activity to it. Components added before that wait for the propagation, while those
 * added to an active, non-template object are created on the spot.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace sm {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->type_ = &ComponentType::Of<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go first, newest first, while the object they point at still exists.
    while (!components_.empty())
        components_.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < 32)
        layer_ = layer;
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_->Parent();
    return p ? &p->GetGameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    GameObject* parent = Parent();
    scene_->PropagateActive(*this, parent ? parent->activeInHierarchy_ : true);
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (!type.create)
        return nullptr;
    std::unique_ptr<Component> c = type.create();
    c->owner_ = this;
    c->type_ = &type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (scene_->Begun() && activeInHierarchy_ && !template_) {
        scene_->CreateComponent(*raw);
        // Checked again because OnCreate may have disabled the component, deactivated the object
        // or marked the component for destruction.
        if (raw->enabled_ && activeInHierarchy_ && !raw->Destroying())
            scene_->EnableComponent(*raw);
    }
    return raw;
}

} // namespace sm
