#pragma once
// A giant that walks into the side-on city from its +x end, stops at the tapped place, glows,
// burns through the buildings with the beam from its mouth and walks on out at the -x end.
// Its animation (level data) steps its legs and calls WalkShake at every footfall; asked for
// the beam through its "FireBeam" parameter it plays the beam sequence, which calls
// BeamState when the beam starts and when it stops, then ContinueWalking.
//
// It is offered in the side-on cities only: its walk runs along the strip's street, and a
// monster fired under a perspective camera only stands 47 units over the tapped point.

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Animator.h"
#include "game/input/WeaponBase.h"

#include <array>
#include <memory>
#include <vector>

namespace sm {

class Monster : public WeaponBase {
public:
    static constexpr const char* kTypeName = "Monster";
    /// Where it walks in on the side-on street, and how far behind the storeys.
    static constexpr float kEntryX = 31;
    static constexpr float kStreetZ = 6.2f;
    /// The street's height: the harbour layout's is lower.
    static constexpr float kStreetY = 14.2f;
    static constexpr float kHarbourStreetY = 10;
    static constexpr int kHarbourLayout = 2;
    static constexpr float kHeight3D = 47;
    static constexpr float kWalkSpeed = 3.3f;
    /// The walk gives way to the slow approach this far short of the target.
    static constexpr float kApproach = 2;
    static constexpr float kArrived = 0.5f;
    static constexpr float kMaxGlow = 4;
    /// Where it walks on to after the beam, and where it leaves for the pool.
    static constexpr float kExitX = -39;
    static constexpr float kGoneX = -38;
    static constexpr float kStepShake = 0.35f;
    static constexpr float kBeamShake = 0.18f;
    static constexpr float kPulseInterval = 0.25f;
    static constexpr float kBeamRadius = 0.5f;
    static constexpr float kBeamReach = 100;
    static constexpr size_t kMaxHits = 50;

    Ref<ParticleSystem> _beam;
    /// One per foot, indexed by the foot number the animation gives WalkShake.
    std::vector<Ref<ParticleSystem>> _footDust;
    Ref<Recyclable> _DebrisPsPrefab;
    /// The body's renderer: its material glows, and every part drawn in it glows with it.
    Ref<RendererComponent> _monsterMesh;
    ClipPtr _footstep;
    ClipPtr _fire;

    Vec3 _target{0};
    Ref<Animator> _animator;
    std::shared_ptr<Material> _mat;
    bool _beamFiring = false;
    bool _playSound = false;
    float _delay = 0;
    std::array<RayHit, kMaxHits> _hits{};

    static void Describe(Fields<Monster>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnFixedUpdate() override;

    void Initialise() override;
    /// A footfall of foot `footIndex`.
    void WalkShake(int footIndex);
    void BeamState();
    void ContinueWalking();
    /// One step of the beam's damage, while it fires.
    void FireBeam();

    float Glow() const;

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    void Move(float dt);
    void SetGlow(float glow);
    void HitObject(GameObject& hit);
    void Pulse();
};

} // namespace sm
