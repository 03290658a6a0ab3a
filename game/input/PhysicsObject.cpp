/*
 * Ends a loose prop on a hard contact. The collision handler compares the contact's speed with the
 * prop's limit; the burst then clones the effect, sets off the blast, adds sound and shake, and
 * destroys the object last. The blast is either the full explosion shared with other explosives or
 * a plain push on nearby bodies, as a flag in the level data decides.
 */
#include "game/input/PhysicsObject.h"

#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"

#include <glm/geometric.hpp>

namespace sm {

namespace {
/// A gas tank's blast: it flashes, finds bodies on their own objects (a prop is no piece) and
/// hurts the cars it reaches.
const BlastVariant kPropBlast{Color(2, 1, 0, 1),
                              10,
                              true,
                              BlastVariant::Bodies::OwnObject,
                              BlastVariant::Cars::Impact,
                              true,
                              BlastVariant::Order::DisintegrateThenPush};
} // namespace

void PhysicsObject::Describe(Fields<PhysicsObject>& f) {
    f.Field("_destructionForceRequired", &PhysicsObject::_destructionForceRequired);
    f.Field("_destroyEffect", &PhysicsObject::_destroyEffect);
    Explosive::DescribeExplosive(f);
    f.Field("_explodes", &PhysicsObject::_explodes);
    f.Field("_breakSound", &PhysicsObject::_breakSound);
    f.Field("_shakeAmount", &PhysicsObject::_shakeAmount);
}

void PhysicsObject::CheckLoaded(LoadContext& ctx) const {
    const GameObject& o = GetGameObject();
    if (!o.GetComponent<Rigidbody>())
        ctx.Fail("a Rigidbody on \"" + o.Name() + "\" beside its PhysicsObject");
    if (!o.GetComponent<Collider>())
        ctx.Fail("a collider on \"" + o.Name() +
                 "\" itself, which the carrying turns into a "
                 "trigger");
    ctx.Require(_destructionForceRequired >= 0, "_destructionForceRequired",
                "a speed of 0 or more");
    ctx.Require(bool(_destroyEffect), "_destroyEffect", "the effect left where the prop bursts");
    ctx.Require(_shakeAmount >= 0, "_shakeAmount", "a camera shake of 0 or more");
    // A prop that merely pushes may have a force of 0, which means no blast, but still needs a
    // radius above 0.
    if (_explodes)
        CheckExplosive(ctx);
    else {
        ctx.Require(_explosionForce >= 0, "_explosionForce", "a force of 0 or more");
        ctx.Require(_blastRadius > 0, "_blastRadius", "a blast radius above 0");
    }
}

void PhysicsObject::OnCreate() {
    _rb = GetGameObject().GetComponent<Rigidbody>();
    _collider = GetGameObject().GetComponent<Collider>();
}

void PhysicsObject::OnCollisionEnter(const Collision& collision) {
    // Strictly faster: with the default 20, a contact at exactly 20 leaves the prop whole.
    if (glm::length(collision.relativeVelocity) > _destructionForceRequired)
        Burst(collision);
}

void PhysicsObject::Burst(const Collision& collision) {
    // A second contact in the step of the burst finds the prop on its way out.
    if (GetGameObject().Destroying())
        return;
    Transform& t = GetTransform();
    if (GameObject* effect = _destroyEffect.Get())
        GetScene().Instantiate(*effect, t.Position(), t.Rotation());
    // The constructor sets the force to 0, so a prop whose data gives none bursts without a blast.
    // The contact list must not be empty because its first point becomes the blast's centre.
    if (_explosionForce > 0 && !collision.contacts.empty())
        Explode(collision.contacts.front().point);
    AudioController::Play(_breakSound);
    ShakeManager::_shakeIntensity += _shakeAmount;
    Tally::Count(GetScene(), "propsBurst");
    GetScene().Destroy(GetGameObject());
}

void PhysicsObject::Explode(const Vec3& blastPosition) {
    if (_explodes) {
        Explosive::Explode(*this, blastPosition, kPropBlast);
        return;
    }
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return;
    // The body must sit on the same object as the collider found; a collider on a child of its
    // body is passed over.
    for (Collider* c : physics->OverlapSphere(blastPosition, _blastRadius, _blastHitLayerMask))
        if (Rigidbody* body = c->GetGameObject().GetComponent<Rigidbody>())
            body->AddExplosionForce(_explosionForce, blastPosition, _blastRadius, 0,
                                    ForceMode::Force);
}

} // namespace sm
