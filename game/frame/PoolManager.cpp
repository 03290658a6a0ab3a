#include "game/frame/PoolManager.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace sm {

void Recyclable::Recycle() {
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->RecycleObject(this);
}

void PoolManager::OnCreate() {
    Instance = this;
    _recycledPool = {};
}

std::deque<Ref<Recyclable>>& PoolManager::ShouldPool(Recyclable& poolObject) {
    const std::string& name = poolObject.GetGameObject().Name();
    // A returned instance may have changed in use (a meteor has left its trail behind), and
    // clones of it would share what it lost: batches come from the prototype. An object the
    // pool never handed out is its own.
    Ref<Recyclable>& prototype = prototypes_.try_emplace(name).first->second;
    if (!prototype)
        prototype = &poolObject;
    auto it = _recycledPool.find(name);
    if (it == _recycledPool.end()) {
        it = _recycledPool.emplace(name, std::deque<Ref<Recyclable>>{}).first;
        PoolObjects(*prototype, it->second);
    }
    if (it->second.empty())
        PoolObjects(*prototype, it->second);
    return it->second;
}

void PoolManager::PoolObjects(Recyclable& poolObject, std::deque<Ref<Recyclable>>& queue) {
    GameObject& prototype = poolObject.GetGameObject();
    Scene& scene = GetScene();
    for (int i = 0; i < _initialPoolSize; ++i) {
        GameObject& clone = scene.Instantiate(prototype);
        clone.GetTransform().SetParent(&GetTransform(), true);
        clone.SetName(prototype.Name());
        clone.SetActive(false);
        // The clone's counterpart of the prototype's component.
        Recyclable* r = nullptr;
        for (auto& c : clone.Components())
            if (&c->Type() == &poolObject.Type())
                r = static_cast<Recyclable*>(c.get());
        if (!r)
            continue;
        r->inPool_ = true;
        queue.emplace_back(r);
        ++stats_[prototype.Name()].created;
    }
}

Recyclable* PoolManager::NewRecyclable(Recyclable* poolObject, const Vec3& position,
                                       const Quat& rotation) {
    if (!poolObject)
        return nullptr;
    prototypes_[poolObject->GetGameObject().Name()] = poolObject;
    auto& queue = ShouldPool(*poolObject);
    // Clones destroyed behind the pool's back are skipped.
    while (!queue.empty() && !queue.front())
        queue.pop_front();
    if (queue.empty())
        return nullptr;
    Recyclable* r = queue.front().Get();
    queue.pop_front();
    r->inPool_ = false;
    ++stats_[r->GetGameObject().Name()].inUse;
    GameObject& o = r->GetGameObject();
    o.SetActive(true);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetRotation(rotation);
    r->Initialise();
    return r;
}

void PoolManager::RecycleObject(Recyclable* poolObject) {
    // A second return before the object is handed out again would queue it twice and later
    // hand one object out for two uses; it is ignored.
    if (!poolObject || poolObject->inPool_)
        return;
    // A return still scheduled from this use (a second delayed Recycle, a timed one that an
    // early return overtook) would otherwise send the object back in the middle of its next.
    poolObject->CancelInvoke();
    auto& queue = ShouldPool(*poolObject);
    GameObject& o = poolObject->GetGameObject();
    for (Rigidbody* rb : o.GetComponentsInChildren<Rigidbody>()) {
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
    }
    o.SetActive(false);
    poolObject->inPool_ = true;
    queue.emplace_back(poolObject);
    if (auto it = stats_.find(o.Name()); it != stats_.end() && it->second.inUse > 0)
        --it->second.inUse;
}

} // namespace sm
