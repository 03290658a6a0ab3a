#pragma once
// A wave that starts at a fixed place of the level and rolls along its own right direction,
// slowing down, until it creeps on and sinks below the ground. Every tenth of a second it
// sweeps around itself: storeys in reach are hurt the more the nearer they are, and every
// loose body it touches is pushed towards +x; the push fades out while the wave is fast.
// Objects on the layer the wave destroys (boats, buoys) go when they are inside it.

#include "engine/audio/AudioSource.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/AreaSweep.h"

namespace sm {

class Tsunami : public WeaponBase, public AreaSweep {
public:
    static constexpr const char* kTypeName = "Tsunami";
    static constexpr float kSweepInterval = 0.1f;
    /// Below this height the wave has sunk and goes back to the pool.
    static constexpr float kSunkHeight = 7;
    /// Above this speed the wave is fast: it slows and its push fades.
    static constexpr float kSlowSpeed = 2;
    /// Push lost per second while fast.
    static constexpr float kPushFade = 10;
    /// Speed lost per second while fast.
    static constexpr float kSlowing = 1 / 1.5f;
    /// Units a second it sinks once slow.
    static constexpr float kSinking = 0.5f;

    ClipPtr _sound;
    float _speed = 5;
    Vec3 _startPos{0};

    float _countToApplyForce = kSweepInterval;
    float _currentCount = 0;
    float _originalSpeed = 0;
    /// The configured push, given back at every use as the speed is: the push fades during a
    /// shot, and without it a wave the pool hands out again would push and break nothing.
    float _originalForce = 0;

    static void Describe(Fields<Tsunami>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnFixedUpdate() override;
    /// What enters the wave meets it from that step on, so both calls wreck it.
    void OnTriggerEnter(Collider& other) override { Wreck(other); }
    void OnTriggerStay(Collider& other) override { Wreck(other); }

    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    /// The sweep around the wave.
    void FindBlocks();
    void Addforce(Rigidbody& body);

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;
    void MoveBody(Rigidbody& body) override { Addforce(body); }

private:
    /// Destroys `other`'s object when it is on the layer the wave destroys.
    void Wreck(Collider& other);

    bool recycleAsked_ = false;
};

} // namespace sm
