/*
 * Moves the monster towards _target on each physics step and lets its animation time the beam.
 * Within reach of the target the step raises the glow, sets the animator's parameter and calls
 * FireBeam, which does nothing until BeamState has switched _beamFiring on. ContinueWalking then
 * moves _target beyond the exit, so the same distance test fails, the glow fades and the walk
 * resumes until the monster is recycled. The beam works on a building over several steps: a storey
 * shatters first, and its pieces are vaporised when a later cast meets them.
 */
#include "game/weapons/Monster.h"

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/AudioController.h"
#include "game/frame/Game.h"
#include "game/frame/Layers.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm {

namespace {
constexpr const char* kEmission = "_EmissionAmount";
constexpr const char* kFireBeam = "FireBeam";
// The beam's light pulse only tints the scene: its intensity alone is over its maximum.
constexpr float kPulseIntensity = 5;
constexpr float kPulseMax = 2;
const Color kPulseColour(2, 1, 0, 1);
} // namespace

void Monster::Describe(Fields<Monster>& f) {
    WeaponBase::Describe(f);
    f.Field("_beam", &Monster::_beam);
    f.Field("_footDust", &Monster::_footDust);
    f.Field("_DebrisPsPrefab", &Monster::_DebrisPsPrefab);
    f.Field("_monsterMesh", &Monster::_monsterMesh);
    f.Field("_footstep", &Monster::_footstep);
    f.Field("_fire", &Monster::_fire);
    // The animation reaches these three by name, so the strings must agree with the level data.
    f.Method("WalkShake", &Monster::WalkShake);
    f.Method("BeamState", &Monster::BeamState);
    f.Method("ContinueWalking", &Monster::ContinueWalking);
}

void Monster::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    const Transform& self = GetTransform();
    ctx.Require(bool(_beam) && _beam->GetTransform().IsChildOf(self), "_beam",
                "the beam's particle effect, inside the monster");
    // all_of holds for an empty list, so emptiness needs its own test.
    ctx.Require(!_footDust.empty() && std::all_of(_footDust.begin(), _footDust.end(),
                                                  [&](const Ref<ParticleSystem>& d) {
                                                      return d && d->GetTransform().IsChildOf(self);
                                                  }),
                "_footDust", "a dust effect inside the monster for each foot");
    ctx.Require(bool(_DebrisPsPrefab), "_DebrisPsPrefab",
                "the dust left where the beam vaporises a piece (a pooled effect)");
    ctx.Require(bool(_monsterMesh) && _monsterMesh->SharedMaterial() != nullptr &&
                    _monsterMesh->GetTransform().IsChildOf(self),
                "_monsterMesh", "the body's renderer inside the monster, with a material");
    ctx.Require(GetGameObject().GetComponent<Animator>() != nullptr, "type",
                "an Animator beside the Monster, playing its walk and its beam");
    ctx.Require(bool(_footstep), "_footstep", "the sound of a footfall (a clip)");
    ctx.Require(bool(_fire), "_fire", "the sound of the beam (a clip)");
}

// Every part drawn in the body's material shares the body's own copy, so they glow as one.
void Monster::OnCreate() {
    RendererComponent* body = _monsterMesh.Get();
    if (!body)
        return;
    // Read before GetMaterial: once the body has its own copy, its shared material would no longer
    // match that of the other parts.
    std::shared_ptr<Material> shared = body->SharedMaterial();
    std::shared_ptr<Material> own = body->GetMaterial();
    for (RendererComponent* r : GetGameObject().GetComponentsInChildren<RendererComponent>(true))
        if (r->SharedMaterial() == shared)
            r->SetSharedMaterial(own);
}

void Monster::Initialise() {
    _mat = _monsterMesh ? _monsterMesh->GetMaterial() : nullptr;
    _animator = Ref<Animator>(GetGameObject().GetComponent<Animator>());
    _delay = 0;
    _playSound = false;
}

void Monster::FireWeapon2D(InputProcess& inputProcess) {
    // Whole-number division groups the cities in threes: 6, 7 and 8 give layout 2 and the lower
    // street, while city 5 gives 1 and the usual height.
    const float y = CityController::_currentCity / 3 == kHarbourLayout ? kHarbourStreetY : kStreetY;
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    const Vec3 tapped = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    // The target shares the entry's height and depth, so the walk runs along x alone. The arrival
    // test measures all three coordinates and relies on this.
    _target = Vec3(tapped.x, y, kStreetZ);
    Transform& t = GetTransform();
    t.SetPosition(Vec3(kEntryX, y, kStreetZ));
    t.SetRotation(t.Rotation() * math::Euler(0, -90, 0));
}

void Monster::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(Vec3(hit.point.x, kHeight3D, hit.point.z));
}

