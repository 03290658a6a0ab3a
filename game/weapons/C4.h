#pragma once
// One C4 charge. A side-on tap sticks it with a fixed joint to whatever the tap points at (a
// storey, a piece, a car), where it blinks and beeps until the menu's detonate button sets
// the placed charges off one after another (C4Manager), or until the storey it sits under
// breaks. Its blast is the C4 kind: cars in it are destroyed at once. In 3D it places
// nothing (the strip offers it side-on only).

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsJoint.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/Explosion.h"

namespace sm {

class C4 : public WeaponBase, public Explosive {
public:
    static constexpr const char* kTypeName = "C4";
    /// How far into the side-on scene a tap looks for something to stick to.
    static constexpr float kReach = 100;

    Ref<Recyclable> _BlastPsPrefab;
    ClipPtr _explosion;
    float _shakeAmount = 1;
    Ref<FixedJoint> _fj;
    /// Played when the charge sticks, and every `_beepInterval` seconds while it is armed.
    ClipPtr _placeSound;
    ClipPtr _beepSound;
    float _beepInterval = 1;
    bool _alive = true;

    static void Describe(Fields<C4>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void Initialise() override;
    void OnFixedUpdate() override;
    void FireWeapon(InputProcess& inputProcess) override { WeaponBase::FireWeapon(inputProcess); }
    /// Explodes now, unless it already has.
    void Detonate();
    void Blast(const Vec3& blastPosition);
    bool CheckDisintegrate(Rigidbody& body);
    void Beep();

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Asks for the point under the pointer and ignores it: nothing is placed.
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    /// Sticks to what the ray hit: to its rigid body, or to the world where there is none.
    void StickTo(const RayHit& hit);
};

} // namespace sm
