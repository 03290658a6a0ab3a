/*
 * Sends what enters one portal's trigger volume to the position of its connected portal, with tags
 * as the memory of where a traveller arrived. OnCreate caches the volume and the tag that the
 * later calls rely on, and EnablePortal opens the volume. OnTriggerEnter decides whether a
 * traveller may pass, Send does the move, and OnTriggerExit ends the arrival's immunity.
 */
#include "game/weapons/Portal.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/city/JointsConnected.h"
#include "game/frame/AudioController.h"
#include "game/frame/Tally.h"
#include "game/weapons/Bomb.h"

namespace sm {

namespace {
/// What a portal moves and re-tags for a collider: the object its body is on (a collider on a
/// child moves with its body), or the collider's own object when it has no body.
GameObject& Traveller(Collider& other) {
    Rigidbody* body = other.AttachedRigidbody();
    return body ? body->GetGameObject() : other.GetGameObject();
}

void Replay(ParticleSystem* effect) {
    if (effect)
        effect->Play();
}
} // namespace

void Portal::Describe(Fields<Portal>& f) {
    f.Field("_connectedPortal", &Portal::_connectedPortal);
    f.Field("_particles", &Portal::_particles);
    f.Field("_blastParticles", &Portal::_blastParticles);
    f.Field("_portalSound", &Portal::_portalSound);
}

void Portal::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(bool(_connectedPortal) && _connectedPortal.Get() != this, "_connectedPortal",
                "the other portal (a Portal on another object)");
    ctx.Require(bool(_particles), "_particles", "the effect played when the portal is placed");
    ctx.Require(bool(_blastParticles), "_blastParticles",
                "the effect played when something passes (a particle system)");
    ctx.Require(bool(_portalSound), "_portalSound", "the sound of a passage (a clip)");
    const GameObject& o = GetGameObject();
    const Collider* volume = o.GetComponent<Collider>();
    if (!volume || !volume->isTrigger)
        ctx.Fail("a trigger volume on \"" + o.Name() + "\", the portal's opening");
    // With equal tags, leaving the entrance would already strip the arrival's tag, since
    // OnTriggerExit compares nothing but tags, and the exit could send the traveller straight
    // back.
    if (const Portal* other = _connectedPortal.Get();
        other && other->GetGameObject().Tag() == o.Tag())
        ctx.Fail("a tag on \"" + o.Name() + "\" that differs from the connected portal's");
}

void Portal::OnCreate() {
    _collider = GetGameObject().GetComponent<Collider>();
    _portalTag = GetGameObject().Tag();
}

bool Portal::Placed() const {
    const Collider* volume = _collider.Get();
    return volume && volume->Enabled();
}

void Portal::EnablePortal(const Vec3& pos) {
    // On a first placing the move comes before the volume is enabled, so that it does not open at
    // its old place.
    GetTransform().SetPosition(pos);
    if (Collider* volume = _collider.Get())
        volume->SetEnabled(true);
    Replay(_particles.Get());
    Tally::Count(GetScene(), "portalsPlaced");
}

void Portal::OnTriggerEnter(Collider& other) {
    Portal* exit = _connectedPortal.Get();
    // Only entering is tested: what already stands inside when the exit opens is not sent.
    if (!exit || !exit->Placed())
        return;
    GameObject& traveller = Traveller(other);
    if (traveller.CompareTag(_portalTag))
        return;
    Send(traveller, *exit);
}

void Portal::Send(GameObject& traveller, Portal& exit) {
    // Read before SetTag replaces the tag, because the answer is needed again after the move.
    const bool missile = traveller.CompareTag(Bomb::kMissileTag);
    if (!missile && traveller.CompareTag(kConnectedJointsTag))
        if (JointsConnected* joints = traveller.GetComponent<JointsConnected>())
            joints->ClearConnections();
    // Tagged before the move, so that the exit already ignores the traveller when it appears
    // there.
    traveller.SetTag(exit._portalTag);
    traveller.GetTransform().SetPosition(exit.GetTransform().Position());
    Replay(_blastParticles.Get());
    Replay(exit._blastParticles.Get());
    AudioController::Play(_portalSound);
    // Cleared after the move; otherwise the trail would be drawn as a streak from one portal to
    // the other.
    if (missile)
        if (TrailRenderer* trail = traveller.GetComponentInChildren<TrailRenderer>())
            trail->Clear();
    Tally::Count(GetScene(), "portalPassages");
}

void Portal::OnTriggerExit(Collider& other) {
    GameObject& traveller = Traveller(other);
    // A traveller just sent away carries the exit's tag, so leaving the entrance does not touch
    // it.
    if (traveller.CompareTag(_portalTag))
        traveller.SetTag(kNoPortalTag);
}

} // namespace sm
