#pragma once
// The weapon the strip fires for lightning: it turns the tap into a strike point for the
// scene's lightning and goes straight back to the pool.

#include "game/input/WeaponBase.h"

namespace sm {

class LightningWeapon : public WeaponBase {
public:
    static constexpr const char* kTypeName = "LightningWeapon";

    static void Describe(Fields<LightningWeapon>& f) { WeaponBase::Describe(f); }

    void CheckLoaded(LoadContext& ctx) const { CheckWeapon(ctx); }
    void Initialise() override {}
    void FireWeapon(InputProcess& inputProcess) override;

protected:
    /// Strikes under the pointer, on the street's plane z = 0.
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Strikes where the pointer's ray meets something; a ray that meets nothing strikes
    /// nothing.
    void FireWeapon3D(InputProcess& inputProcess) override;
};

} // namespace sm
