#pragma once
// A firework rocket: it rises from a fixed height under the tapped point, trailing sparks,
// and bursts at a height drawn at each hand-out into coloured stars that light the city red;
// the burst is a small explosion that can break the top storeys of tall buildings. The same
// in both camera modes: it never calls a side-on or a 3D firing routine.
//
// It bursts once per use. Were it left active after its burst (a recycle delay in the level
// data), it would otherwise burst again in every frame above its burst height.

#include "engine/audio/AudioSource.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/Explosion.h"

namespace sm {

class Firework : public WeaponBase, public Explosive {
public:
    static constexpr const char* kTypeName = "Firework";
    /// Height it starts from, its speed upwards, and the whole-number range of its burst
    /// height (the upper bound excluded).
    static constexpr float kLaunchHeight = 10;
    static constexpr float kRiseSpeed = 12;
    static constexpr int kLowestBurst = 20;
    static constexpr int kHighestBurst = 28;
    /// The red flash of the burst: intensity, colour and the most the light may reach.
    static constexpr float kFlashIntensity = 0.5f;
    static constexpr float kFlashMax = 10;
    static inline const Color kFlashColour{2, 0, 0, 1};

    ClipPtr _soundEffect;
    /// The whoosh of the launch.
    ClipPtr _launchSound;
    /// The burst's stars: a pooled effect, taken from the pool at each burst.
    Ref<Recyclable> _explosion;
    float _explodePoint = kLowestBurst;

    static void Describe(Fields<Firework>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnUpdate() override;
    /// Draws the burst height.
    void Initialise() override;
    /// Starts it at kLaunchHeight under the pointer's world x, in the plane z = 0.
    void FireWeapon(InputProcess& inputProcess) override;
    void Blast(const Vec3& blastPosition);
    bool CheckDisintegrate(Rigidbody& body);

protected:
    void FireWeapon2D(InputProcess&) override {}
    void FireWeapon3D(InputProcess&) override {}

private:
    void Burst();

    bool burst_ = false;
};

} // namespace sm
