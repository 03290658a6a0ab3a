#pragma once
// The background picture lit as the city is: its paint is multiplied by the scene light's
// colour and intensity each frame, so the far hills and snow fields take the sunset's glow,
// the night's dark blue, a lightning flash and the nuke's red with the street in front of
// them, instead of shining as at noon. On the object whose SkyRenderer draws the picture:
//   {"type": "BackdropLight", "_light": "Directional Light"}
// The light's day colour at its day intensity shows the picture as painted.

#include "engine/render/Lighting.h"
#include "engine/scene/GameObject.h"

namespace sm {

class BackdropLight : public Component {
public:
    static constexpr const char* kTypeName = "BackdropLight";

    Ref<Light> _light;
    /// The light's colour times its intensity at which the picture shows as painted.
    Color _daylight = Color::White();
    /// The brightest the picture gets, as a multiple of its paint (a flash's peak).
    float _brightest = 1.6f;

    static void Describe(Fields<BackdropLight>& f);

    void OnUpdate() override;
};

} // namespace sm
