#pragma once
// The scene's key light and its post-processing volume.
//
// Light: a directional light shining along its object's forward. The first enabled one is
// the scene's key light; with none, only the ambient light (scene settings) shows.
//   {"type": "Light", "color": "#ffe6bf", "intensity": 1, "shadows": true,
//    "shadowStrength": 0.65}
// PostProcessVolume: the profile the scene is drawn with (the first enabled volume counts;
// with none, the frame is drawn without post-processing).
//   {"type": "PostProcessVolume", "profile": "Light"}       a "postProfile" resource

#include "engine/render/RenderResources.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

#include <memory>

namespace sm {

class Light final : public Component {
public:
    static constexpr const char* kTypeName = "Light";

    Color color{1.0f, 0.9f, 0.75f};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.65f;

    static void Describe(Fields<Light>& f);

    /// As the renderer takes it: the object's forward is where the light travels.
    DirectionalLight Directional() const;

    void OnEnable() override;
    void OnDisable() override;
};

class PostProcessVolume final : public Component {
public:
    static constexpr const char* kTypeName = "PostProcessVolume";

    std::shared_ptr<PostProcessProfile> profile;

    static void Describe(Fields<PostProcessVolume>& f);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace sm
