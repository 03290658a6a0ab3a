/*
 * Turns a shot into at most one call on the scene's PortalController, then recycles the weapon
 * whether or not a portal was placed.
 */
#include "game/weapons/PortalWeapon.h"

#include "engine/scene/Engine.h"
#include "game/input/InputProcess.h"
#include "game/weapons/PortalController.h"

namespace sm {

namespace {
void Activate(const Vec3& at) {
    // Both modes drop the depth here: a hit at (3, 5, 2) gives (3, 5, 0).
    if (PortalController* controller = PortalController::Controller.Get())
        controller->ActivatePortal(Vec3(at.x, at.y, 0));
}
} // namespace

void PortalWeapon::FireWeapon2D(InputProcess& inputProcess) {
    if (Camera* camera = inputProcess.GetCamera())
        Activate(camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0)));
    Recycle();
}

void PortalWeapon::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        Activate(hit.point);
    Recycle();
}

} // namespace sm
