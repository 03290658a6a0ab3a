#pragma once
// The weapon the strip fires for the portals: it places the next portal of the scene's pair
// on the street's plane z = 0 and goes straight back to the pool.

#include "game/input/WeaponBase.h"

namespace sm {

class PortalWeapon : public WeaponBase {
public:
    static constexpr const char* kTypeName = "PortalWeapon";

    static void Describe(Fields<PortalWeapon>& f) { WeaponBase::Describe(f); }

    void CheckLoaded(LoadContext& ctx) const { CheckWeapon(ctx); }
    void Initialise() override {}

protected:
    /// Places it under the pointer.
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Places it at the x and y of what the pointer's ray meets; a ray that meets nothing
    /// places nothing.
    void FireWeapon3D(InputProcess& inputProcess) override;
};

} // namespace sm
