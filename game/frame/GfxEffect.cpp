/*
 * Restarts the gathered particle systems at each handout and schedules the return, which may pass
 * through a second delay before the base class gives the object to the pool.
 */
#include "game/frame/GfxEffect.h"

#include "engine/scene/GameObject.h"

namespace sm {

void GfxEffect::OnCreate() {
    _particleSystems.clear();
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        _particleSystems.emplace_back(p);
}

void GfxEffect::Initialise() {
    for (auto& ref : _particleSystems)
        if (ParticleSystem* p = ref.Get()) {
            p->Clear();
            p->SetTime(0);
            p->Play();
        }
    if (_timeBeforeRecycle >= 0.0001f)
        Invoke("Recycle", _timeBeforeRecycle);
}

void GfxEffect::Recycle() {
    // Has to come before the delayed call is scheduled, or it would cancel that too; it also drops
    // the timed return when Recycle is called early.
    CancelInvoke();
    if (_delayBeforeCallRecyle >= 0.001f)
        Invoke("CallBaseRecycle", _delayBeforeCallRecyle);
    else
        Recyclable::Recycle();
}

} // namespace sm
