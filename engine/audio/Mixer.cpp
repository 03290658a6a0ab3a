/*
 * Mixes the playing one-shots and loops into a stereo buffer and answers the game's calls that
 * start, stop and shape them. Game calls change the source slots and the voice list; Render then
 * walks both, adds each sound through MixClip, stores the position it returns for the next buffer,
 * and hands the sum to Level. The mutex guards all of that state and is not recursive, so the
 * public methods take it once and the private helpers Find, Gain, CountStart and Level expect it
 * to be held already. A public method called from inside another would deadlock.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sm {
namespace {

// NaN needs its own test because std::clamp would let it through, and one NaN gain would spoil the
// whole sum.
float SanitizeVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 16.0f);
}

// The lower bound is above 0, so a sound's own pitch can slow it sixteenfold but not halt it; only
// the master pitch can reach 0.
float SanitizePitch(float pitch) {
    return std::isnan(pitch) ? 1.0f : std::clamp(pitch, 1.0f / 16.0f, 16.0f);
}

float SanitizePan(float pan) {
    return std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
}

/// Left and right gains of a pan: the far side turned down, the near side left as it is.
std::array<float, 2> PanGains(float pan) {
    // A pan of 0.5 gives {0.5, 1}: left is halved and right is untouched. A pan of -1 gives {1,
    // 0}.
    return {std::min(1.0f, 1.0f - pan), std::min(1.0f, 1.0f + pan)};
}

// Adds `clip`, read from frame `position` onwards at `rate` clip frames per output frame and
// linearly interpolated, into `stereo`. A mono clip feeds both channels. Returns the position
// after the last frame mixed; for a one-shot a position at or past the clip's end means it
// has finished. A loop reads on from its last frame into its first, with no gap.
double MixClip(const AudioClip& clip, double position, double rate, std::array<float, 2> gain,
               bool loop, std::span<float> stereo) {
    const size_t frames = clip.Frames();
    const auto channels = static_cast<size_t>(clip.Channels());
    const std::span<const float> s = clip.Samples();
    const auto end = static_cast<double>(frames);
    if (frames == 0)
        return end; // nothing to play: a one-shot is over at once, a loop stays silent
    for (size_t f = 0; f < stereo.size() / 2; ++f) {
        if (position >= end) {
            if (!loop)
                return position;
            // One step can pass the end by more than a whole loop, since the three pitches
            // multiply to as much as 4096, so this takes a remainder instead of subtracting once.
            // In a 100-frame loop, position 346 becomes 46, which also keeps the fraction that
            // makes the seam smooth.
            position = std::fmod(position, end);
        }
        // A silent sound skips the sample work but still advances below, which is how muted sounds
        // keep their place in time.
        if (gain[0] != 0.0f || gain[1] != 0.0f) {
            const auto i = static_cast<size_t>(position);
            // The frame after the last is the first one for a loop. For a one-shot it is `frames`,
            // a marker that is not read but taken as 0 below, so the clip's last step slides to
            // silence.
            const size_t j = i + 1 < frames ? i + 1 : (loop ? 0 : frames);
            const auto frac = static_cast<float>(position - static_cast<double>(i));
            for (size_t c = 0; c < 2; ++c) {
                const size_t from = channels == 1 ? 0 : c;
                const float a = s[i * channels + from];
                const float b = j < frames ? s[j * channels + from] : 0.0f;
                stereo[2 * f + c] += gain[c] * (a + (b - a) * frac);
            }
        }
        position += rate;
    }
    return position;
}

} // namespace

Mixer::Mixer(Settings settings) : settings_(settings) {
    // Limits of at least 1 matter to PlayOneShot: when the voice list is full there is then a
    // front element to erase.
    settings_.maxVoices = std::max<size_t>(settings_.maxVoices, 1);
    settings_.maxVoicesPerClip = std::max<size_t>(settings_.maxVoicesPerClip, 1);
    voices_.reserve(settings_.maxVoices);
}

// The index picks the slot and the generation proves the slot still belongs to this id. The
// pointer is into a vector that CreateSource may grow, so use it only while the lock is held.
Mixer::Source* Mixer::Find(SourceId id) {
    if (id.index >= sources_.size())
        return nullptr;
    Source& s = sources_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const Mixer::Source* Mixer::Find(SourceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

SourceId Mixer::CreateSource() {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (freeSources_.empty()) {
        index = static_cast<uint32_t>(sources_.size());
        sources_.emplace_back();
    } else {
        index = freeSources_.back();
        freeSources_.pop_back();
    }
    Source& s = sources_[index];
    // The reset below must not lose the generation, or an id from the slot's earlier life would
    // match again. If slot 3 was destroyed at generation 1, it comes back as {3, 2}, and {3, 1}
    // stays dead.
    const uint32_t generation = s.generation;
    s = Source{};
    s.generation = generation;
    s.alive = true;
    return {index, generation};
}

void Mixer::DestroySource(SourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (!s)
        return;
    // The voices have to go before the slot is freed: Render looks up a voice's source by index
    // alone, so a leftover voice would take on the settings of the slot's next owner.
    std::erase_if(voices_, [id](const Voice& v) { return v.source == id; });
    s->alive = false;
    s->loopClip.reset();
    // Wraps to 1 and not 0, because generation 0 means "no source".
    s->generation = s->generation == UINT32_MAX ? 1 : s->generation + 1;
    freeSources_.push_back(id.index);
}

bool Mixer::IsAlive(SourceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

void Mixer::CountStart(const AudioClip& clip) {
    ++report_.startedByClip[clip.Name()];
}

bool Mixer::PlayOneShot(SourceId id, ClipPtr clip, float volume, float pitch, float pan) {
    std::lock_guard lock(mutex_);
    if (!Find(id) || !clip)
        return false;
    // Counts across all sources, not just this one. The check comes before the voice limit, so a
    // start that is skipped here does not cost an older voice its place.
    const auto same = std::count_if(voices_.begin(), voices_.end(),
                                    [&](const Voice& v) { return v.clip == clip; });
    if (static_cast<size_t>(same) >= settings_.maxVoicesPerClip) {
        ++report_.voicesSkipped;
        return false;
    }
    if (voices_.size() >= settings_.maxVoices) {
        // New voices are pushed at the back and removals keep the order, so the front is the
        // oldest.
        voices_.erase(voices_.begin());
        ++report_.voicesDropped;
    }
    ++report_.oneShotsStarted;
    // Must come before the push below, which moves `clip` away.
    CountStart(*clip);
    voices_.push_back(
        {std::move(clip), id, SanitizeVolume(volume), SanitizePitch(pitch), SanitizePan(pan), 0.0});
    return true;
}

void Mixer::SetLoopClip(SourceId id, ClipPtr clip) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    // Setting the clip that is already there returns early, so a caller may repeat it without
    // restarting the loop.
    if (!s || s->loopClip == clip)
        return;
    s->loopClip = std::move(clip);
    s->loopPosition = 0.0;
    // Keeps the rule Render relies on: a living source that is looping has a clip. StartLoop keeps
    // it too, by refusing to start without one.
    if (!s->loopClip) {
        s->looping = false;
    } else if (s->looping) {
        ++report_.loopsStarted;
        CountStart(*s->loopClip);
    }
}

void Mixer::StartLoop(SourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (!s || s->looping || !s->loopClip)
        return;
    s->looping = true;
    s->loopPosition = 0.0;
    ++report_.loopsStarted;
    CountStart(*s->loopClip);
}

void Mixer::StopLoop(SourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id))
        s->looping = false;
}

bool Mixer::IsLooping(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    return s && s->looping;
}

void Mixer::SetVolume(SourceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id))
        s->volume = SanitizeVolume(volume);
}

void Mixer::SetPitch(SourceId id, float pitch) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id))
        s->pitch = SanitizePitch(pitch);
}

void Mixer::SetMuted(SourceId id, bool muted) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id))
        s->muted = muted;
}

bool Mixer::IsMuted(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    return s && s->muted;
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    masterVolume_ = SanitizeVolume(volume);
}

void Mixer::SetMasterPitch(float pitch) {
    std::lock_guard lock(mutex_);
    // Unlike SanitizePitch this lets 0 through, which Render treats as a hold.
    masterPitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.0f, 16.0f);
}

void Mixer::SetMasterMuted(bool muted) {
    std::lock_guard lock(mutex_);
    masterMuted_ = muted;
}

bool Mixer::IsMasterMuted() const {
    std::lock_guard lock(mutex_);
    return masterMuted_;
}

size_t Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

MixReport Mixer::Report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

float Mixer::Gain(const Source& source, float volume) const {
    return masterMuted_ || source.muted ? 0.0f : volume * source.volume * masterVolume_;
}

void Mixer::Render(std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    // Drops an odd last sample: of 7 samples, 6 are mixed as 3 frames and the seventh stays at the
    // 0 written above.
    const std::span<float> frames = stereo.first(stereo.size() & ~size_t{1});
    std::lock_guard lock(mutex_);
    // Returning before Level also holds the leveller's gain, so it does not recover during the
    // pause. The frames still count as mixed.
    if (masterPitch_ == 0.0f) { // held: nothing moves on, nothing is heard
        report_.framesMixed += frames.size() / 2;
        return;
    }
    std::erase_if(voices_, [&](Voice& v) {
        // Safe to index without a generation check because DestroySource removes a source's
        // voices. Source settings are read afresh for each buffer, so a change reaches voices that
        // are already playing.
        const Source& s = sources_[v.source.index];
        const float gain = Gain(s, v.volume);
        const std::array<float, 2> pan = PanGains(v.pan);
        v.position = MixClip(*v.clip, v.position, double{v.pitch} * s.pitch * masterPitch_,
                             {gain * pan[0], gain * pan[1]}, false, frames);
        return v.position >= static_cast<double>(v.clip->Frames());
    });
    for (Source& s : sources_)
        if (s.alive && s.looping) {
            const float gain = Gain(s, 1.0f);
            s.loopPosition = MixClip(*s.loopClip, s.loopPosition, double{s.pitch} * masterPitch_,
                                     {gain, gain}, true, frames);
        }
    // Runs once on the finished sum, since the ceiling applies to the sounds together and not to
    // each one.
    Level(frames);
    report_.framesMixed += frames.size() / 2;
}

void Mixer::Level(std::span<float> stereo) {
    // Per frame, the gain recovers towards 1 by this share of what it lacks.
    const float recover =
        settings_.release > 0 ? 1.0f - std::exp(-1.0f / (settings_.release * kMixRate)) : 1.0f;
    // Both channels share one gain, set by the louder, so levelling does not shift the stereo
    // image. With a ceiling of 0.8913, a frame peaking at 1.7826 sets the lack to 0.5 and is
    // halved. The lack carries over between calls, so the gain does not jump where buffers meet.
    for (size_t f = 0; f + 1 < stereo.size(); f += 2) {
        const float loudest = std::max(std::abs(stereo[f]), std::abs(stereo[f + 1]));
        report_.sumPeak = std::max(report_.sumPeak, loudest);
        // Kept as what the gain lacks of 1, which shrinks without stalling on the float
        // steps near 1.
        levelLack_ *= 1.0f - recover;
        // Shrinking by a share would take very long to reach 0. From a lack of 0.5 this cut-off
        // comes after about 13 release times, or 4 seconds at the default 0.3.
        if (levelLack_ < 1e-6f)
            levelLack_ = 0.0f; // back: from here the mix passes bit for bit again
        // Turned down at once: the frame that would pass the ceiling is already under it.
        if (loudest * (1.0f - levelLack_) > settings_.ceiling)
            levelLack_ = 1.0f - settings_.ceiling / loudest;
        if (levelLack_ > 0.0f) {
            const float gain = 1.0f - levelLack_;
            ++report_.framesLevelled;
            report_.leastGain = std::min(report_.leastGain, gain);
            stereo[f] *= gain;
            stereo[f + 1] *= gain;
        }
        report_.peak = std::max({report_.peak, std::abs(stereo[f]), std::abs(stereo[f + 1])});
    }
}

} // namespace sm
