#pragma once
// A black hole opens at the tapped point, grows to its full pull at half its life and shrinks
// away again, shaking the camera around where it stood when the hole was fired. Every tenth
// of a second it sweeps: storeys near it break, what comes too close is swallowed and every
// other loose body is pulled towards its centre.

#include "engine/audio/AudioSource.h"
#include "game/input/InputProcess.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/AreaSweep.h"
#include "game/weapons/ParticleGroup.h"

namespace sm {

class BlackHole : public WeaponBase, public AreaSweep {
public:
    static constexpr const char* kTypeName = "BlackHole";
    /// Seconds between sweeps.
    static constexpr float kSweepInterval = 0.1f;
    /// The camera's shake at half-life is the life divided by twice this.
    static constexpr float kShakeDivisor = 20;
    /// A tap in 3D opens the hole this far above the point hit.
    static constexpr float kHeightAboveHit = 5;

    float _length = 5;
    ClipPtr _sound;
    /// The dark sphere, scaled with the pull from nothing to its level-data scale at half-life.
    Ref<Transform> _sphere;
    /// The accretion disc, turned about its own up axis at _discSpin degrees a second.
    Ref<Transform> _disc;
    float _discSpin = 180;

    float _maxForce = 0;
    float _maxDestroyDistance = 0;
    float _currentLength = 0;
    float _countToApplyForce = kSweepInterval;
    float _currentCount = 0;
    Ref<InputProcess> _inputProcess;
    Vec3 _originalPos{0};

    static void Describe(Fields<BlackHole>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    /// The sweep around the hole.
    void FindBlocks();
    /// Share of the configured pull at this point of the life: 0 at firing, 1 at half-life,
    /// 0 at the end.
    float PullShare() const;

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;
    void MoveBody(Rigidbody& body) override;

private:
    /// Pull and swallowing distance at `share` of their configured values, and the camera
    /// shaken by up to `shake` around its firing place.
    void Grow(float share, float shake);
    void PlaceCamera(const Vec3& at);
    Transform* CameraTransform() const;

    ParticleGroup particles_;
    Vec3 sphereScale_{1};
    /// The shake's rest when fired: a pan during the hole's life moves it with the camera,
    /// and the camera goes back to its firing place at the end.
    Vec3 shakeRest_{0};
    bool recycleAsked_ = false;
};

} // namespace sm
