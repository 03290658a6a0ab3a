#pragma once
// A car of the street traffic. Unhit, it drives along its street (on its wheels, or flying at
// a steady speed with gravity off) and goes back to the pool past either end; only the
// distance along the street counts, so a car that has drifted out of its lane is still on its
// street. Once something hits it, it is left to physics: no longer driven or removed, hurt by
// hard contacts, and it explodes when its hit points run out. Its wheels keep their torque, so
// a hit car drives on, until it leaves its street's ground: there its wheels brake it to a
// stop, rather than let it drive off across the land for ever.

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/Recyclable.h"
#include "game/weapons/Explosion.h"

#include <vector>

namespace sm {

class CarManager;

class Car : public Recyclable, public Explosive, public BlastableCar {
public:
    static constexpr const char* kTypeName = "Car";
    /// Speed along its forward direction when handed out, and a flying car's cruise.
    static constexpr float kCruiseSpeed = 4;
    static constexpr float kMotorTorque = 10;
    /// Hit points a manager gives every car it sends in.
    static constexpr float kSpawnHp = 3;
    /// Relative speeds of a contact that hurt, and that take every hit point.
    static constexpr float kHurtingSpeed = 1;
    static constexpr float kWreckingSpeed = 5;
    /// Torque a braking wheel applies per unit of the car's speed along its heading, and the
    /// speed below which it lets go (so that the car can fall asleep).
    static constexpr float kBrakeGain = 6;
    static constexpr float kStoppedSpeed = 0.2f;

    float _shakeAmount = 1;
    Ref<Recyclable> _explosion;
    ClipPtr _explosionSound;
    bool _flyingCar = false;
    std::vector<Ref<WheelCollider>> _wheels;

    Ref<Rigidbody> _rb;
    Ref<CarManager> _manager;
    float _hp = kSpawnHp;
    float _originalHp = kSpawnHp;
    bool _carImpacted = false;
    int _groundLayer = layers::kGround;

    template <class T> static void Describe(Fields<T>& f) {
        Recyclable::Describe(f);
        f.Field("_explosionForce", &Car::_explosionForce);
        f.Field("_blastRadius", &Car::_blastRadius);
        f.Field("_disintegrateRadius", &Car::_disintegrateRadius);
        f.Field("_blastHitLayerMask", &Car::_blastHitLayerMask);
        f.Field("_DebrisPsPrefab", &Car::_DebrisPsPrefab);
        f.Field("_shakeAmount", &Car::_shakeAmount);
        f.Field("_explosion", &Car::_explosion);
        f.Field("_explosionSound", &Car::_explosionSound);
        f.Field("_flyingCar", &Car::_flyingCar);
        f.Field("_wheels", &Car::_wheels);
        f.Method("Destroy", &Car::Destroy);
        f.Method("CarImpacted", &Car::CarImpacted);
    }

    void OnCreate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    void Initialise() override;
    void Recycle() override;

    void Impact(float damage) override;
    void CarImpacted();
    void Destroy() override;
    void Spawn(CarManager& manager);
    void Blast(const Vec3& blastPosition);
    bool CheckDisintegrate(Rigidbody& body);

private:
    void Drive();
    /// Whether the car is on its street's ground (a car no manager sent in always is).
    bool OnStreet() const;
    /// The wheels' torque against the car's motion along its heading.
    void Brake();
    void SetGravity(bool on);
};

// The look of a car is its template's; these let level data tell its kinds apart.
class Car2 final : public Car {
public:
    static constexpr const char* kTypeName = "Car2";
    static void Describe(Fields<Car2>& f) { Car::Describe(f); }
};
class Car3 final : public Car {
public:
    static constexpr const char* kTypeName = "Car3";
    static void Describe(Fields<Car3>& f) { Car::Describe(f); }
};
class Car4 final : public Car {
public:
    static constexpr const char* kTypeName = "Car4";
    static void Describe(Fields<Car4>& f) { Car::Describe(f); }
};
class Car5 final : public Car {
public:
    static constexpr const char* kTypeName = "Car5";
    static void Describe(Fields<Car5>& f) { Car::Describe(f); }
};
class Car6 final : public Car {
public:
    static constexpr const char* kTypeName = "Car6";
    static void Describe(Fields<Car6>& f) { Car::Describe(f); }
};

} // namespace sm
