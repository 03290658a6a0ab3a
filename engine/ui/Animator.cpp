/*
 * Plays a controller's states on an object: each late update moves the state's clock, fires the
 * clip events it passed, looks for a transition and writes the curves to their targets. Events
 * come first, so a parameter they set counts in the same frame's choice. Parameter values lie in
 * the controller's parameter order, so one index serves both. Reset, Play and transitions all go
 * through Enter, which restarts the clock and drops the cached targets.
 */
#include "engine/ui/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {
/// More loops than this in one frame are skipped rather than replayed event by event.
constexpr float kMostLoopsPerFrame = 100;
} // namespace

void Animator::Describe(Fields<Animator>& f) {
    f.Field("_controller", &Animator::_controller);
    f.Field("_speed", &Animator::_speed);
    f.Field("_unscaledTime", &Animator::_unscaledTime);
}

void Animator::OnCreate() {
    Reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    Reset();
}

void Animator::Reset() {
    values_.clear();
    state_ = -1;
    targets_.clear();
    // Without a controller or states, state_ stays -1, which Advance and the getters test before
    // indexing.
    if (!_controller || _controller->states.empty())
        return;
    for (const AnimatorParameter& p : _controller->parameters)
        values_.push_back(p.initial);
    Enter(_controller->defaultState);
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    fresh_ = true;
    settled_ = false;
    targets_.clear();
    // CurrentClip reads state_, so it must be set by now. One empty slot per curve is made, to be
    // filled by Target on first use.
    if (const AnimationClip* clip = CurrentClip())
        targets_.resize(clip->curves.size());
}

GameObject* Animator::Target(size_t curve, const std::string& path) {
    // Looked up again while missing: what a curve animates may be made after the state began.
    if (GameObject* o = targets_[curve].Get())
        return o;
    Transform* t = path.empty() ? &GetTransform() : GetTransform().Find(path);
    targets_[curve] = t ? &t->GetGameObject() : nullptr;
    return targets_[curve].Get();
}

const AnimationClip* Animator::CurrentClip() const {
    if (!_controller || state_ < 0)
        return nullptr;
    int clip = _controller->states[state_].clip;
    // A state may have no clip; its clock still runs and its transitions still work.
    return clip < 0 ? nullptr : &_controller->clips[clip];
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return _controller && state_ >= 0 ? _controller->states[state_].name : none;
}

float Animator::NormalizedTime() const {
    const AnimationClip* clip = CurrentClip();
    // Not wrapped: two and a half loops give 2.5. Without a clip of some length this is plain
    // seconds, matching the length of 1 in ExitReached.
    return clip && clip->length > 0 ? time_ / clip->length : time_;
}

bool Animator::Play(std::string_view state) {
    int i = _controller ? _controller->FindState(state) : -1;
    if (i < 0)
        return false;
    // Playing the current state again restarts it from 0. The pose is written by a later Advance,
    // not here.
    Enter(i);
    return true;
}

int Animator::Parameter(std::string_view name, AnimatorParameter::Type type) const {
    int i = _controller ? _controller->FindParameter(name) : -1;
    // A parameter of the other type counts as missing. The size check matters when the controller
    // has parameters but no states, since Reset then leaves values_ empty.
    if (i >= 0 && _controller->parameters[i].type == type &&
        static_cast<size_t>(i) < values_.size())
        return i;
    std::string key(name);
    // Warns once per name, as callers may ask every frame.
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        log::Warning("animator on \"" + DescribeRef(&GetGameObject()) + "\" has no " +
                     (type == AnimatorParameter::Type::Int ? "integer" : "boolean") +
                     " parameter \"" + key + "\"");
    }
    return -1;
}

int Animator::GetInteger(std::string_view name) const {
    int i = Parameter(name, AnimatorParameter::Type::Int);
    return i < 0 ? 0 : values_[i];
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameter::Type::Int); i >= 0)
        values_[i] = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameter::Type::Bool);
    return i >= 0 && values_[i] != 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameter::Type::Bool); i >= 0)
        values_[i] = value ? 1 : 0;
}

void Animator::OnLateUpdate() {
    Advance(_unscaledTime ? GetTime().RealDelta() : GetTime().DeltaTime());
}

