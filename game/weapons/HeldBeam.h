#pragma once
// A beam the player holds on the city, the pattern both the particle beam and the gravity
// beam follow. One beam object lives in the scene; a pooled weapon switches it on, feeds it
// the pointer every frame and switches it off. While on, the beam eases towards the pointer,
// tints the scene light and, from kHitDelay seconds after it came on, hits every frame; a beam
// switched off before its first hit hits once then, so a tap gives exactly one hit. The two
// beams differ only in their Traits and in what one hit does (FireBeam).
//
// Level data: the beam's looping particle effect (under each beam's own field name) and the
// clip the audio controller's hold player loops while the beam is on:
//   {"type": "ParticleBeam", "_particleBeam": "Column/Core", "_audio": "ParticleBeamHum", ...}
// Every particle effect on the beam object and below it starts and stops with the beam; the
// named one alone says whether the beam is on.

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class HeldBeam : public Component {
public:
    /// Seconds from switching on to the first hit.
    static constexpr float kHitDelay = 0.2f;

    /// How one beam follows the pointer and tints the light.
    struct Traits {
        /// Share of the remaining way covered per second of frame time (clamped to 1 a frame).
        float follow;
        /// Whether the beam follows the pointer in height too; else its height stays put.
        bool followsHeight;
        /// The light flash of every frame the beam is positioned.
        float glow;
        Color glowColour;
        float glowMax;
    };

    Ref<ParticleSystem> _beam;
    ClipPtr _audio;
    float _hitDelay = kHitDelay;

    /// Gathers the effects below it, which are made after it.
    void OnStart() override;

    /// Whether the beam is on: its effect emits (what is left of it fading out does not count).
    bool IsActive() const;
    /// Switches the beam on where the pointer aims at `at`; each beam keeps what it keeps.
    virtual void ActivateAt(const Vec3& at) = 0;
    /// Each frame the pointer is held: ease towards `pos`, glow, then count down or hit.
    void PositionBeam(const Vec3& pos);
    /// Switches the beam off, with one hit when none came while it was on.
    void Deactivate();
    /// One hit.
    virtual void FireBeam() = 0;

protected:
    explicit HeldBeam(const Traits& traits) : traits_(traits) {}

    template <class T> static void DescribeBeam(Fields<T>& f, const char* effectField) {
        f.Field(effectField, &HeldBeam::_beam);
        f.Field("_audio", &HeldBeam::_audio);
    }
    /// The effect loops (a beam held for long stays visible) and the hold sound is there.
    void CheckBeam(LoadContext& ctx, const char* effectField) const;

    /// Switches the beam on at exactly `pos`.
    void Activate(const Vec3& pos);

private:
    void PlayEffects(bool on);
    void Hold(bool on);

    Traits traits_;
    std::vector<Ref<ParticleSystem>> effects_;
};

} // namespace sm
