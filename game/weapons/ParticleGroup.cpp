/*
 * Keeps references to the particle systems found under one object and restarts or stops them
 * together, skipping a reference that no longer resolves.
 */
#include "game/weapons/ParticleGroup.h"

#include "engine/scene/GameObject.h"

namespace sm {

void ParticleGroup::Collect(GameObject& root) {
    // Collecting again replaces the earlier list.
    systems_.clear();
    for (ParticleSystem* p : root.GetComponentsInChildren<ParticleSystem>())
        systems_.emplace_back(p);
}

void ParticleGroup::Restart() {
    for (auto& ref : systems_)
        if (ParticleSystem* p = ref.Get()) {
            p->Clear();
            p->SetTime(0);
            p->Play();
        }
}

void ParticleGroup::Stop() {
    for (auto& ref : systems_)
        if (ParticleSystem* p = ref.Get())
            p->Stop();
}

} // namespace sm
