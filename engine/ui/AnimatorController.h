#pragma once
// Animation controllers: states that play clips of keyframed properties, switched by
// transitions on integer and boolean parameters, with timed events that call methods by name.
//
// Level data (resource kind "animator", generator "controller"):
//   {"kind": "animator", "generator": "controller",
//    "parameters": {"WindowShow": 0, "FireBeam": false},   integer or boolean, with its start value
//    "clips": {
//      "Open": {"length": 0.3, "loop": false,
//               "curves": [{"path": "Window", "property": "offsetMin",
//                           "keys": [{"time": 0, "value": [0, -400]},
//                                    {"time": 0.3, "value": [0, 0]}]}],
//               "events": [{"time": 0.1, "method": "WalkShake", "argument": 1}]}},
//    "states": {"Closed": {}, "Open": {"clip": "Open", "speed": 1}},
//    "default": "Closed",
//    "transitions": [
//      {"from": "Closed", "to": "Open",
//       "conditions": [{"parameter": "WindowShow", "op": "equals", "value": 1}]},
//      {"from": "any", "to": "Closed", "exitTime": 1,
//       "conditions": [{"parameter": "WindowShow", "op": "notEquals", "value": 1}]}]}
//
// A curve's "path" names a descendant of the animator's object ("" or absent: the object
// itself); its "property" is one of the animatable properties (AnimatableProperties: local
// "position", "rotation" (Euler degrees), "scale"; a RectTransform's "anchoredPosition",
// "sizeDelta", "offsetMin", "offsetMax"; a graphic's "color"; an image's "fillAmount"; an
// object's "active"), or "kind:argument" for properties that take one (other modules add
// these: the drawing module's "material:_EmissionAmount" sets a float of the renderer's
// materials). Values between keys are interpolated linearly (booleans step); before the first key
// the first value holds, after the last the last. A clip's length defaults to its last key or
// event. Events call the method on every component of the animator's object that has it,
// with the optional argument (a number, true or false, or a string).
//
// Conditions: "op" is equals (the default), notEquals, greater or less; booleans take only
// equals and notEquals. A transition with "exitTime" (in clip lengths: 1 = the clip's end)
// waits until the state's time has reached it; in a looping state it fires as the time passes
// it in some loop. Transitions from "any" are tried first (never into the state already
// playing), then those of the current state, in order; the first whose conditions hold wins.
// The switch is immediate and the new state starts from its beginning.

#include "engine/scene/Fields.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

class GameObject;

struct AnimatableProperty {
    enum class Kind { Float, Bool, Vec2, Vec3, Color };
    Kind kind = Kind::Float;
    /// Written "name:argument" in level data (a material property, say).
    bool takesArgument = false;
    /// Sets the value on an object; skips quietly when the object lacks what it animates.
    std::function<void(GameObject& target, const std::string& argument, const float* value)> apply;

    static int Width(Kind kind);
};

/// The properties clips can animate, by name; an engine service that modules add to.
class AnimatableProperties {
public:
    /// With the built-in properties listed in the header comment.
    AnimatableProperties();
    void Register(std::string name, AnimatableProperty property);
    const AnimatableProperty* Find(std::string_view name) const;
    std::string Names() const;

private:
    std::map<std::string, AnimatableProperty, std::less<>> properties_;
};

struct AnimationCurve {
    std::string path;
    std::string argument;
    AnimatableProperty property;
    std::vector<float> times;
    std::vector<float> values; ///< Width(kind) floats per key

    /// The value at `time` into `out` (Width(kind) floats).
    void Sample(float time, float* out) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    MethodArg argument;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events; ///< by time
};

struct AnimatorParameter {
    enum class Type { Int, Bool };
    std::string name;
    Type type = Type::Int;
    int initial = 0; ///< booleans as 0 or 1
};

struct TransitionCondition {
    enum class Op { Equals, NotEquals, Greater, Less };
    int parameter = 0;
    Op op = Op::Equals;
    int value = 0;

    bool Holds(int current) const;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<TransitionCondition> conditions;
    std::optional<float> exitTime;
};

struct AnimatorState {
    std::string name;
    int clip = -1; ///< -1: a state with nothing to play
    float speed = 1;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindParameter(std::string_view n) const;
    int FindState(std::string_view n) const;
};

template <> struct ResourceTraits<const AnimatorController> {
    static constexpr const char* kKind = "animator";
    static const std::string& Name(const AnimatorController& c) { return c.name; }
};

/// Reads the arguments of a "controller" generator call.
std::shared_ptr<const AnimatorController>
ReadAnimatorController(const Json& args, LoadContext& ctx, const AnimatableProperties& properties);

} // namespace sm
