#pragma once
// An earthquake shakes the ground around the world origin for a few seconds: every frame it
// jolts every loose body found there when it started sideways in a random horizontal
// direction and shakes the camera, both harder as the quake goes on; at the end the camera is
// back where it was. Storeys break when the shaken bodies strike them.

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/input/InputProcess.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/ParticleGroup.h"

#include <vector>

namespace sm {

class EarthQuake : public WeaponBase {
public:
    static constexpr const char* kTypeName = "EarthQuake";

    float _startEarthQuakePower = 0.5f;
    float _endEarthQuakePower = 2;
    float _earthQuakeTime = 5;
    float _effectDistance = 10;
    LayerMask _effectMask{0};
    float _cameraStartShakePower = 0.5f;
    float _cameraEndShakePower = 2;
    ClipPtr _sound;
    /// The dust the quake raises, set down on the ground found under its centre when it
    /// starts (the streets of the side-on cities stand higher than the grid city's land).
    Ref<Transform> _dust;

    /// Found when the quake started, not refreshed; handles, so that one destroyed meanwhile
    /// is seen to be gone.
    std::vector<Ref<Collider>> _overlappedColliders;
    Ref<InputProcess> _inputProcess;

    static void Describe(Fields<EarthQuake>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override { dust_.Collect(GetGameObject()); }
    void Initialise() override {}
    /// The quake, one frame at a time.
    Routine StartEarthQuake();

protected:
    void FireWeapon2D(InputProcess& inputProcess) override { Fire(inputProcess); }
    void FireWeapon3D(InputProcess& inputProcess) override { Fire(inputProcess); }

private:
    void Fire(InputProcess& inputProcess);
    Transform* CameraTransform() const;
    void Jolt(float power);
    void SetDustOnTheGround();

    /// The ground dust, played while the quake lasts.
    ParticleGroup dust_;
};

} // namespace sm
