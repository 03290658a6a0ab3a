#pragma once
// Every particle effect of a weapon's object and its children, started from the beginning
// each time the weapon is handed out and stopped at the end of its life.

#include "engine/render/Effects.h"

#include <vector>

namespace sm {

class ParticleGroup {
public:
    /// Gathers the effects of `root` and its active children.
    void Collect(GameObject& root);
    /// Clears each effect's particles and plays it from time 0.
    void Restart();
    /// Stops emitting; what is alive plays out.
    void Stop();

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

} // namespace sm
