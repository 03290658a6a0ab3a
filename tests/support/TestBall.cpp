/*
 * Aims the test ball with a tap, drops it from above the point hit and books its return to the
 * pool; a 3D tap that hits nothing returns it at once.
 */
#include "tests/support/TestBall.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/input/InputProcess.h"

namespace sm {

void TestBall::FireWeapon2D(InputProcess& input) {
    Camera* camera = input.GetCamera();
    if (!camera)
        return;
    // The side-on city stands in the plane z = 0.
    Vec2 screen = GetEngine().GetPointer().Position();
    // A camera at z = -10 gives a depth of 10, which reaches that plane.
    float depth = -camera->GetTransform().Position().z;
    DropAt(camera->ScreenToWorldPoint(Vec3(screen, depth)));
}

void TestBall::FireWeapon3D(InputProcess& input) {
    RayHit hit;
    if (input.Raycast3D(hit))
        DropAt(hit.point);
    else
        Recycle();
}

void TestBall::DropAt(const Vec3& point) {
    GetTransform().SetPosition(point + Vec3(0, _dropHeight, 0));
    Invoke("Recycle", _lifeTime);
}

} // namespace sm
