#include "game/weapons/C4.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"
#include "game/weapons/C4Manager.h"

namespace sm {

void C4::Describe(Fields<C4>& f) {
    WeaponBase::Describe(f);
    Explosive::DescribeExplosive(f);
    f.Field("_BlastPsPrefab", &C4::_BlastPsPrefab);
    f.Field("_explosion", &C4::_explosion);
    f.Field("_shakeAmount", &C4::_shakeAmount);
    f.Field("_fj", &C4::_fj);
    f.Field("_placeSound", &C4::_placeSound);
    f.Field("_beepSound", &C4::_beepSound);
    f.Field("_beepInterval", &C4::_beepInterval);
    f.Method("Detonate", &C4::Detonate);
    f.Method("Beep", &C4::Beep);
}

void C4::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(GetGameObject().GetComponent<Rigidbody>() != nullptr, "_fj",
                "a Rigidbody beside the charge, for its joint to hold");
    CheckExplosive(ctx);
    ctx.Require(bool(_BlastPsPrefab), "_BlastPsPrefab",
                "the effect of the blast (an object with a pooled effect)");
    ctx.Require(bool(_explosion), "_explosion", "the sound of the blast (a clip)");
    ctx.Require(_shakeAmount >= 0, "_shakeAmount", "a camera shake of 0 or more");
    ctx.Require(bool(_fj), "_fj", "the fixed joint that holds the charge (on its own object)");
    ctx.Require(!_fj || &_fj->GetGameObject() == &GetGameObject(), "_fj",
                "a fixed joint on the charge's own object");
    ctx.Require(bool(_placeSound), "_placeSound", "the sound of the charge sticking (a clip)");
    ctx.Require(bool(_beepSound), "_beepSound", "the charge's beep (a clip)");
    ctx.Require(_beepInterval > 0, "_beepInterval", "seconds between beeps, above 0");
}

// A charge back from the pool holds nothing: its joint waits for the next placing, so that it
// is not held where the pool last left it.
void C4::Initialise() {
    _alive = true;
    if (FixedJoint* joint = _fj.Get())
        joint->SetEnabled(false);
}

// A car that drives off the street goes back to the pool with the joint still naming it; when
// it is handed out again the joint would drag the charge across the city to it. The charge
// lets go and stays where the car left it.
void C4::OnFixedUpdate() {
    FixedJoint* joint = _fj.Get();
    Rigidbody* holder = joint ? joint->connectedBody.Get() : nullptr;
    if (holder && !holder->GetGameObject().ActiveInHierarchy())
        joint->Connect(nullptr);
}

void C4::FireWeapon2D(InputProcess& inputProcess) {
    _alive = true;
    Camera* camera = inputProcess.GetCamera();
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    RayHit hit;
    if (camera && physics) {
        Vec3 origin = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
        if (physics->Raycast(origin, Vec3(0, 0, 1), kReach, hit, _blastHitLayerMask)) {
            C4Manager::AddC4(*this);
            StickTo(hit);
            return;
        }
    }
    // Nothing to stick to: the charge is gone, not returned (its cooldown runs all the same).
    GetScene().Destroy(GetGameObject());
}

void C4::FireWeapon3D(InputProcess& inputProcess) {
    RayHit ignored;
    inputProcess.Raycast3D(ignored);
}

void C4::StickTo(const RayHit& hit) {
    GetTransform().SetPosition(hit.point);
    if (FixedJoint* joint = _fj.Get())
        joint->Connect(hit.rigidbody);
    AudioController::Play(_placeSound);
    InvokeRepeating("Beep", _beepInterval, _beepInterval);
}

void C4::Beep() {
    if (_alive)
        AudioController::Play(_beepSound);
}

void C4::Detonate() {
    if (!_alive)
        return;
    Blast(GetTransform().Position());
    _alive = false;
    CancelInvoke("Beep");
    AudioController::PlayAt(_explosion, GetTransform().Position());
    ShakeManager::_shakeIntensity += _shakeAmount;
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_BlastPsPrefab.Get(), GetTransform().Position(), math::Identity());
    Recycle();
}

void C4::Blast(const Vec3& blastPosition) {
    Explode(*this, blastPosition, blast::kC4);
}

bool C4::CheckDisintegrate(Rigidbody& body) {
    return Disintegrate(*this, body, GetTransform().Position(), blast::kC4);
}

} // namespace sm
