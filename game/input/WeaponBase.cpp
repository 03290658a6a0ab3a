/*
 * Holds the load checks, pool return and firing choice on which each concrete weapon builds its
 * own two firing routines.
 */
#include "game/input/WeaponBase.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/InputProcess.h"

namespace sm {

void WeaponBase::CheckWeapon(LoadContext& ctx) const {
    ctx.Require(_fireCoolDownTime >= 0, "_fireCoolDownTime", "a cooldown of 0 seconds or more");
    ctx.Require(_delayRecycling >= 0, "_delayRecycling", "a delay of 0 seconds or more");
}

void WeaponBase::CheckBody(LoadContext& ctx) const {
    const GameObject& o = GetGameObject();
    if (!o.GetComponent<Rigidbody>())
        ctx.Fail("a Rigidbody on \"" + o.Name() + "\" beside its " + Type().name +
                 ", which carries it when it is fired");
    if (!o.GetComponentInChildren<Collider>())
        ctx.Fail("a collider on \"" + o.Name() + "\", which gives it its contacts");
}

// Delays under a thousandth of a second return at once. Longer ones end in CallBaseRecycle, which
// bypasses this override; calling Recycle again would only start another wait.
void WeaponBase::Recycle() {
    if (_delayRecycling >= 0.001f) {
        Invoke("CallBaseRecycle", _delayRecycling);
        return;
    }
    Recyclable::Recycle();
}

// Without a camera the 3D routine runs.
void WeaponBase::FireWeapon(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (camera && camera->orthographic)
        FireWeapon2D(inputProcess);
    else
        FireWeapon3D(inputProcess);
}

} // namespace sm
