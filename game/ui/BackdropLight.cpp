/*
 * Turns a scene light's colour and intensity into one tint, relative to a daylight reference, and
 * writes it each frame to the shared materials of the SkyRenderer on the same object.
 */
#include "game/ui/BackdropLight.h"

#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace sm {

namespace {
constexpr const char* kTint = "_Color";
} // namespace

void BackdropLight::Describe(Fields<BackdropLight>& f) {
    f.Field("_light", &BackdropLight::_light);
    f.Field("_daylight", &BackdropLight::_daylight);
    f.Field("_brightest", &BackdropLight::_brightest);
}

void BackdropLight::OnUpdate() {
    const Light* light = _light.Get();
    const auto* picture = GetGameObject().GetComponent<SkyRenderer>();
    if (!light || !picture)
        return;
    // With daylight 1, a 0.5 channel at intensity 0.8 gives 0.4, and a full channel at intensity 2
    // is cut to the default 1.6. The 0.01 floor prevents division by zero.
    auto channel = [&](float lit, float day) {
        return std::clamp(lit * light->intensity / std::max(day, 0.01f), 0.0f, _brightest);
    };
    Color tint(channel(light->color.r, _daylight.r), channel(light->color.g, _daylight.g),
               channel(light->color.b, _daylight.b), 1);
    for (const std::shared_ptr<Material>& m : picture->SharedMaterials())
        m->SetColor(kTint, tint);
}

} // namespace sm
