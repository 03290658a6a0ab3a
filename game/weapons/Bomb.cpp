/*
 * Throws a bomb or meteor on an arc to a target and bursts it on contact. The 2D and 3D variants
 * of FireWeapon set _targetPosition from the pointer; FireWeapon places the body and
 * FireProjectile gives it the speed that GetVelocityToTarget works out. A collision leads through
 * ExplodeOnContact to the blast, the effects and Recycle. _alive allows one burst per use, and
 * Initialise sets it again and brings a meteor's trail back.
 */
#include "game/weapons/Bomb.h"

#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/ui/SkyChanger.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace sm {

void Bomb::Describe(Fields<Bomb>& f) {
    WeaponBase::Describe(f);
    Explosive::DescribeExplosive(f);
    f.Field("_BlastPsPrefab", &Bomb::_BlastPsPrefab);
    f.Field("_projectileSpeed", &Bomb::_projectileSpeed);
    f.Field("_changeSky", &Bomb::_changeSky);
    f.Field("_fallDirectY", &Bomb::_fallDirectY);
    f.Field("_explosion", &Bomb::_explosion);
    f.Field("_shakeAmount", &Bomb::_shakeAmount);
    f.Field("_meteor", &Bomb::_meteor);
    f.Field("_trail", &Bomb::_trail);
}

void Bomb::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckBody(ctx);
    CheckExplosive(ctx);
    ctx.Require(bool(_BlastPsPrefab), "_BlastPsPrefab",
                "the effect of the blast (an object with a pooled effect)");
    ctx.Require(bool(_explosion), "_explosion", "the sound of the blast (a clip)");
    ctx.Require(_projectileSpeed > 0, "_projectileSpeed", "a launch speed above 0");
    ctx.Require(_shakeAmount >= 0, "_shakeAmount", "a camera shake of 0 or more");
    ctx.Require(!_meteor || bool(_trail), "_trail", "the meteor's trail (an object inside it)");
}

void Bomb::OnCreate() {
    _particleSystems.clear();
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        _particleSystems.emplace_back(p);
    // Remembered here because DetachTrail later clears the parent, and ReattachTrail needs it.
    if (_meteor && _trail)
        _originalTrailParent = _trail->Parent();
}

void Bomb::Initialise() {
    _alive = true;
    if (_meteor)
        ReattachTrail();
    PlayParticleEffects();
}

void Bomb::PlayParticleEffects() {
    for (auto& ref : _particleSystems)
        if (ParticleSystem* p = ref.Get()) {
            p->Clear();
            p->SetTime(0);
            p->Play();
        }
}

void Bomb::FireWeapon(InputProcess& inputProcess) {
    // A portal may have re-tagged it on an earlier use.
    GetGameObject().SetTag(kMissileTag);
    WeaponBase::FireWeapon(inputProcess);
    Transform& t = GetTransform();
    if (ProjectileDropPosition* drop = ProjectileDropPosition::Instance.Get())
        t.SetPosition(drop->GetTransform().Position());
    // Overrides the drop position: the fall starts straight over the target along the bomb's own
    // up axis.
    if (_fallDirectY)
        t.SetPosition(_targetPosition + t.Up() * kFallHeight);
    // Has to follow the placing above, as the launch speed is worked out from the current
    // position.
    FireProjectile();
    if (_meteor) {
        Random& random = GetRandom();
        // Turned only now, since a random rotation would tilt the up axis used for the start.
        t.SetRotation(random.Rotation());
        Vec3 torque;
        // The integer range leaves out its upper end, so each axis gets a whole number from -5 to
        // 4.
        for (int axis = 0; axis < 3; ++axis)
            torque[axis] = float(random.Range(-5, 5));
        if (Rigidbody* body = GetGameObject().GetComponent<Rigidbody>())
            body->AddTorque(torque, ForceMode::Force);
    }
}

void Bomb::FireWeapon2D(InputProcess& inputProcess) {
    Camera* camera = inputProcess.GetCamera();
    if (!camera)
        return;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
    _targetPosition = Vec3(world.x, world.y, 0);
}

void Bomb::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        _targetPosition = hit.point;
}

void Bomb::FireProjectile() {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    if (!body)
        return;
    Vec3 v = GetVelocityToTarget(_targetPosition, GetTransform().Position());
    // The arc is solved for gravity alone; drag would make the bomb fall short.
    body->SetDrag(0);
    // Ignores mass but adds to the speed the body already has, so the arc is right only for a body
    // at rest.
    body->AddForce(v, ForceMode::VelocityChange);
}

