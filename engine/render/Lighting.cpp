/*
 * Feeds lights and post-processing volumes to the scene's RenderSystem: enabling a component adds
 * it, disabling removes it, and a scene that yields no system is passed over. Directional() builds
 * its result afresh from the current fields and transform, so a change shows only in results taken
 * after it.
 */
#include "engine/render/Lighting.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

namespace sm {

void Light::Describe(Fields<Light>& f) {
    f.Field("color", &Light::color);
    f.Field("intensity", &Light::intensity);
    f.Field("shadows", &Light::shadows);
    f.Field("shadowStrength", &Light::shadowStrength);
}

DirectionalLight Light::Directional() const {
    DirectionalLight d;
    d.direction = GetTransform().Forward();
    d.color = color;
    d.intensity = intensity;
    d.shadows = shadows;
    d.shadowStrength = shadowStrength;
    return d;
}

void Light::OnEnable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Add(*this);
}

void Light::OnDisable() {
    // Looked up anew rather than remembered from OnEnable, so no pointer to the system is held in
    // between.
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Remove(*this);
}

void PostProcessVolume::Describe(Fields<PostProcessVolume>& f) {
    f.Field("profile", &PostProcessVolume::profile);
}

void PostProcessVolume::OnEnable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Add(*this);
}

void PostProcessVolume::OnDisable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Remove(*this);
}

} // namespace sm
