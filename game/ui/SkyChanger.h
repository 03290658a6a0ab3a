#pragma once
// The scene's weather and the light's short-term changes: flashes any weapon can set off,
// the lightning's fast fade and the nuke sky.

#include "engine/scene/GameObject.h"

namespace sm {

class SkyChanger : public Component {
public:
    static constexpr const char* kTypeName = "SkyChanger";

    // Shared by the whole run: the weapons write them, the sky object reads them each frame.
    static inline float _lightIntensityAdd = 0;
    static inline Color _lightColourAdd = Color(0, 0, 0, 0);
    static inline bool _lightningFlash = false;
    static inline bool _nukeSky = false;
    static inline float _nukeTimer = 0;

    /// A light flash: adds `intensity` unless that would reach `maxIntensity`; `colour`
    /// replaces the added colour either way.
    static void LightUpdate(float intensity, const Color& colour, float maxIntensity);
};

} // namespace sm