void Monster::OnFixedUpdate() {
    const float dt = GetTime().DeltaTime();
    // Moving comes first, so the arrival and exit tests below see this step's position.
    Move(dt);
    const Vec3 at = GetTransform().Position();
    const float glow = Glow();
    if (glm::distance(at, _target) < kArrived) {
        // The glow gains 1 a second, so it takes 4 seconds to go from dark to full.
        SetGlow(std::clamp(glow + dt, 0.0f, kMaxGlow));
        if (Animator* animator = _animator.Get())
            animator->SetBool(kFireBeam, true);
        FireBeam();
        // _playSound means the sound has already been started; it stays set until Initialise,
        // giving one sound per outing.
        if (!_playSound) {
            AudioController::Play(_fire);
            _playSound = true;
        }
    } else {
        // Fades by a share of what is left: at a step of 0.02 a glow of 4 drops to 3.92, and it
        // cannot fall below zero.
        SetGlow(glow - glow * std::clamp(dt, 0.0f, 1.0f));
    }
    // The exit target at -39 lies 1 unit past this line, more than the arrival distance of 0.5, so
    // the monster is recycled before it could count as arrived and fire again.
    if (at.x < kGoneX)
        Recycle();
}

// The stop is decided on x alone; the slow approach then closes in on all three coordinates.
void Monster::Move(float dt) {
    Transform& t = GetTransform();
    Vec3 p = t.Position();
    // For a target at x = 5 the steady walk lasts until x = 7. From there each step covers the
    // fraction dt of the remaining way, which takes about 1.4 seconds to come within 0.5 and
    // cannot overshoot.
    if (p.x > _target.x + kApproach)
        p.x -= kWalkSpeed * dt;
    else
        p += (_target - p) * std::clamp(dt, 0.0f, 1.0f);
    t.SetPosition(p);
}

float Monster::Glow() const {
    return _mat ? _mat->GetFloat(kEmission) : 0;
}

void Monster::SetGlow(float glow) {
    if (_mat)
        _mat->SetFloat(kEmission, glow);
}

void Monster::WalkShake(int footIndex) {
    ShakeManager::_shakeIntensity += kStepShake;
    AudioController::Play(_footstep);
    // The foot number comes from the animation; one without a dust effect still shakes and sounds.
    if (footIndex >= 0 && size_t(footIndex) < _footDust.size())
        if (ParticleSystem* dust = _footDust[size_t(footIndex)].Get())
            dust->Play();
}

// Turning the beam off leaves its effect to play out by itself.
void Monster::BeamState() {
    // One call serves for both start and stop, so the animation must make them in pairs; an odd
    // count leaves the beam firing.
    _beamFiring = !_beamFiring;
    if (_beamFiring)
        if (ParticleSystem* beam = _beam.Get())
            beam->Play();
}

void Monster::ContinueWalking() {
    const Vec3 p = GetTransform().Position();
    // Keeping the current height and depth makes the way out straight. Clearing the parameter
    // alone would not do, since a monster still at its target sets it again on the next step.
    _target = Vec3(kExitX, p.y, p.z);
    if (Animator* animator = _animator.Get())
        animator->SetBool(kFireBeam, false);
}

void Monster::FireBeam() {
    if (!_beamFiring)
        return;
    Pulse();
    const ParticleSystem* beam = _beam.Get();
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!beam || !physics)
        return;
    // Clears the last step's hits, whose object pointers may be stale by now. The fixed buffer
    // also limits a step to 50 hits.
    _hits.fill(RayHit{});
    const Transform& from = beam->GetTransform();
    const int n =
        physics->SphereCastAll(from.Position(), kBeamRadius, from.Forward(), kBeamReach, _hits);
    // Destruction waits for the end of the step, so every hit object outlives the loop.
    for (int i = 0; i < n; ++i)
        if (GameObject* hit = _hits[size_t(i)].gameObject)
            HitObject(*hit);
}

void Monster::Pulse() {
    // Counts down only while the beam fires. From a delay of 0 the first firing step pulses at
    // once, then four pulses a second add 0.18 shake each.
    _delay -= GetTime().DeltaTime();
    if (_delay > 0)
        return;
    SkyChanger::LightUpdate(kPulseIntensity, kPulseColour, kPulseMax);
    _delay = kPulseInterval;
    ShakeManager::_shakeIntensity += kBeamShake;
}

void Monster::HitObject(GameObject& hit) {
    if (BuildingBlock* storey = hit.GetComponent<BuildingBlock>()) {
        storey->Shatter(0); // its pieces are vaporised on the steps that follow
        return;
    }
    // Anything that is neither a storey nor a loose piece passes through the beam unharmed.
    if (hit.Layer() != layers::kPieces)
        return;
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_DebrisPsPrefab.Get(), hit.GetTransform().Position(), math::Identity());
    GetScene().Destroy(hit);
    Tally::Count(GetScene(), "piecesVaporised");
}

} // namespace sm
