// A bare copy of the world, for measuring what the library alone takes for a step.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace sm {

using namespace physics;

namespace {

// Builds a second Bullet world from the present state of ours and times plain library steps in it.
// Bodies and other collision objects are copied, but they share their shapes and the pair filter
// with the originals, which must therefore outlive the call. Vehicles are rebuilt last, on the
// copies of their chassis. Everything made here is local to one call: filled, warmed up, stepped
// under a clock, then emptied before the world goes.
void CopyCommon(const btCollisionObject& from, btCollisionObject& to) {
    to.setWorldTransform(from.getWorldTransform());
    to.setInterpolationWorldTransform(from.getWorldTransform());
    to.setCollisionFlags(from.getCollisionFlags());
    to.setFriction(from.getFriction());
    to.setRollingFriction(from.getRollingFriction());
    to.setSpinningFriction(from.getSpinningFriction());
    to.setRestitution(from.getRestitution());
    to.setContactProcessingThreshold(from.getContactProcessingThreshold());
    to.setCcdMotionThreshold(from.getCcdMotionThreshold());
    to.setCcdSweptSphereRadius(from.getCcdSweptSphereRadius());
    // The pair filter reads these: the copy keeps out of the broadphase what ours does.
    to.setUserIndex(from.getUserIndex());
    to.setUserIndex2(from.getUserIndex2());
    to.setUserIndex3(from.getUserIndex3());
}

// Makes a body with the same mass, motion and settings, not yet in any world. Mass and inertia are
// worked back from the inverses the library stores.
std::unique_ptr<btRigidBody> CopyBody(const btRigidBody& from) {
    const btScalar inverse = from.getInvMass();
    const btVector3 inertia = from.getInvInertiaDiagLocal();
    // An inverse of 0 stands for a body that forces cannot move, and the library wants mass 0 for
    // it, so 0 stays 0 and is not divided by. An inverse of 0.5 gives 2.
    auto invert = [](btScalar v) { return v > 0 ? 1 / v : btScalar(0); };
    btRigidBody::btRigidBodyConstructionInfo info(
        invert(inverse), nullptr, const_cast<btCollisionShape*>(from.getCollisionShape()),
        btVector3(invert(inertia.x()), invert(inertia.y()), invert(inertia.z())));
    auto to = std::make_unique<btRigidBody>(info);
    CopyCommon(from, *to);
    to->setLinearVelocity(from.getLinearVelocity());
    to->setAngularVelocity(from.getAngularVelocity());
    to->setLinearFactor(from.getLinearFactor());
    to->setAngularFactor(from.getAngularFactor());
    to->setDamping(from.getLinearDamping(), from.getAngularDamping());
    to->setSleepingThresholds(from.getLinearSleepingThreshold(),
                              from.getAngularSleepingThreshold());
    // These flags include the one that opts out of world gravity. Adding the body to a world reads
    // it, and without it would replace the gravity set below.
    to->setFlags(from.getFlags());
    to->setGravity(from.getGravity());
    // Forced, because the plain setter leaves a body alone whose state is DISABLE_DEACTIVATION.
    to->forceActivationState(from.getActivationState());
    to->setDeactivationTime(from.getDeactivationTime());
    return to;
}

/// A copied vehicle's suspension rays, cast into the copy with the chassis's filter of when
/// it was copied.
class BareWheelRaycaster final : public btVehicleRaycaster {
public:
    // The chassis must already be in a world, since its filter is read from its broadphase proxy.
    // It is remembered by user index, which CopyCommon took over from the original.
    BareWheelRaycaster(const btCollisionWorld& world, const btRigidBody& chassis)
        : world_(world), chassis_(chassis.getUserIndex()),
          group_(chassis.getBroadphaseHandle()->m_collisionFilterGroup),
          mask_(chassis.getBroadphaseHandle()->m_collisionFilterMask) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        return CastWheelRay(world_, chassis_, group_, mask_, from, to, result);
    }

private:
    const btCollisionWorld& world_;
    int chassis_, group_, mask_;
};

/// A vehicle of ours on `chassis`, the copy of its body, with its wheels as they are.
struct BareVehicle {
    // The vehicle keeps a pointer to this, so it comes first: made before the vehicle and
    // destroyed after it. For the same reason a BareVehicle must not move once it is made.
    BareWheelRaycaster raycaster;
    btRaycastVehicle vehicle;

