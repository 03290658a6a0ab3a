#pragma once
// Drops from high above the tapped point and, below a fixed height, bursts into bombs thrown
// in random directions; each of them explodes on its own first contact.

#include "game/input/WeaponBase.h"

namespace sm {

class Clusterbomb : public WeaponBase {
public:
    static constexpr const char* kTypeName = "Clusterbomb";
    /// Side-on: where a drop starts, and the height below which it bursts.
    static constexpr float kDropHeight = 34;
    static constexpr float kBurstHeight = 26;
    static constexpr float kDropSpeed = 5;
    static constexpr float kSpin = 100;
    static constexpr float kThrowForce = 500;
    static constexpr float kThrowTorque = 200;

    /// What it bursts into: a pooled object, normally a bomb.
    Ref<Recyclable> _bombObject;
    int _bombsToSpawn = 0;
    /// In 3D: how far above the tapped point it bursts. It falls the side-on distance to get
    /// there; the side-on heights would lie above a 3D camera's view.
    float _burstAboveTarget = 8;

    static void Describe(Fields<Clusterbomb>& f) {
        WeaponBase::Describe(f);
        f.Field("_bombObject", &Clusterbomb::_bombObject);
        f.Field("_bombsToSpawn", &Clusterbomb::_bombsToSpawn);
        f.Field("_burstAboveTarget", &Clusterbomb::_burstAboveTarget);
        f.Method("Detonate", &Clusterbomb::Detonate);
    }

    void CheckLoaded(LoadContext& ctx) const;
    void OnUpdate() override;
    void Initialise() override {}
    void FireWeapon(InputProcess& inputProcess) override { WeaponBase::FireWeapon(inputProcess); }
    void Detonate();
    void FireBomb();

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    /// Drops over the point under the pointer; a tap that hits nothing sends it straight back
    /// to the pool, so that it never bursts where the pool placed it.
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    /// Starts the fall at `start`, to burst below `burstHeight`.
    void Drop(const Vec3& start, float burstHeight);

    float burstHeight_ = kBurstHeight;
};

} // namespace sm