void Animator::Advance(float dt) {
    if (!_controller || state_ < 0)
        return;
    float from = time_;
    // A negative product counts as 0, so the clock never runs backwards and `from` is at most the
    // new time.
    time_ += std::max(0.0f, dt * _speed * _controller->states[state_].speed);
    // Cleared before events fire, so a Play called by an event can set it again for the state it
    // enters.
    bool includeFrom = fresh_;
    fresh_ = false;
    const AnimationClip* clip = CurrentClip();
    if (clip)
        FireEvents(*clip, from, time_, includeFrom);
    // An event may have destroyed or switched off what plays here.
    if (Destroying() || !IsActiveAndEnabled() || !_controller || state_ < 0)
        return;
    if (int next = ChooseTransition(from, time_); next >= 0) {
        // The state left plays up to this frame first: a clip that ends by switching
        // something off (a window sliding out) must not leave it on when the next one starts.
        if (clip && !settled_)
            Apply(*clip, time_);
        // The new state starts at 0 whatever time was left over, and at most one transition is
        // taken per call. Enter sets fresh_, so events at time 0 fire on the next Advance.
        Enter(next);
        clip = CurrentClip();
        if (clip)
            Apply(*clip, 0);
        return;
    }
    if (clip && !settled_) {
        Apply(*clip, time_);
        // Once a non-looping clip has written its end pose, later frames stop writing its curves,
        // while events and transitions are still checked. With length 0.5, a frame ending at 0.52
        // writes the pose of 0.5 and settles.
        settled_ = !clip->loop && time_ >= clip->length;
    }
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
    if (clip.events.empty())
        return;
    // Events at time t happen at t, t + L, t + 2L ... in a looping clip of length L; an
    // event belongs to the frame whose span (from, to] holds it (the first frame of a state
    // also takes those at its very start).
    float length = clip.loop ? clip.length : 0;
    float firstLoop = 0, lastLoop = 0;
    if (length > 0) {
        firstLoop = std::floor(from / length);
        lastLoop = std::floor(to / length);
        // After a jump from 0 to 250 with length 1, replay starts at loop 150.
        firstLoop = std::max(firstLoop, lastLoop - kMostLoopsPerFrame);
    }
    for (float loop = firstLoop; loop <= lastLoop; ++loop)
        for (const AnimationEvent& e : clip.events) {
            // With length 2 and a span of 3.5 to 4.5, loops 1 and 2 are tried: an event at 0.25
            // gives 2.25, too early, and 4.25, which fires.
            float at = e.time + loop * length;
            bool after = includeFrom ? at >= from : at > from;
            if (!after || at > to)
                continue;
            bool received = false;
            // Copied as references first, because a called method may add or destroy components
            // while we loop.
            std::vector<Ref<Component>> receivers;
            for (auto& c : GetGameObject().Components())
                receivers.emplace_back(c.get());
            // The call stands left of the "or", so components after the first receiver are still
            // called.
            for (auto& r : receivers)
                if (Component* c = r.Get(); c && !c->Destroying())
                    received = c->CallMethod(e.method, e.argument) || received;
            if (!received)
                log::Warning("animation event \"" + e.method + "\" of clip \"" + clip.name +
                             "\": no component of \"" + DescribeRef(&GetGameObject()) +
                             "\" has that method");
        }
}

bool Animator::ExitReached(const AnimatorTransition& t, float from, float to) const {
    if (!t.exitTime)
        return true;
    const AnimationClip* clip = CurrentClip();
    // With no clip, or one of length 0, the exit time is read as seconds.
    float length = clip && clip->length > 0 ? clip->length : 1.0f;
    float a = from / length, b = to / length, exit = *t.exitTime;
    // Stays true once passed, so a condition that is met later can still take the transition.
    if (!clip || !clip->loop)
        return b >= exit;
    // The first pass of the exit point after `a`, in whichever loop.
    float next = exit + std::max(0.0f, std::floor(a - exit) + 1.0f);
    // With exit 0.75, a frame from 2.6 to 2.8 loops looks for 2.75 and leaves; one from 1.8 to 2.1
    // also looks for 2.75 and stays. The floor of 0 above keeps an exit of 1.5 from being pulled
    // into an earlier loop.
    return next <= b;
}

int Animator::ChooseTransition(float from, float to) const {
    auto fits = [&](const AnimatorTransition& t) {
        for (const TransitionCondition& c : t.conditions)
            if (!c.Holds(values_[c.parameter]))
                return false;
        return ExitReached(t, from, to);
    };
    // Any-state transitions go before the state's own, and list order decides within each group.
    // Skipping those that lead to the current state stops one whose conditions stay true from
    // restarting it every frame.
    for (const AnimatorTransition& t : _controller->transitions)
        if (t.from == AnimatorTransition::kAnyState && t.to != state_ && fits(t))
            return t.to;
    for (const AnimatorTransition& t : _controller->transitions)
        if (t.from == state_ && fits(t))
            return t.to;
    return -1;
}

void Animator::Apply(const AnimationClip& clip, float time) {
    // A looping clip wraps, so time 5 with length 2 samples at 1; any other holds its end.
    float local = time;
    if (clip.loop && clip.length > 0)
        local = std::fmod(time, clip.length);
    else
        local = std::min(time, clip.length);
    float value[4];
    for (size_t i = 0; i < clip.curves.size() && i < targets_.size(); ++i) {
        const AnimationCurve& curve = clip.curves[i];
        // A curve without a target is skipped and the others still play.
        if (GameObject* target = Target(i, curve.path)) {
            curve.Sample(local, value);
            curve.property.apply(*target, curve.argument, value);
        }
    }
}

} // namespace sm
