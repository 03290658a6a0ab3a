/*
 * Carries a held beam through its cycle: Activate places it and starts effects and sound,
 * PositionBeam moves it each frame and fires once the delay has run out, and Deactivate stops it.
 * _hitDelay links the three: Activate refills it, PositionBeam counts it down, and Deactivate
 * fires one hit if some is left.
 */
#include "game/weapons/HeldBeam.h"

#include "game/frame/AudioController.h"
#include "game/ui/SkyChanger.h"

#include <algorithm>

namespace sm {

void HeldBeam::OnStart() {
    effects_.clear();
    for (ParticleSystem* p : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        effects_.emplace_back(p);
}

void HeldBeam::CheckBeam(LoadContext& ctx, const char* effectField) const {
    const ParticleSystem* beam = _beam.Get();
    // PlayEffects reaches only effects on this object or below it; a beam effect elsewhere would
    // not be started, and IsActive reads that effect.
    ctx.Require(beam && beam->Settings().looping && beam->GetTransform().IsChildOf(GetTransform()),
                effectField, "the beam's looping particle effect, on the beam object or below it");
    ctx.Require(bool(_audio), "_audio", "the sound looped while the beam is on (a clip)");
}

bool HeldBeam::IsActive() const {
    const ParticleSystem* beam = _beam.Get();
    return beam && beam->IsEmitting();
}

void HeldBeam::Activate(const Vec3& pos) {
    _hitDelay = kHitDelay;
    PlayEffects(true);
    GetTransform().SetPosition(pos);
    Hold(true);
}

void HeldBeam::PositionBeam(const Vec3& pos) {
    if (!IsActive())
        return;
    const float dt = GetTime().DeltaTime();
    // With follow at 5, a 0.02 second frame covers a tenth of the way; a 0.25 second frame gives
    // 1.25, which unclamped would overshoot the pointer.
    const float t = std::clamp(dt * traits_.follow, 0.0f, 1.0f);
    Transform& transform = GetTransform();
    Vec3 at = transform.Position();
    Vec3 to = traits_.followsHeight ? pos : Vec3(pos.x, at.y, pos.z);
    transform.SetPosition(at + (to - at) * t);
    SkyChanger::LightUpdate(traits_.glow, traits_.glowColour, traits_.glowMax);
    // The frame that uses up the delay does not fire yet. At 0.06 seconds a frame, four frames
    // bring 0.2 below zero and the fifth hits.
    if (_hitDelay > 0)
        _hitDelay -= dt;
    else
        FireBeam();
}

void HeldBeam::Deactivate() {
    PlayEffects(false);
    Hold(false);
    if (_hitDelay > 0)
        FireBeam();
}

void HeldBeam::PlayEffects(bool on) {
    for (auto& ref : effects_)
        if (ParticleSystem* p = ref.Get()) {
            if (on)
                p->Play();
            else
                p->Stop();
        }
}

// The audio controller's hold player carries the sound of whichever beam is on.
void HeldBeam::Hold(bool on) {
    AudioController* audio = AudioController::Controller.Get();
    AudioSource* hold = audio ? audio->_holdAudio.Get() : nullptr;
    // Without a hold player the beam works silently.
    if (!hold)
        return;
    if (on) {
        hold->SetClip(_audio);
        hold->Play();
    } else {
        hold->Stop();
    }
}

} // namespace sm
