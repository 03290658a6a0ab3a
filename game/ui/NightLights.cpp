/*
 * Converts the sky's light intensity into a night share from 0 to 1, moves the shown value towards
 * it at a limited rate and publishes it to the shaders.
 */
#include "game/ui/NightLights.h"

#include "engine/render/RenderService.h"
#include "engine/scene/Engine.h"

#include <algorithm>

namespace sm {

namespace {
constexpr const char* kGlobal = "_NightLight";
}

void NightLights::Describe(Fields<NightLights>& f) {
    f.Field("_sky", &NightLights::_sky);
    f.Field("_dayIntensity", &NightLights::_dayIntensity);
    f.Field("_nightIntensity", &NightLights::_nightIntensity);
    f.Field("_fadeRate", &NightLights::_fadeRate);
}

void NightLights::CheckLoaded(LoadContext& ctx) const {
    if (!_sky) {
        LoadContext::Scope at(ctx, "_sky");
        ctx.Fail("the scene's sky (an object with a SkyChanger)");
    }
    // Besides ordering the two, this keeps the divisor in Target above zero. Written as a
    // negation, it also rejects NaN.
    if (!(_dayIntensity > _nightIntensity)) {
        LoadContext::Scope at(ctx, "_dayIntensity");
        ctx.Fail("a light intensity above _nightIntensity (" + std::to_string(_nightIntensity) +
                 "), not " + std::to_string(_dayIntensity));
    }
    if (!(_fadeRate > 0)) {
        LoadContext::Scope at(ctx, "_fadeRate");
        ctx.Fail("a positive share of the change a second, not " + std::to_string(_fadeRate));
    }
}

float NightLights::Target() const {
    const SkyChanger* sky = _sky.Get();
    if (!sky)
        return 0;
    // With the defaults 0.65 and 0.45, an intensity of 0.55 gives 0.5; 0.8 gives -0.75, which is
    // clamped to 0.
    float t = (_dayIntensity - sky->_sceneIntensity) / (_dayIntensity - _nightIntensity);
    return std::clamp(t, 0.0f, 1.0f);
}

void NightLights::OnUpdate() {
    // The scene opens on its weather's lights; later changes fade in and out.
    float target = Target();
    float step = _fadeRate * GetTime().DeltaTime();
    // At rate 1.5, a 0.02 second frame moves the value by at most 0.03, so a full change takes
    // about two thirds of a second. A positive rate keeps the clamp's bounds in order.
    shown_ = started_ ? std::clamp(target, shown_ - step, shown_ + step) : target;
    started_ = true;
    GetEngine().Service<RenderService>()->Globals().SetFloat(kGlobal, shown_);
}

} // namespace sm
