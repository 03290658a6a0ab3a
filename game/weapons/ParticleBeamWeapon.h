#pragma once
// The weapon that holds the particle beam on the city: side-on it aims at the pointer's point
// in the camera's plane, in 3D at what the pointer's ray hits.

#include "game/weapons/HeldBeamWeapon.h"
#include "game/weapons/ParticleBeam.h"

namespace sm {

class ParticleBeamWeapon : public HeldBeamWeapon {
public:
    static constexpr const char* kTypeName = "ParticleBeamWeapon";

    static void Describe(Fields<ParticleBeamWeapon>& f) { WeaponBase::Describe(f); }

protected:
    HeldBeam* Beam() const override { return ParticleBeam::Instance.Get(); }
};

} // namespace sm
