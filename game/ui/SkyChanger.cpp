#include "game/ui/SkyChanger.h"

namespace sm {

void SkyChanger::LightUpdate(float intensity, const Color& colour, float maxIntensity) {
    if (_lightIntensityAdd + intensity < maxIntensity)
        _lightIntensityAdd += intensity;
    _lightColourAdd = colour;
}

} // namespace sm
