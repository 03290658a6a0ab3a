#pragma once
// Plays an animation controller (AnimatorController.h) on its object. It runs in the late
// update, so parameters set during the update take effect in the same frame, and what it
// animates is laid out and drawn at the end of that frame.
//
// Each frame: the state's time advances by the frame's duration times the animator's and
// the state's speeds; the clip's events in the time passed are called; then the first
// transition that may fire switches the state (which starts from its beginning); then the
// clip is applied. A clip that has played to its end and does not loop is applied once more
// and then left alone, so that code may move what it animated afterwards.

#include "engine/scene/Component.h"
#include "engine/ui/AnimatorController.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

class Animator final : public Component {
public:
    static constexpr const char* kTypeName = "Animator";

    std::shared_ptr<const AnimatorController> _controller;
    float _speed = 1;
    /// Plays in real time, at the player's pace whatever the game's time scale (the
    /// interface's windows); otherwise in game time (a creature's walk).
    bool _unscaledTime = false;

    static void Describe(Fields<Animator>& f);

    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }
    /// Starts the new controller from its default state and parameter values.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    /// Unknown names (and a boolean asked for as an integer, or the reverse) are logged once
    /// and read as 0 / false.
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);

    /// The playing state's name ("" without a controller).
    const std::string& CurrentState() const;
    /// Seconds since the state began (speeds applied).
    float StateTime() const { return time_; }
    /// Time in clip lengths (1 = the end of the first play).
    float NormalizedTime() const;
    /// Switches to a state by name now; false when there is none of that name.
    bool Play(std::string_view state);

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void Reset();
    void Enter(int state);
    void Advance(float dt);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    int ChooseTransition(float from, float to) const;
    bool ExitReached(const AnimatorTransition& t, float from, float to) const;
    void Apply(const AnimationClip& clip, float time);
    GameObject* Target(size_t curve, const std::string& path);
    const AnimationClip* CurrentClip() const;
    int Parameter(std::string_view name, AnimatorParameter::Type type) const;

    std::vector<int> values_;
    std::vector<Ref<GameObject>> targets_; ///< one per curve of the current clip
    int state_ = -1;
    float time_ = 0;
    bool fresh_ = true;    ///< nothing of this state has played yet
    bool settled_ = false; ///< a finished, non-looping clip was applied at its end
    mutable std::vector<std::string> warned_;
};

} // namespace sm
