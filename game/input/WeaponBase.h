#pragma once
// What every weapon and disaster shares: the choice between its side-on and its 3D firing
// routine at each shot (from the camera's projection), the cooldown and fire-on-release
// settings the input and the menu read, and a return to the pool that may wait.

#include "game/frame/Recyclable.h"

namespace sm {

class InputProcess;

class WeaponBase : public Recyclable {
public:
    static constexpr const char* kTypeName = "WeaponBase";

    float _fireCoolDownTime = 4;
    bool _releaseToFire = false;
    float _delayRecycling = 0;

    template <class T> static void Describe(Fields<T>& f) {
        Recyclable::Describe(f);
        f.Field("_fireCoolDownTime", &WeaponBase::_fireCoolDownTime);
        f.Field("_releaseToFire", &WeaponBase::_releaseToFire);
        f.Field("_delayRecycling", &WeaponBase::_delayRecycling);
        f.Method("CallBaseRecycle", &WeaponBase::CallBaseRecycle);
    }

    /// The shared settings make sense: no negative times.
    void CheckWeapon(LoadContext& ctx) const;
    /// A weapon that flies: a rigid body and a collider on its own object.
    void CheckBody(LoadContext& ctx) const;

    void Recycle() override;
    /// Fires this instance: the side-on routine for an orthographic camera, else the 3D one.
    virtual void FireWeapon(InputProcess& inputProcess);
    /// Back to the pool at once, with the plain return of Recyclable.
    void CallBaseRecycle() { Recyclable::Recycle(); }

protected:
    virtual void FireWeapon2D(InputProcess& inputProcess) = 0;
    virtual void FireWeapon3D(InputProcess& inputProcess) = 0;
};

} // namespace sm
