#pragma once
// The weapon that holds the gravity beam on the side-on city, at the pointer's point in the
// camera's plane. It does nothing in 3D: fired there, it switches nothing on and only waits
// for the next press or release to go back to the pool.

#include "game/weapons/GravityBeam.h"
#include "game/weapons/HeldBeamWeapon.h"

namespace sm {

class GravityWeapon : public HeldBeamWeapon {
public:
    static constexpr const char* kTypeName = "GravityWeapon";

    static void Describe(Fields<GravityWeapon>& f) { WeaponBase::Describe(f); }

protected:
    HeldBeam* Beam() const override { return GravityBeam::Instance.Get(); }
    void FireWeapon3D(InputProcess&) override {}
};

} // namespace sm
