#pragma once
// A loose prop with a rigid body (a crate, a barrel, a gas tank): it bursts on its first
// contact faster than it can take, leaving its effect behind and pushing what lies around
// it. A prop marked as explosive bursts as every explosive does (storeys shattered, pieces
// near it crumbled, bodies thrown, the light flashing) instead of merely pushing.
//   {"type": "PhysicsObject", "_destructionForceRequired": 12, "_destroyEffect": "@Splinters",
//    "_explosionForce": 0, "_blastRadius": 5, "_blastHitLayerMask": [0, 9, 18],
//    "_breakSound": "WoodCrackSound"}

#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/weapons/Explosion.h"

namespace sm {

class PhysicsObject : public Component, public Explosive {
public:
    static constexpr const char* kTypeName = "PhysicsObject";

    /// Relative speed of a contact above which the prop bursts, in world units a second.
    float _destructionForceRequired = 20;
    /// Cloned where the prop bursts (a plain clone that cleans itself up).
    Ref<GameObject> _destroyEffect;
    Ref<Rigidbody> _rb;
    Ref<Collider> _collider;
    /// Bursts as an explosion rather than a push; needs the explosive's dust.
    bool _explodes = false;
    ClipPtr _breakSound;
    float _shakeAmount = 0;

    PhysicsObject() { _explosionForce = 0; }

    static void Describe(Fields<PhysicsObject>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void Burst(const Collision& collision);
    void Explode(const Vec3& blastPosition);
};

} // namespace sm
