// Wheel colliders: the library's ray-cast vehicle, one per body that has wheels.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <cmath>

namespace sm {

using namespace physics;

// Finds the nearest hit along a wheel's ray, passing over the chassis itself and triggers. A null
// return means no hit and leaves `result` untouched.
void* physics::CastWheelRay(const btCollisionWorld& world, int chassis, int group, int mask,
                            const btVector3& from, const btVector3& to,
                            btVehicleRaycaster::btVehicleRaycasterResult& result) {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
        int body;
        Closest(const btVector3& a, const btVector3& b, int self)
            : ClosestRayResultCallback(a, b), body(self) {}
        // The base test applies the group and mask set below. Without the index test the ray could
        // hit the chassis it starts from, and without the trigger test a wheel could stand on a
        // trigger volume.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return ClosestRayResultCallback::needsCollision(proxy) && o->getUserIndex() != body &&
                   !(o->getUserIndex3() & kTrigger);
        }
    };
    Closest closest(from, to, chassis);
    closest.m_collisionFilterGroup = group;
    closest.m_collisionFilterMask = mask;
    world.rayTest(from, to, closest);
    if (!closest.hasHit())
        return nullptr;
    result.m_hitPointInWorld = closest.m_hitPointWorld;
    result.m_hitNormalInWorld = closest.m_hitNormalWorld.normalized();
    // Measured from `from` towards `to`: 0.25 on a ray 2 units long is a hit 0.5 units out.
    result.m_distFraction = closest.m_closestHitFraction;
    return const_cast<btCollisionObject*>(closest.m_collisionObject);
}

// Reads the chassis's layers at each cast, so wheels collide with what the body itself collides
// with, even after its layers change.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    const BodyRecord& chassis = world_.bodies[body_];
    return CastWheelRay(*world_.world, static_cast<int>(body_), world_.FilterGroup(chassis.layers),
                        world_.FilterMask(chassis.layers), from, to, result);
}

// The inWorld flag lets this be called repeatedly without registering the vehicle twice. The
// vehicle of a disabled body stays out.
void PhysicsWorld::Impl::AddVehicleToWorld(BodyRecord& body) {
    if (body.vehicle && body.vehicle->vehicle && !body.vehicle->inWorld && body.enabled) {
        world->addAction(body.vehicle->vehicle.get());
        body.vehicle->inWorld = true;
    }
}

void PhysicsWorld::Impl::RemoveVehicleFromWorld(BodyRecord& body) {
    if (body.vehicle && body.vehicle->inWorld) {
        world->removeAction(body.vehicle->vehicle.get());
        body.vehicle->inWorld = false;
    }
}

// Builds a fresh library vehicle from the wheel records whenever the wheel list changes. Torque
// and steering live in the records, so they carry over. The body must already have a Vehicle.
void PhysicsWorld::Impl::RebuildVehicle(uint32_t slot) {
    BodyRecord& b = bodies[slot];
    // The world keeps a raw pointer to the vehicle, so it has to come out before the reset or the
    // replacement below destroys it.
    RemoveVehicleFromWorld(b);
    Vehicle& v = *b.vehicle;
    if (v.wheels.empty()) {
        b.vehicle.reset();
        return;
    }
    // The library places wheels in the body's frame, which sits at the centre of mass.
    btRaycastVehicle::btVehicleTuning tuning;
    v.vehicle = std::make_unique<btRaycastVehicle>(tuning, b.rigid.get(), &v.raycaster);
    // Axis indices for right, up and forward: x, y and z.
    v.vehicle->setCoordinateSystem(0, 1, 2);
    // Moves wheel positions from the object's frame to the centre of mass. With that centre at (0,
    // 0.5, 0) and no rotation, a wheel at (1, 0, 0) lands at (1, -0.5, 0). Directions take only
    // the rotation.
    const btTransform toBody = b.comFrame.inverse();
    const btMatrix3x3& turn = toBody.getBasis();
    // Adding in list order makes a wheel's place in v.wheels its index in the library vehicle,
    // which Resolve() depends on.
    for (uint32_t ws : v.wheels) {
        const WheelRecord& wheel = wheels[ws];
        const WheelDesc& d = wheel.desc;
        // The axle points along -x so that a positive torque rolls the body along +z.
        btWheelInfo& info = v.vehicle->addWheel(
            toBody * ToBt(d.position), turn * btVector3(0, -1, 0), turn * btVector3(-1, 0, 0),
            d.suspensionDistance, d.radius, tuning, d.steers);
        info.m_suspensionStiffness = d.suspensionStiffness;
        info.m_wheelsDampingCompression = d.suspensionDamping;
        info.m_wheelsDampingRelaxation = d.suspensionDamping;
        info.m_frictionSlip = d.friction;
        // The library wants centimetres here: a distance of 0.3 becomes 30.
        info.m_maxSuspensionTravelCm = d.suspensionDistance * 100;
        info.m_maxSuspensionForce = BT_LARGE_FLOAT;
        // The library takes a force at the rim, so torque is divided by radius: 10 on a wheel of
        // radius 0.5 gives 20.
        info.m_engineForce = wheel.torque / d.radius;
        info.m_steering = wheel.steerDegrees * math::kDeg2Rad;
    }
    AddVehicleToWorld(b);
}