    BareVehicle(const btCollisionWorld& world, const btRaycastVehicle& from, btRigidBody& chassis)
        : raycaster(world, chassis),
          vehicle(btRaycastVehicle::btVehicleTuning(), &chassis, &raycaster) {
        vehicle.setCoordinateSystem(from.getRightAxis(), from.getUpAxis(), from.getForwardAxis());
        btRaycastVehicle::btVehicleTuning tuning;
        for (int i = 0; i < from.getNumWheels(); ++i) {
            const btWheelInfo& w = from.getWheelInfo(i);
            // addWheel returns the new wheel, and assigning the original over it brings the rest
            // across: suspension values, steering, engine force, brake and rotation. The default
            // tuning is overwritten by that.
            vehicle.addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS, w.m_wheelAxleCS,
                             w.m_suspensionRestLength1, w.m_wheelsRadius, tuning,
                             w.m_bIsFrontWheel) = w;
            // What it stood on is found again by the copy's first ray.
            vehicle.getWheelInfo(i).m_raycastInfo.m_groundObject = nullptr;
        }
    }
};

} // namespace

// Returns one wall-clock time in milliseconds per measured step, after warmUp steps that are not
// timed. With steps at zero or below the result is empty.
std::vector<double> PhysicsWorld::BareStepTimesMs(float dt, int warmUp, int steps) const {
    const Impl& w = *impl_;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    // Set before anything is added, as the broadphase can make pairs as soon as an object goes in.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(
        const_cast<PairFilter*>(&w.pairFilter));
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bare(&dispatcher, &broadphase, &solver, &config);
    // Also before the bodies, because adding a body hands it the world's gravity of that moment.
    bare.setGravity(w.world->getGravity());
    // Only active objects get their boxes updated in a step; sleeping ones keep theirs.
    bare.setForceUpdateAllAabbs(false);

    std::vector<std::unique_ptr<btCollisionObject>> copies;
    std::unordered_map<const btRigidBody*, btRigidBody*> copied;
    const btCollisionObjectArray& objects = w.world->getCollisionObjectArray();
    copies.reserve(size_t(objects.size()));
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& from = *objects[i];
        if (from.getUserIndex3() & kLeaving)
            continue; // destroyed, gone at our next step
        const btBroadphaseProxy& proxy = *from.getBroadphaseHandle();
        if (const btRigidBody* body = btRigidBody::upcast(&from)) {
            auto copy = CopyBody(*body);
            bare.addRigidBody(copy.get(), proxy.m_collisionFilterGroup,
                              proxy.m_collisionFilterMask);
            // Added with its flags, a frozen body goes in among the static ones, as ours are
            // treated; the world re-activates added bodies, so their states are put back.
            copy->forceActivationState(body->getActivationState());
            // Lets the vehicles below find the copy of their chassis.
            copied[body] = copy.get();
            copies.push_back(std::move(copy));
        } else {
            auto copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(const_cast<btCollisionShape*>(from.getCollisionShape()));
            CopyCommon(from, *copy);
            copy->forceActivationState(from.getActivationState());
            bare.addCollisionObject(copy.get(), proxy.m_collisionFilterGroup,
                                    proxy.m_collisionFilterMask);
            copies.push_back(std::move(copy));
        }
    }

    // The traffic's suspension rays are cast inside the library's step: the copy casts them too.
    std::vector<std::unique_ptr<BareVehicle>> vehicles;
    for (uint32_t i = 0; i < w.bodies.Capacity(); ++i) {
        if (!w.bodies.IsLive(i) || !w.bodies[i].vehicle || !w.bodies[i].vehicle->inWorld)
            continue;
        // A body that was not copied has no entry, and its vehicle is left out with it.
        const auto chassis = copied.find(w.bodies[i].rigid.get());
        if (chassis == copied.end())
            continue;
        vehicles.push_back(
            std::make_unique<BareVehicle>(bare, *w.bodies[i].vehicle->vehicle, *chassis->second));
        // The world keeps this bare pointer. Each vehicle has its own allocation, so the vector
        // can grow without moving it.
        bare.addAction(&vehicles.back()->vehicle);
    }

    // With no substeps allowed, the library takes dt as one variable step, so each call is a
    // single step of that length.
    for (int i = 0; i < warmUp; ++i)
        bare.stepSimulation(dt, 0, dt);
    std::vector<double> times;
    // Reserved so that the list does not grow between timed steps. A negative count becomes 0
    // first, as it would turn into a huge size_t.
    times.reserve(size_t(std::max(steps, 0)));
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        bare.stepSimulation(dt, 0, dt);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }

    // Locals are destroyed in reverse order, so the vehicles and copies go before the world that
    // points to them. They are taken out by hand first, vehicles ahead of the bodies they drive.
    for (auto& vehicle : vehicles)
        bare.removeAction(&vehicle->vehicle);
    for (auto& copy : copies) {
        if (btRigidBody* body = btRigidBody::upcast(copy.get()))
            bare.removeRigidBody(body);
        else
            bare.removeCollisionObject(copy.get());
    }
    return times;
}

} // namespace sm
