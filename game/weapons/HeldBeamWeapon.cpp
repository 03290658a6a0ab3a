/*
 * Turns one press into a held beam. Firing switches the beam on and stores in _updateBeam how to
 * follow the pointer; OnUpdate runs that each frame until the pointer next goes up or down, then
 * switches the beam off and recycles the weapon.
 */
#include "game/weapons/HeldBeamWeapon.h"

#include "engine/scene/Engine.h"
#include "game/input/InputProcess.h"

namespace sm {

namespace {
// The world point under the pointer in the camera's own plane, brought to depth 0.
Vec3 PointerInPlane(const InputProcess& input) {
    const Camera* camera = input.GetCamera();
    if (!camera)
        return Vec3(0);
    Vec3 w = camera->ScreenToWorldPoint(Vec3(input.GetEngine().GetPointer().Position(), 0));
    return Vec3(w.x, w.y, 0);
}
} // namespace

void HeldBeamWeapon::FireWeapon(InputProcess& inputProcess) {
    // OnUpdate skips this frame, or the press that fired the weapon could also be read as the one
    // that ends it.
    firedOnFrame_ = GetTime().FrameCount();
    WeaponBase::FireWeapon(inputProcess);
}

void HeldBeamWeapon::FireWeapon2D(InputProcess& inputProcess) {
    HeldBeam* beam = Beam();
    if (!beam)
        return;
    beam->ActivateAt(PointerInPlane(inputProcess));
    // Held as Refs because the closure outlives this call; it does nothing once either object is
    // gone.
    _updateBeam = [beam = Ref<HeldBeam>(beam), input = Ref<InputProcess>(&inputProcess)] {
        if (beam && input)
            beam->PositionBeam(PointerInPlane(*input));
    };
}

void HeldBeamWeapon::FireWeapon3D(InputProcess& inputProcess) {
    HeldBeam* beam = Beam();
    RayHit hit;
    if (!beam || !inputProcess.Raycast3D(hit))
        return;
    beam->ActivateAt(hit.point);
    _updateBeam = [beam = Ref<HeldBeam>(beam), input = Ref<InputProcess>(&inputProcess)] {
        RayHit now;
        // While the ray misses, the beam stays put, and its glow, delay and hits pause too.
        if (beam && input && input->Raycast3D(now))
            beam->PositionBeam(now.point);
    };
}

void HeldBeamWeapon::OnUpdate() {
    if (GetTime().FrameCount() == firedOnFrame_)
        return;
    const Pointer& pointer = GetEngine().GetPointer();
    if (pointer.WentUp() || pointer.WentDown()) {
        if (HeldBeam* beam = Beam())
            beam->Deactivate();
        Recycle();
        return;
    }
    if (_updateBeam)
        _updateBeam();
}

} // namespace sm
