#include "game/input/WeaponBase.h"

#include "game/input/InputProcess.h"

namespace sm {

void WeaponBase::Recycle() {
    if (_delayRecycling >= 0.001f) {
        Invoke("CallBaseRecycle", _delayRecycling);
        return;
    }
    Recyclable::Recycle();
}

void WeaponBase::FireWeapon(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (camera && camera->orthographic)
        FireWeapon2D(inputProcess);
    else
        FireWeapon3D(inputProcess);
}

} // namespace sm
