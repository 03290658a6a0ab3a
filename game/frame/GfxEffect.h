#pragma once
// A pooled particle effect: plays its particle systems from the start each time it is handed
// out, and gives itself back after a set number of seconds.

#include "engine/render/Effects.h"
#include "game/frame/Recyclable.h"

#include <vector>

namespace sm {

class GfxEffect : public Recyclable {
public:
    static constexpr const char* kTypeName = "GfxEffect";

    float _timeBeforeRecycle = 5;
    float _delayBeforeCallRecyle = -1;
    /// Every particle effect on the object and its active children, gathered at creation.
    std::vector<Ref<ParticleSystem>> _particleSystems;

    template <class T> static void Describe(Fields<T>& f) {
        Recyclable::Describe(f);
        f.Field("_timeBeforeRecycle", &GfxEffect::_timeBeforeRecycle);
        f.Field("_delayBeforeCallRecyle", &GfxEffect::_delayBeforeCallRecyle);
        f.Method("CallBaseRecycle", &GfxEffect::CallBaseRecycle);
    }

    void OnCreate() override;
    void Initialise() override;
    void Recycle() override;
    void CallBaseRecycle() { Recyclable::Recycle(); }
};

} // namespace sm
