/*
 * Passes a component's sound settings and play calls on to a mixer source, made in OnCreate and
 * given up in OnDestroy. Each call looks the mixer up afresh and does nothing without one, so
 * components also work in an engine with no sound output. Setters store their value first, so one
 * set before creation still reaches the source.
 */
#include "engine/audio/AudioSource.h"

#include "engine/scene/Engine.h"

namespace sm {

Mixer* AudioSource::Mix() const {
    SoundOutput* out = GetEngine().Service<SoundOutput>();
    return out ? &out->GetMixer() : nullptr;
}

void AudioSource::Apply() {
    if (Mixer* m = Mix(); m && source_) {
        m->SetVolume(source_, volume);
        m->SetPitch(source_, pitch);
        m->SetMuted(source_, mute);
    }
}

void AudioSource::OnCreate() {
    if (Mixer* m = Mix())
        source_ = m->CreateSource();
    Apply();
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (Mixer* m = Mix(); m && source_)
        m->DestroySource(source_);
    // Cleared so that later calls find no source and do nothing.
    source_ = {};
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale, float pan) {
    if (Mixer* m = Mix(); m && source_ && c)
        m->PlayOneShot(source_, c, volumeScale, 1.0f, pan);
}

void AudioSource::Play() {
    Mixer* m = Mix();
    if (!m || !source_ || !clip)
        return;
    // Stop() asks the mixer to end only the loop, not a clip started here.
    if (!loop) {
        m->PlayOneShot(source_, clip);
        return;
    }
    m->SetLoopClip(source_, clip);
    m->StartLoop(source_);
}

void AudioSource::Stop() {
    if (Mixer* m = Mix(); m && source_)
        m->StopLoop(source_);
}

bool AudioSource::IsLooping() const {
    Mixer* m = Mix();
    return m && source_ && m->IsLooping(source_);
}

void AudioSource::SetPitch(float p) {
    pitch = p;
    Apply();
}

void AudioSource::SetVolume(float v) {
    volume = v;
    Apply();
}

void AudioSource::SetMute(bool m) {
    mute = m;
    Apply();
}

void AudioSource::SetClip(ClipPtr c) {
    clip = std::move(c);
    // With no loop running, storing the clip is enough: Play() hands it over.
    if (Mixer* m = Mix(); m && source_ && IsLooping())
        m->SetLoopClip(source_, clip);
}

} // namespace sm
