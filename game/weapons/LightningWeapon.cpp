/*
 * Turns a tap into one call on the shared Lightning and recycles itself within the same firing, so
 * nothing carries over to the next.
 */
#include "game/weapons/LightningWeapon.h"

#include "engine/scene/Engine.h"
#include "game/input/InputProcess.h"
#include "game/weapons/Lightning.h"

namespace sm {

void LightningWeapon::FireWeapon(InputProcess& inputProcess) {
    WeaponBase::FireWeapon(inputProcess);
    Recycle();
}

void LightningWeapon::FireWeapon2D(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    Lightning* lightning = Lightning::Instance.Get();
    if (!camera || !lightning)
        return;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    // Just the x of the tapped point counts; the lightning keeps its own height.
    lightning->FireWeapon(world.x, 0);
}

void LightningWeapon::FireWeapon3D(InputProcess& inputProcess) {
    Lightning* lightning = Lightning::Instance.Get();
    RayHit hit;
    if (lightning && inputProcess.Raycast3D(hit))
        lightning->FireWeapon(hit.point.x, hit.point.z);
}

} // namespace sm
