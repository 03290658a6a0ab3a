#pragma once
// The basic projectile: launched from the drop position on a ballistic arc to the tapped point,
// it explodes on its first contact. Other settings make the meteor (a spinning rock with a
// trail that ploughs through everything and explodes only on the ground) and the nuke (an
// explosion that also turns the sky).

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/Explosion.h"

#include <vector>

namespace sm {

class Bomb : public WeaponBase, public Explosive {
public:
    static constexpr const char* kTypeName = "Bomb";
    static constexpr const char* kMissileTag = "Missile";
    /// A bomb that falls straight down starts this far above its target.
    static constexpr float kFallHeight = 20;
    /// Seconds of after-nuke sky each nuke adds.
    static constexpr float kNukeSeconds = 20;

    Ref<Recyclable> _BlastPsPrefab;
    float _projectileSpeed = 80;
    bool _changeSky = false;
    bool _fallDirectY = false;
    ClipPtr _explosion;
    float _shakeAmount = 1;
    bool _meteor = false;
    Ref<Transform> _trail;
    /// The point aimed at; kept between uses, so a shot that hits nothing aims where the last did.
    Vec3 _targetPosition{0};
    bool _alive = true;
    std::vector<Ref<ParticleSystem>> _particleSystems;
    Ref<Transform> _originalTrailParent;

    static void Describe(Fields<Bomb>& f);

    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;
    void OnCollisionEnter(const Collision& collision) override;

    void Initialise() override;
    void FireWeapon(InputProcess& inputProcess) override;
    void FireProjectile();
    /// The launch velocity, of length _projectileSpeed, that reaches `target` from `startPos`
    /// along the flatter of the two arcs. A target out of reach at that speed gets the 45°
    /// launch towards it, the farthest that speed carries over level ground; one straight
    /// above and out of reach gets a launch straight up. A target at the start gets none.
    Vec3 GetVelocityToTarget(const Vec3& target, const Vec3& startPos) const;
    void PlayParticleEffects();
    void Blast(const Vec3& blastPosition);
    bool CheckDisintegrate(Rigidbody& body);

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    void ExplodeOnContact(const Collision& collision);
    void ReattachTrail();
    void DetachTrail();
    Vec3 Gravity() const;
};

} // namespace sm
