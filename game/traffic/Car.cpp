#include "game/traffic/Car.h"

#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/traffic/CarManager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace sm {

void Car::OnCreate() {
    _rb = GetGameObject().GetComponent<Rigidbody>();
    // A fifth of a unit lower than its colliders put it, so a car rolls back onto its wheels
    // instead of tipping over in every bend of the road.
    if (Rigidbody* rb = _rb.Get())
        rb->SetCenterOfMass(rb->CenterOfMass() - GetTransform().Up() / 5.0f);
    _carImpacted = false;
    _originalHp = _hp;
}

void Car::Initialise() {
    _carImpacted = false;
    _hp = _originalHp;
    if (Rigidbody* rb = _rb.Get())
        rb->SetVelocity(GetTransform().Forward() * kCruiseSpeed);
    if (_flyingCar)
        SetGravity(false);
    Tally::Count(GetScene(), "carsActive");
}

void Car::Recycle() {
    if (!InPool())
        Tally::Count(GetScene(), "carsActive", -1);
    Recyclable::Recycle();
}

void Car::Spawn(CarManager& manager) {
    _manager = &manager;
    _hp = kSpawnHp;
    Tally::Count(GetScene(), "carsSpawned");
}

void Car::OnFixedUpdate() {
    if (_carImpacted) {
        if (!OnStreet())
            Brake();
        return;
    }
    Drive();
    if (const CarManager* manager = _manager.Get();
        manager && manager->PastEnd(GetTransform().Position()))
        Recycle();
}

void Car::Drive() {
    if (_flyingCar) {
        if (Rigidbody* rb = _rb.Get())
            rb->SetVelocity(GetTransform().Forward() * kCruiseSpeed);
        return;
    }
    for (const Ref<WheelCollider>& ref : _wheels)
        if (WheelCollider* wheel = ref.Get())
            wheel->SetMotorTorque(kMotorTorque);
}

bool Car::OnStreet() const {
    const CarManager* manager = _manager.Get();
    return !manager || manager->Holds(GetTransform().Position());
}

void Car::Brake() {
    const Rigidbody* rb = _rb.Get();
    float speed = rb ? glm::dot(rb->Velocity(), GetTransform().Forward()) : 0;
    float torque = std::abs(speed) < kStoppedSpeed
                       ? 0.0f
                       : std::clamp(-kBrakeGain * speed, -kMotorTorque, kMotorTorque);
    for (const Ref<WheelCollider>& ref : _wheels)
        if (WheelCollider* wheel = ref.Get(); wheel && wheel->MotorTorque() != torque)
            wheel->SetMotorTorque(torque);
}

// The wheel models hang under their colliders and are drawn where the wheels roll.
void Car::OnLateUpdate() {
    for (const Ref<WheelCollider>& ref : _wheels) {
        WheelCollider* wheel = ref.Get();
        if (!wheel)
            continue;
        Pose pose = wheel->WorldPose();
        for (Transform* model : wheel->GetTransform().Children())
            model->SetPose(pose.position, pose.rotation);
    }
}

void Car::OnCollisionEnter(const Collision& collision) {
    if (_flyingCar)
        SetGravity(true);
    float v = glm::length(collision.relativeVelocity);
    if (v > kWreckingSpeed)
        _hp = 0;
    bool ground = collision.gameObject && collision.gameObject->Layer() == _groundLayer;
    if (v > kHurtingSpeed && !ground)
        Impact(1);
}

void Car::Impact(float damage) {
    CarImpacted();
    _hp -= damage;
    if (_hp <= 0)
        Destroy();
}

void Car::CarImpacted() {
    if (_flyingCar)
        SetGravity(true);
    _carImpacted = true;
}

void Car::Destroy() {
    // Already blown up and back in the pool: a second hit in the same step finds nothing left.
    if (InPool())
        return;
    Transform& t = GetTransform();
    Vec3 at = t.Position();
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_explosion.Get(), at, t.Rotation());
    Blast(at);
    ShakeManager::_shakeIntensity += _shakeAmount;
    AudioController::PlayAt(_explosionSound, at);
    Tally::Count(GetScene(), "carsExploded");
    Recycle();
    // A wreck tumbles; the freedom stays with the instance when the pool hands it out again.
    if (Rigidbody* rb = _rb.Get())
        rb->SetFreeze(rb->freezePosition, AxisSet{});
}

void Car::Blast(const Vec3& blastPosition) {
    Explode(*this, blastPosition, blast::kCar);
}

bool Car::CheckDisintegrate(Rigidbody& body) {
    return Disintegrate(*this, body, GetTransform().Position(), blast::kCar);
}

void Car::SetGravity(bool on) {
    if (Rigidbody* rb = _rb.Get())
        rb->SetUseGravity(on);
}

} // namespace sm
