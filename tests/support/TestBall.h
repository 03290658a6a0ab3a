#pragma once
// A plain weapon for the tests of the firing path end to end: a pooled ball that drops onto the
// tapped point and goes back to the pool after a while.

#include "game/input/WeaponBase.h"

namespace sm {

class TestBall : public WeaponBase {
public:
    static constexpr const char* kTypeName = "TestBall";

    /// How far above the aimed point the ball starts.
    float _dropHeight = 8;
    /// Seconds from the shot to the return to the pool.
    float _lifeTime = 3;

    static void Describe(Fields<TestBall>& f) {
        WeaponBase::Describe(f);
        f.Field("_dropHeight", &TestBall::_dropHeight);
        f.Field("_lifeTime", &TestBall::_lifeTime);
    }

    /// Nothing of a shot outlives it: the pool drops the timed return when the ball goes back.
    void Initialise() override {}

protected:
    void FireWeapon2D(InputProcess& input) override;
    void FireWeapon3D(InputProcess& input) override;

private:
    void DropAt(const Vec3& point);
};

} // namespace sm