Vec3 Bomb::Gravity() const {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    return physics ? physics->World().Gravity() : Vec3(0, -9.81f, 0);
}

Vec3 Bomb::GetVelocityToTarget(const Vec3& target, const Vec3& startPos) const {
    const float s = _projectileSpeed;
    const Vec3 g = Gravity();
    const Vec3 delta = target - startPos;
    const float g2 = glm::dot(g, g);
    const float d2 = glm::dot(delta, delta);
    // A target at the start would make T zero and the division below fail.
    if (d2 < 1e-12f)
        return Vec3(0);
    if (g2 < 1e-12f)
        return delta / std::sqrt(d2) * s; // no gravity: a straight line
    const float b = glm::dot(delta, g) + s * s;
    const float D = b * b - g2 * d2;
    if (D < 0) {
        // Out of reach: the 45° launch towards the target, the farthest this speed goes
        // over level ground, so the bomb falls as near to the target as it can.
        const Vec3 up = -g / std::sqrt(g2);
        const Vec3 across = delta - up * glm::dot(delta, up);
        const float a2 = glm::dot(across, across);
        // Only a target straight overhead gets here with no sideways part, as one straight below
        // is always within reach.
        if (a2 < 1e-12f)
            return up * s;
        // The sum of two perpendicular unit vectors has length √2, so dividing by it keeps the
        // speed at s.
        return (across / std::sqrt(a2) + up) * (s / std::sqrt(2.0f));
    }
    // The shorter flight time, T² = 2 (b - √D) / |g|², written without the difference of two
    // near-equal numbers that a target close to the start would make of it.
    const float T = std::sqrt(2 * d2 / (b + std::sqrt(D)));
    return delta / T - g * T / 2.0f;
}

void Bomb::OnCollisionEnter(const Collision& collision) {
    // Leaves _alive set, so the meteor can still burst when it reaches the ground.
    if (_meteor && (!collision.gameObject || collision.gameObject->Layer() != layers::kGround))
        return; // ploughs through; what it hits reacts to the contact by itself
    if (!_alive)
        return;
    // Cleared before the burst, so a further contact before the next Initialise does nothing.
    _alive = false;
    ExplodeOnContact(collision);
}

void Bomb::ExplodeOnContact(const Collision& collision) {
    const Vec3 at =
        collision.contacts.empty() ? GetTransform().Position() : collision.contacts[0].point;
    AudioController::PlayAt(_explosion, at);
    Blast(at);
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_BlastPsPrefab.Get(), GetTransform().Position(), math::Identity());
    if (_changeSky) {
        SkyChanger::_nukeSky = true;
        // Added, not set, so bursts close together lengthen the sky change; the shake below adds
        // up the same way.
        SkyChanger::_nukeTimer += kNukeSeconds;
    }
    ShakeManager::_shakeIntensity += _shakeAmount;
    // Before Recycle, so that the trail is no longer under the bomb when the bomb is put away.
    DetachTrail();
    Recycle();
}

void Bomb::Blast(const Vec3& blastPosition) {
    Explode(*this, blastPosition, blast::kBomb);
}

bool Bomb::CheckDisintegrate(Rigidbody& body) {
    // Measured from the bomb's own position, while Explode gets the point of contact.
    return Disintegrate(*this, body, GetTransform().Position(), blast::kBomb);
}

// The trail stays where the bomb burst and fades there: it stops laying new trail and
// sparks, and what it left plays out.
void Bomb::DetachTrail() {
    Transform* trail = _trail.Get();
    if (!trail)
        return;
    // Keeps the world position, so the trail does not jump when it loses its parent.
    trail->SetParent(nullptr, true);
    GameObject& o = trail->GetGameObject();
    for (ParticleSystem* p : o.GetComponentsInChildren<ParticleSystem>())
        p->Stop();
    for (TrailRenderer* r : o.GetComponentsInChildren<TrailRenderer>())
        r->Strip().emitting = false;
}

// Back on the rock for a new fall, with nothing left of the last one.
void Bomb::ReattachTrail() {
    Transform* trail = _trail.Get();
    if (!trail)
        return;
    trail->SetParent(_originalTrailParent.Get(), false);
    trail->SetLocalPosition(Vec3(0));
    for (TrailRenderer* r : trail->GetGameObject().GetComponentsInChildren<TrailRenderer>()) {
        // Cleared after the move and before emitting again, so no streak is drawn from the last
        // burst to the rock.
        r->Clear();
        r->Strip().emitting = true;
    }
}

} // namespace sm
