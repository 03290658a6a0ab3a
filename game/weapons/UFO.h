#pragma once
// A flying saucer sent over the tapped point: it flies in, stops in its firing pose, hovers
// with its two spinners turning and its tractor glow on, drops one energy blast halfway
// through the hover, then flies off and goes back to the pool. It can be shot down on the way
// (a contact with its hull, particles that hit it, a lightning strike): it then vanishes at
// once into falling wreckage.

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "game/input/WeaponBase.h"

namespace sm {

class UFOBlast;
class UfoDestroyed;

class UFO : public WeaponBase {
public:
    static constexpr const char* kTypeName = "UFO";
    /// The weapon object stands this high over the tapped point; the flight poses are its
    /// children.
    static constexpr float kHeight = 14;
    /// Degrees per second each spinner turns, the two in opposite directions.
    static constexpr float kSpinRate = 200;
    /// Share of the way to the firing point covered per second of arrival.
    static constexpr float kArrivalRate = 2;
    /// Closer than this to a pose counts as there.
    static constexpr float kArrived = 0.02f;
    /// The blast drops once the hover time left falls below this share of the whole.
    static constexpr float kDropShare = 0.5f;

    Ref<Transform> _ufoMesh;
    Ref<Transform> _startPos;
    /// Only its height and depth place the saucer; it hovers over wherever it has come to.
    Ref<Transform> _firePos;
    Ref<Transform> _endPos;
    Ref<Transform> _leftSpinner;
    Ref<Transform> _rightSpinner;
    Ref<UFOBlast> _ufoBlast;
    ClipPtr _sound;
    ClipPtr _shootSound;
    Ref<UfoDestroyed> _ufoDestroyedVisualEffect;
    /// Made anew each time the saucer is shot down (not pooled): it must end by itself.
    Ref<GameObject> _ufoDestroyedDebrisEffect;
    ClipPtr _ufoDestroyedSoundEffect;
    /// Shines under the saucer while it hovers.
    Ref<ParticleSystem> _tractorGlow;

    bool _fired = false;
    float _shootTimer = 1;
    float _shootTimerMax = 0;
    float _moveSpeed = 0;
    float _originalShootTimer = 1;
    Quat _originalLeftSpinnerRotation = math::Identity();
    Quat _originalRightSpinnerRotation = math::Identity();
    float spin1 = 0;
    float spin2 = 0;

    static void Describe(Fields<UFO>& f);

    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;
    void OnFixedUpdate() override;

    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    /// Drops the blast, once per flight, when the hover time has run halfway down.
    void Fire();
    /// Shot down at `pos`: wreckage, debris and sound there, and back to the pool.
    void UFOBlasted(const Vec3& pos);

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    void Spin(float dt);
    void Arrive(Transform& saucer, float dt);
    void Leave(Transform& saucer, float dt);
    void SetGlow(bool on);
};

} // namespace sm
