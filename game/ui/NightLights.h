#pragma once
// How much of the night's own light shows: lit windows, street lamps, car lights and the
// darkening of what the sun lit by day. It follows the weather's light: none at or above
// `_dayIntensity`, all of it at or below `_nightIntensity`, fading between so nothing pops when
// the weather changes. Published every frame as the global shader value "_NightLight" (0 to
// 1), which the city's, the lamps' and the clouds' materials read.
//   {"type": "NightLights", "_sky": "Sky", "_dayIntensity": 0.65, "_nightIntensity": 0.45,
//    "_fadeRate": 1.5}

#include "game/ui/SkyChanger.h"

namespace sm {

class NightLights : public Component {
public:
    static constexpr const char* kTypeName = "NightLights";

    Ref<SkyChanger> _sky;
    float _dayIntensity = 0.65f;
    float _nightIntensity = 0.45f;
    /// Share of the whole change made in a second.
    float _fadeRate = 1.5f;

    static void Describe(Fields<NightLights>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnUpdate() override;

    /// What the weather shown now asks for, 0 to 1.
    float Target() const;
    /// What was last published.
    float Shown() const { return shown_; }

private:
    float shown_ = 0;
    bool started_ = false;
};

} // namespace sm
