// A bare copy of the world, for measuring what the library alone takes for a step.

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <chrono>

namespace sm {

using namespace physics;

namespace {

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

std::unique_ptr<btRigidBody> CopyBody(const btRigidBody& from) {
    const btScalar inverse = from.getInvMass();
    const btVector3 inertia = from.getInvInertiaDiagLocal();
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
    to->setFlags(from.getFlags());
    to->setGravity(from.getGravity());
    to->forceActivationState(from.getActivationState());
    to->setDeactivationTime(from.getDeactivationTime());
    return to;
}

} // namespace

std::vector<double> PhysicsWorld::BareStepTimesMs(float dt, int warmUp, int steps) const {
    const Impl& w = *impl_;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(
        const_cast<PairFilter*>(&w.pairFilter));
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bare(&dispatcher, &broadphase, &solver, &config);
    bare.setGravity(w.world->getGravity());
    bare.setForceUpdateAllAabbs(false);

    std::vector<std::unique_ptr<btCollisionObject>> copies;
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

    for (int i = 0; i < warmUp; ++i)
        bare.stepSimulation(dt, 0, dt);
    std::vector<double> times;
    times.reserve(size_t(std::max(steps, 0)));
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        bare.stepSimulation(dt, 0, dt);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }

    for (auto& copy : copies) {
        if (btRigidBody* body = btRigidBody::upcast(copy.get()))
            bare.removeRigidBody(body);
        else
            bare.removeCollisionObject(copy.get());
    }
    return times;
}

} // namespace sm