namespace {

struct WheelRef {
    WheelRecord* wheel = nullptr;
    btRaycastVehicle* vehicle = nullptr;
    int index = -1;
};

// Turns a handle into its record, vehicle and library index. A stale handle gives a null wheel, so
// callers test that before touching the other two.
WheelRef Resolve(PhysicsWorld::Impl& w, WheelId id) {
    WheelRecord* wheel = w.wheels.Find(id.index, id.generation);
    if (!wheel)
        return {};
    Vehicle& v = *w.bodies[wheel->body].vehicle;
    const auto at = std::find(v.wheels.begin(), v.wheels.end(), id.index);
    return {wheel, v.vehicle.get(), static_cast<int>(at - v.wheels.begin())};
}

} // namespace

WheelId PhysicsWorld::AddWheel(BodyId id, const WheelDesc& d) {
    Impl& w = *impl_;
    BodyRecord* b = w.Find(id);
    // Infinity would pass the comparisons alone, hence the finite tests. The radius may not be
    // zero because torque is divided by it.
    const bool valid = math::IsFinite(d.position) && std::isfinite(d.radius) && d.radius > 0 &&
                       std::isfinite(d.suspensionDistance) && d.suspensionDistance >= 0 &&
                       std::isfinite(d.suspensionStiffness) && d.suspensionStiffness >= 0 &&
                       std::isfinite(d.suspensionDamping) && d.suspensionDamping >= 0 &&
                       std::isfinite(d.friction) && d.friction >= 0;
    if (!b || !valid) {
        log::Error("physics: wheel refused: it needs an existing body, a radius above zero and "
                   "finite, non-negative suspension and friction");
        return {};
    }
    const auto key = w.wheels.Emplace();
    w.wheels[key.index].body = id.index;
    w.wheels[key.index].desc = d;
    // The first wheel creates the Vehicle; RebuildVehicle() then fills in its library part.
    if (!b->vehicle)
        b->vehicle = std::make_unique<Vehicle>(w, id.index);
    b->vehicle->wheels.push_back(key.index);
    w.RebuildVehicle(id.index);
    return {key.index, key.generation};
}

void PhysicsWorld::DestroyWheel(WheelId id) {
    Impl& w = *impl_;
    WheelRecord* wheel = w.wheels.Find(id.index, id.generation);
    if (!wheel)
        return;
    // Copied out because the record is gone after Erase().
    const uint32_t body = wheel->body;
    // The slot must leave the list before the rebuild, which reads the record of each slot listed.
    // Removing the last wheel makes the rebuild drop the Vehicle.
    std::erase(w.bodies[body].vehicle->wheels, id.index);
    w.wheels.Erase(id.index);
    w.RebuildVehicle(body);
}

bool PhysicsWorld::IsValid(WheelId id) const {
    return impl_->wheels.Find(id.index, id.generation) != nullptr;
}

void PhysicsWorld::SetMotorTorque(WheelId id, float torque) {
    const WheelRef ref = Resolve(*impl_, id);
    if (!ref.wheel ||
        !impl_->Accept(impl_->bodies[ref.wheel->body], std::isfinite(torque), "motor torque"))
        return;
    // Stored as well as applied, so that a later rebuild can restore it.
    ref.wheel->torque = torque;
    ref.vehicle->applyEngineForce(torque / ref.wheel->desc.radius, ref.index);
    // A sleeping body would not respond to the new force. Zero torque leaves it asleep.
    if (torque != 0)
        impl_->bodies[ref.wheel->body].rigid->activate();
}

float PhysicsWorld::GetMotorTorque(WheelId id) const {
    const WheelRef ref = Resolve(*impl_, id);
    return ref.wheel ? ref.wheel->torque : 0;
}

void PhysicsWorld::SetSteerAngle(WheelId id, float degrees) {
    const WheelRef ref = Resolve(*impl_, id);
    if (!ref.wheel ||
        !impl_->Accept(impl_->bodies[ref.wheel->body], std::isfinite(degrees), "steer angle"))
        return;
    ref.wheel->steerDegrees = degrees;
    ref.vehicle->setSteeringValue(degrees * math::kDeg2Rad, ref.index);
}

float PhysicsWorld::GetSteerAngle(WheelId id) const {
    const WheelRef ref = Resolve(*impl_, id);
    return ref.wheel ? ref.wheel->steerDegrees : 0;
}

bool PhysicsWorld::IsGrounded(WheelId id) const {
    const WheelRef ref = Resolve(*impl_, id);
    return ref.wheel && ref.vehicle->getWheelInfo(ref.index).m_raycastInfo.m_isInContact;
}

Pose PhysicsWorld::GetWheelPose(WheelId id) const {
    const WheelRef ref = Resolve(*impl_, id);
    if (!ref.wheel)
        return {};
    const BodyRecord& b = impl_->bodies[ref.wheel->body];
    const btWheelInfo& info = ref.vehicle->getWheelInfo(ref.index);
    const btTransform& body = b.rigid->getWorldTransform();
    // A wheel in the air hangs at the spring's rest length.
    const btScalar length = info.m_raycastInfo.m_isInContact ? info.m_raycastInfo.m_suspensionLength
                                                             : info.getSuspensionRestLength();
    // The connection point and direction are in the centre-of-mass frame, so they go through the
    // rigid body's transform, not BodyPose().
    const btVector3 center =
        body * info.m_chassisConnectionPointCS + body.getBasis() * info.m_wheelDirectionCS * length;
    // Applied right to left: the wheel spins about its axle, is steered about the up axis, then
    // turns with the body.
    const Quat turn = impl_->BodyPose(b).rotation *
                      math::AngleAxis(ref.wheel->steerDegrees, math::Up()) *
                      math::AngleAxis(info.m_rotation * math::kRad2Deg, math::Right());
    return {FromBt(center), turn};
}

} // namespace sm
