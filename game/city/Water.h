#pragma once
// A body of water: a trigger volume whose top is the water's surface. What falls in fast
// throws up a splash with a sound; whatever falls in is slowed to a sink and stops spinning,
// and regains its free fall (not its spin) when it leaves.

#include "engine/audio/AudioSource.h"
#include "game/frame/Recyclable.h"

#include <vector>

namespace sm {

class Rigidbody;

class Water : public Component {
public:
    static constexpr const char* kTypeName = "Water";
    /// Faster than this, a body that enters splashes.
    static constexpr float kSplashSpeed = 5;
    /// Drag and angular drag in the water.
    static constexpr float kWaterDrag = 5;

    /// The pooled splash effect, handed out at each splash point.
    Ref<Recyclable> _splash;
    /// One is chosen at random per splash.
    std::vector<ClipPtr> _splashSounds;
    /// The height splashes rise from, whatever the volume's own height.
    float _surfaceHeight = 13;

    static void Describe(Fields<Water>& f) {
        f.Field("_splash", &Water::_splash);
        f.Field("_splashSounds", &Water::_splashSounds);
        f.Field("_surfaceHeight", &Water::_surfaceHeight);
    }
    void CheckLoaded(LoadContext& ctx) const;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Splash(const Rigidbody& body);
};

} // namespace sm
