/*
 * Gives a component its reach into the engine. It keeps only a pointer to its owner and a few
 * flags, so the accessors go through the owner to the scene and from there to the engine.
 * Scheduled calls and routines are stored by the scene, keyed by this component. The owner must
 * therefore be set before any of these calls is made.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace sm {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
Scene& Component::GetScene() const {
    return owner_->GetScene();
}
Engine& Component::GetEngine() const {
    return owner_->GetScene().GetEngine();
}
const Time& Component::GetTime() const {
    return GetEngine().GetTime();
}
Random& Component::GetRandom() const {
    return GetEngine().GetRandom();
}

bool Component::Destroying() const {
    return destroying_ || owner_->Destroying();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_->ActiveInHierarchy() && !owner_->IsTemplate();
}

void Component::SetEnabled(bool enabled) {
    // Setting the present value again does nothing, so the scene is told of real changes only.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Scene& scene = GetScene();
    // In these three cases only the stored flag changes and the scene is not told.
    if (!owner_->ActiveInHierarchy() || owner_->IsTemplate() || !created_)
        return;
    if (enabled)
        scene.EnableComponent(*this);
    else
        scene.DisableComponent(*this);
}

void Component::Invoke(std::string_view method, float delay) {
    // The -1 takes the place of the repeat rate that InvokeRepeating passes.
    GetScene().Schedule(*this, method, delay, -1.0f);
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    GetScene().Schedule(*this, method, delay, rate);
}

void Component::CancelInvoke() {
    GetScene().Cancel(*this, {});
}
void Component::CancelInvoke(std::string_view method) {
    // An empty name is how the overload above asks to cancel everything, so it is dropped here
    // rather than passed on.
    if (!method.empty())
        GetScene().Cancel(*this, method);
}
bool Component::IsInvoking(std::string_view method) const {
    return GetScene().IsScheduled(*this, method);
}
bool Component::IsInvoking() const {
    return GetScene().IsScheduled(*this, {});
}

bool Component::CallMethod(std::string_view method, const MethodArg& arg) {
    const MethodInfo* m = type_->FindMethod(method);
    if (!m)
        return false;
    m->call(*this, arg);
    return true;
}

void Component::StartRoutine(Routine routine) {
    GetScene().AddRoutine(*this, std::move(routine));
}
void Component::StopAllRoutines() {
    GetScene().StopRoutines(*this);
}

} // namespace sm
