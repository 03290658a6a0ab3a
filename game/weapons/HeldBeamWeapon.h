#pragma once
// The pooled weapon of a held beam: firing switches the scene's beam on where the pointer
// aims, and from the next frame on it feeds the beam the pointer every frame, until the
// pointer button goes up or down again; then it switches the beam off and goes back to the
// pool. It stays out of the pool all the while. Each beam's weapon names its beam.

#include "game/input/WeaponBase.h"
#include "game/weapons/HeldBeam.h"

#include <cstdint>
#include <functional>

namespace sm {

class HeldBeamWeapon : public WeaponBase {
public:
    /// The per-frame aiming step built at firing; empty until the first firing, and left as
    /// it was by a firing that switched nothing on.
    std::function<void()> _updateBeam;

    void CheckLoaded(LoadContext& ctx) const { CheckWeapon(ctx); }
    void OnUpdate() override;
    void Initialise() override {}
    void FireWeapon(InputProcess& inputProcess) override;

protected:
    /// The scene's beam this weapon drives (none when the scene has none).
    virtual HeldBeam* Beam() const = 0;
    /// Aims at the point under the pointer in the camera's plane.
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Aims at what the pointer's ray hits; a miss switches nothing on, and a frame whose ray
    /// misses leaves the beam as it is.
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    /// The press that fired the weapon is not a press that ends it.
    int64_t firedOnFrame_ = -1;
};

} // namespace sm
