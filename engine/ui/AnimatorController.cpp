/*
 * Turns a controller's level data into clips, states and transitions, and evaluates curves and
 * conditions while they play. Reading goes from names to indices: parameters and clips are read
 * first, then the states that name clips, then the default state and the transitions that name
 * states and parameters, so that order has to stay. Curves take their setter and value kind from
 * AnimatableProperties, and the kind decides how many floats each key stores and Sample writes.
 * Checks report through the LoadContext, and the code after a failed check relies on Fail and
 * Expected not returning.
 */
#include "engine/ui/AnimatorController.h"

#include "engine/data/KeyCheck.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/JsonRead.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

namespace sm {

namespace {

using Kind = AnimatableProperty::Kind;

// Adapts a setter that needs no argument to the general signature: the argument string is dropped
// and takesArgument stays false. The setter is captured by value because the stored function
// outlives the call. It may read only Width(kind) floats from v.
template <class F> AnimatableProperty Property(Kind kind, F&& apply) {
    AnimatableProperty p;
    p.kind = kind;
    p.apply = [apply](GameObject& o, const std::string&, const float* v) { apply(o, v); };
    return p;
}

// An object without a RectTransform is left as it is, so a curve aimed at a plain object does
// nothing.
template <class F> AnimatableProperty RectProperty(F&& set) {
    return Property(Kind::Vec2, [set](GameObject& o, const float* v) {
        if (auto* r = o.GetComponent<RectTransform>())
            set(*r, Vec2(v[0], v[1]));
    });
}

std::string LastSegment(const LoadContext& ctx) {
    // For a path without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // returned; "ui/Window" gives "Window".
    std::string path = ctx.Path();
    return path.substr(path.rfind('/') + 1);
}

// ---- reading ------------------------------------------------------------------------------

void ReadValue(const Json& j, Kind kind, std::vector<float>& out, LoadContext& ctx) {
    // Each case must append exactly Width(kind) floats, since Sample finds key k at offset k *
    // Width(kind). One float too many or too few would shift the values of the keys after it.
    switch (kind) {
    case Kind::Float: {
        float v = 0;
        FieldCodec<float>::Load(j, v, ctx);
        out.push_back(v);
        return;
    }
    case Kind::Bool: {
        bool v = false;
        FieldCodec<bool>::Load(j, v, ctx);
        // Booleans are kept as 1 or 0 so that they share the float array; the "active" setter
        // turns them back with a test against 0.5.
        out.push_back(v ? 1.0f : 0.0f);
        return;
    }
    case Kind::Vec2: {
        Vec2 v;
        FieldCodec<Vec2>::Load(j, v, ctx);
        out.insert(out.end(), {v.x, v.y});
        return;
    }
    case Kind::Vec3: {
        Vec3 v;
        FieldCodec<Vec3>::Load(j, v, ctx);
        out.insert(out.end(), {v.x, v.y, v.z});
        return;
    }
    case Kind::Color: {
        Color c;
        FieldCodec<Color>::Load(j, c, ctx);
        out.insert(out.end(), {c.r, c.g, c.b, c.a});
        return;
    }
    }
}

// The list returned has at least one element. ReadClip's times.back() and Sample's times.front()
// depend on that. The result refers into obj, so obj must outlive it.
const Json& RequiredArray(const Json& obj, const char* key, LoadContext& ctx, const char* what) {
    if (!obj.contains(key))
        ctx.Fail(std::string("a \"") + key + "\" list (it is missing)");
    if (!obj[key].is_array() || obj[key].empty())
        ctx.Expected(what, obj[key]);
    return obj[key];
}

AnimationCurve ReadCurve(const Json& j, const AnimatableProperties& properties, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a curve {\"path\", \"property\", \"keys\"}");
    CheckKeys(j, ctx, {"path", "property", "keys"});
    AnimationCurve curve;
    curve.path = ui::Optional<std::string>(j, "path", "", ctx);
    std::string name = ui::Required<std::string>(j, "property", ctx);
    {
        // The braces end this scope before the keys are read, so that errors there are not placed
        // under "property".
        LoadContext::Scope scope(ctx, "property");
        // Splits at the first colon: "material:_EmissionAmount" gives the base "material" and the
        // argument "_EmissionAmount". Without a colon, find gives npos and substr keeps the whole
        // name.
        size_t colon = name.find(':');
        std::string base = name.substr(0, colon);
        const AnimatableProperty* p = properties.Find(base);
        if (!p)
            ctx.Fail("an animatable property (" + properties.Names() + "), not \"" + name + "\"");
        curve.argument = colon == std::string::npos ? "" : name.substr(colon + 1);
        // Tests the argument, not the colon, so "material:" is refused just like "material".
        if (p->takesArgument && curve.argument.empty())
            ctx.Fail("\"" + base + ":<name>\": the property \"" + base +
                     "\" needs a name after it");
        // Tests the colon, not the argument, so "position:" is refused although nothing follows
        // it.
        if (!p->takesArgument && colon != std::string::npos)
            ctx.Fail("\"" + base + "\" alone: it takes nothing after a ':'");
        // The curve keeps its own copy, so a later Register under the same name does not change
        // it. It must be set before the keys are read, because its kind tells ReadValue what to
        // expect.
        curve.property = *p;
    }
    LoadContext::Scope scope(ctx, "keys");
    const Json& keys = RequiredArray(j, "keys", ctx, "a list of keys {\"time\", \"value\"}");
    for (size_t i = 0; i < keys.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        ui::ExpectObject(keys[i], ctx, "a key {\"time\", \"value\"}");
        CheckKeys(keys[i], ctx, {"time", "value"});
        float time = ui::Required<float>(keys[i], "time", ctx);
        // Times must not go down, because Sample searches them by bisection. Equal times are
        // allowed and make a jump: with keys at 0, 1, 1 and 2, the value changes at once at 1.
        if (time < 0 || (!curve.times.empty() && time < curve.times.back())) {
            LoadContext::Scope t(ctx, "time");
            ctx.Expected("a time of 0 or more, not before the key before", keys[i]["time"]);
        }
        curve.times.push_back(time);
        LoadContext::Scope v(ctx, "value");
        if (!keys[i].contains("value"))
            ctx.Fail("a \"value\" (it is missing)");
        ReadValue(keys[i]["value"], curve.property.kind, curve.values, ctx);
    }
    return curve;
}

AnimationEvent ReadEvent(const Json& j, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "an event {\"time\", \"method\"}");
    CheckKeys(j, ctx, {"time", "method", "argument"});
    AnimationEvent e;
    e.time = ui::Required<float>(j, "time", ctx);
    if (e.time < 0) {
        LoadContext::Scope t(ctx, "time");
        ctx.Expected("a time of 0 or more", j["time"]);
    }
    e.method = ui::Required<std::string>(j, "method", ctx);
    if (j.contains("argument")) {
        LoadContext::Scope a(ctx, "argument");
        e.argument = ui::ReadArgument(j["argument"], ctx);
    }
    return e;
}

AnimationClip ReadClip(const std::string& name, const Json& j,
                       const AnimatableProperties& properties, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a clip {\"length\", \"loop\", \"curves\", \"events\"}");
    CheckKeys(j, ctx, {"length", "loop", "curves", "events"});
    AnimationClip clip;
    clip.name = name;
    clip.loop = ui::Optional<bool>(j, "loop", false, ctx);
    // The latest key or event time found so far, used as the length when none is given: a curve
    // ending at 0.3 and an event at 0.5 give 0.5.
    float last = 0;
    if (j.contains("curves")) {
        LoadContext::Scope scope(ctx, "curves");
        if (!j["curves"].is_array())
            ctx.Expected("a list of curves", j["curves"]);
        for (size_t i = 0; i < j["curves"].size(); ++i) {
            LoadContext::Scope item(ctx, i);
            clip.curves.push_back(ReadCurve(j["curves"][i], properties, ctx));
            // The last key of a curve is also its latest, as ReadCurve refuses times that go back.
            last = std::max(last, clip.curves.back().times.back());
        }
    }
    if (j.contains("events")) {
        LoadContext::Scope scope(ctx, "events");
        if (!j["events"].is_array())
            ctx.Expected("a list of events", j["events"]);
        for (size_t i = 0; i < j["events"].size(); ++i) {
            LoadContext::Scope item(ctx, i);
            clip.events.push_back(ReadEvent(j["events"][i], ctx));
            last = std::max(last, clip.events.back().time);
        }
        // Events may be listed in any order in the data. The stable sort keeps those with the same
        // time in the order they were written.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    clip.length = ui::Optional<float>(j, "length", last, ctx);
    // A looping clip needs some length to repeat over. One whose only key is at 0 and which gives
    // no length gets 0 here and is refused; without the loop it is accepted as a still pose.
    if (clip.length < 0 || (clip.loop && clip.length <= 0)) {
        LoadContext::Scope scope(ctx, "length");
        // The length may have come from the keys and events; then there is no "length" in the data
        // to show, and the computed one is reported.
        ctx.Expected(clip.loop ? "a length above 0 for a looping clip" : "a length of 0 or more",
                     j.contains("length") ? j["length"] : Json(clip.length));
    }
    return clip;
}

int StateIndex(const AnimatorController& c, const Json& obj, const char* key, LoadContext& ctx,
               bool allowAny) {
    std::string name = ui::Required<std::string>(obj, key, ctx);
    // Tested before the lookup, because kAnyState and FindState's "not found" are both -1. A -1
    // returned from here thus means "any" and not an unknown name. Where allowAny is false, "any"
    // is looked up like other names.
    if (allowAny && name == "any")
        return AnimatorTransition::kAnyState;
    int i = c.FindState(name);
    if (i < 0) {
        std::string list;
        for (const AnimatorState& s : c.states)
            list += (list.empty() ? "" : ", ") + s.name;
        LoadContext::Scope scope(ctx, key);
        ctx.Fail("a state of this controller (" + list + (allowAny ? ", or any" : "") +
                 "), not \"" + name + "\"");
    }
    return i;
}

TransitionCondition ReadCondition(const AnimatorController& c, const Json& j, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a condition {\"parameter\", \"op\", \"value\"}");
    CheckKeys(j, ctx, {"parameter", "op", "value"});
    TransitionCondition cond;
    std::string name = ui::Required<std::string>(j, "parameter", ctx);
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) {
        LoadContext::Scope scope(ctx, "parameter");
        ctx.Fail("a parameter of this controller, not \"" + name + "\"");
    }
    // The parameter's type decides which operators are allowed and how the value is read, so it
    // has to be found first.
    bool isBool = c.parameters[cond.parameter].type == AnimatorParameter::Type::Bool;
    std::string op = ui::Optional<std::string>(j, "op", "equals", ctx);
    static const std::pair<const char*, TransitionCondition::Op> kOps[] = {
        {"equals", TransitionCondition::Op::Equals},
        {"notEquals", TransitionCondition::Op::NotEquals},
        {"greater", TransitionCondition::Op::Greater},
        {"less", TransitionCondition::Op::Less}};
    bool known = false;
    // For a boolean, greater and less count as unknown even though they are in the table.
    for (auto& [n, o] : kOps)
        if (op == n && (!isBool || o == TransitionCondition::Op::Equals ||
                        o == TransitionCondition::Op::NotEquals)) {
            cond.op = o;
            known = true;
        }
    if (!known) {
        LoadContext::Scope scope(ctx, "op");
        // The data surely has an "op" here: when it is absent, the default "equals" is found for
        // both types.
        ctx.Expected(isBool ? "equals or notEquals (for a boolean)"
                            : "equals, notEquals, greater or less",
                     j["op"]);
    }
    // A boolean's value must be written as true or false. It is stored as 1 or 0, the same form as
    // the parameter's start value, so Holds can compare plain integers.
    if (isBool)
        cond.value = ui::Required<bool>(j, "value", ctx) ? 1 : 0;
    else
        cond.value = ui::Required<int>(j, "value", ctx);
    return cond;
}

AnimatorTransition ReadTransition(const AnimatorController& c, const Json& j, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a transition {\"from\", \"to\", \"conditions\", \"exitTime\"}");
    CheckKeys(j, ctx, {"from", "to", "conditions", "exitTime"});
    AnimatorTransition t;
    // Only "from" may be "any"; a transition needs one definite state to go to.
    t.from = StateIndex(c, j, "from", ctx, true);
    t.to = StateIndex(c, j, "to", ctx, false);
    if (j.contains("conditions")) {
        LoadContext::Scope scope(ctx, "conditions");
        if (!j["conditions"].is_array())
            ctx.Expected("a list of conditions", j["conditions"]);
        for (size_t i = 0; i < j["conditions"].size(); ++i) {
            LoadContext::Scope item(ctx, i);
            t.conditions.push_back(ReadCondition(c, j["conditions"][i], ctx));
        }
    }
    // An absent exitTime stays empty, which is distinct from 0. There is no upper limit: 2.5 means
    // two and a half clip lengths.
    if (j.contains("exitTime")) {
        float exit = ui::Required<float>(j, "exitTime", ctx);
        if (exit < 0) {
            LoadContext::Scope scope(ctx, "exitTime");
            ctx.Expected("an exit time of 0 or more (in clip lengths)", j["exitTime"]);
        }
        t.exitTime = exit;
    }
    return t;
}

} // namespace

// Must agree with the number of floats ReadValue appends and the setters read; a new kind needs a
// case in both switches.
int AnimatableProperty::Width(Kind kind) {
    switch (kind) {
    case Kind::Float:
    case Kind::Bool:
        return 1;
    case Kind::Vec2:
        return 2;
    case Kind::Vec3:
        return 3;
    case Kind::Color:
        return 4;
    }
    return 1;
}

AnimatableProperties::AnimatableProperties() {
    Register("position", Property(Kind::Vec3, [](GameObject& o, const float* v) {
                 o.GetTransform().SetLocalPosition(Vec3(v[0], v[1], v[2]));
             }));
    Register("rotation", Property(Kind::Vec3, [](GameObject& o, const float* v) {
                 o.GetTransform().SetLocalRotation(math::Euler(Vec3(v[0], v[1], v[2])));
             }));
    Register("scale", Property(Kind::Vec3, [](GameObject& o, const float* v) {
                 o.GetTransform().SetLocalScale(Vec3(v[0], v[1], v[2]));
             }));
    Register("anchoredPosition",
             RectProperty([](RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); }));
    Register("sizeDelta", RectProperty([](RectTransform& r, Vec2 v) { r.SetSizeDelta(v); }));
    Register("offsetMin", RectProperty([](RectTransform& r, Vec2 v) { r.SetOffsetMin(v); }));
    Register("offsetMax", RectProperty([](RectTransform& r, Vec2 v) { r.SetOffsetMax(v); }));
    Register("color", Property(Kind::Color, [](GameObject& o, const float* v) {
                 if (auto* g = o.GetComponent<UiGraphic>())
                     g->SetColor(Color(v[0], v[1], v[2], v[3]));
             }));
    Register("fillAmount", Property(Kind::Float, [](GameObject& o, const float* v) {
                 if (auto* image = o.GetComponent<UiImage>())
                     image->SetFillAmount(v[0]);
             }));
    // Bool curves step from key to key, so the value arriving here is the 0 or 1 that ReadValue
    // stored.
    Register("active",
             Property(Kind::Bool, [](GameObject& o, const float* v) { o.SetActive(v[0] > 0.5f); }));
}

// A name already registered is replaced. Properties must be registered before the controllers that
// use them are read, as ReadCurve fails on a name it can't find.
void AnimatableProperties::Register(std::string name, AnimatableProperty property) {
    properties_[std::move(name)] = std::move(property);
}

// The pointer stays valid while other names are registered, since map entries do not move;
// registering the same name again overwrites what it points to.
const AnimatableProperty* AnimatableProperties::Find(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
}

std::string AnimatableProperties::Names() const {
    std::string list;
    for (auto& [name, p] : properties_)
        list += (list.empty() ? "" : ", ") + name + (p.takesArgument ? ":<name>" : "");
    return list;
}

// Needs at least one key, times in order, and room in out for Width(kind) floats.
void AnimationCurve::Sample(float time, float* out) const {
    int w = AnimatableProperty::Width(property.kind);
    auto copyKey = [&](size_t k) { std::copy_n(values.begin() + k * w, w, out); };
    if (time <= times.front()) {
        copyKey(0);
        return;
    }
    if (time >= times.back()) {
        copyKey(times.size() - 1);
        return;
    }
    // upper_bound gives the first key later than time, so k is the last key at or before it. The
    // two returns above leave only times strictly between the first and last key, so k + 1 exists.
    // With keys at 0, 1, 1 and 2, time 1 gives index 3 and k = 2: the later of two equal keys
    // wins.
    size_t k =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    // A boolean holds key k's value until the next key. The second test keeps the division below
    // from having a zero or negative span.
    if (property.kind == Kind::Bool || times[k + 1] <= times[k]) {
        copyKey(k);
        return;
    }
    // With keys (0, -400) at 0 and (0, 0) at 0.3, time 0.15 gives u = 0.5 and the value (0, -200).
    float u = (time - times[k]) / (times[k + 1] - times[k]);
    for (int i = 0; i < w; ++i)
        out[i] = math::Lerp(values[k * w + i], values[(k + 1) * w + i], u);
}

bool TransitionCondition::Holds(int current) const {
    switch (op) {
    case Op::Equals:
        return current == value;
    case Op::NotEquals:
        return current != value;
    case Op::Greater:
        return current > value;
    case Op::Less:
        return current < value;
    }
    // Reached only when op holds a value outside the enumeration.
    return false;
}

// The index is what conditions store, so the list must not be reordered once transitions have been
// read.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n)
            return static_cast<int>(i);
    return -1;
}

// The controller is filled through a non-const pointer and handed out as const, so those who share
// it can't change it through what they get.
std::shared_ptr<const AnimatorController>
ReadAnimatorController(const Json& args, LoadContext& ctx, const AnimatableProperties& properties) {
    CheckKeys(
        args, ctx,
        {"kind", "generator", "name", "parameters", "clips", "states", "default", "transitions"});
    auto c = std::make_shared<AnimatorController>();
    c->name = ui::Optional<std::string>(args, "name", LastSegment(ctx), ctx);
    if (args.contains("parameters")) {
        LoadContext::Scope scope(ctx, "parameters");
        const Json& params = args["parameters"];
        ui::ExpectObject(params, ctx, "an object of parameter names and start values");
        for (auto& [name, value] : params.items()) {
            LoadContext::Scope item(ctx, name);
            AnimatorParameter p{name, AnimatorParameter::Type::Int, 0};
            // The start value alone decides the type: false makes a boolean, 0 an integer, and 1.5
            // is refused.
            if (value.is_boolean()) {
                p.type = AnimatorParameter::Type::Bool;
                p.initial = value.get<bool>() ? 1 : 0;
            } else if (value.is_number_integer()) {
                FieldCodec<int>::Load(value, p.initial, ctx);
            } else {
                ctx.Expected("a start value: an integer, or true or false", value);
            }
            c->parameters.push_back(std::move(p));
        }
    }
    if (args.contains("clips")) {
        LoadContext::Scope scope(ctx, "clips");
        ui::ExpectObject(args["clips"], ctx, "an object of named clips");
        for (auto& [name, clip] : args["clips"].items()) {
            LoadContext::Scope item(ctx, name);
            c->clips.push_back(ReadClip(name, clip, properties, ctx));
        }
    }
    {
        LoadContext::Scope scope(ctx, "states");
        if (!args.contains("states"))
            ctx.Fail("a \"states\" object (it is missing)");
        const Json& states = args["states"];
        // At least one state is required, so defaultState's initial 0 is a valid index.
        if (!states.is_object() || states.empty())
            ctx.Expected("an object of named states", states);
        for (auto& [name, s] : states.items()) {
            LoadContext::Scope item(ctx, name);
            ui::ExpectObject(s, ctx, "a state {\"clip\", \"speed\"}");
            CheckKeys(s, ctx, {"clip", "speed"});
            // The clip starts as -1 and stays so for a state without a "clip"; after the search
            // below, -1 means that the name was not found.
            AnimatorState state{name, -1, ui::Optional<float>(s, "speed", 1.0f, ctx)};
            if (s.contains("clip")) {
                std::string clip = ui::Required<std::string>(s, "clip", ctx);
                for (size_t i = 0; i < c->clips.size(); ++i)
                    if (c->clips[i].name == clip)
                        state.clip = static_cast<int>(i);
                if (state.clip < 0) {
                    LoadContext::Scope k(ctx, "clip");
                    ctx.Fail("a clip of this controller, not \"" + clip + "\"");
                }
            }
            c->states.push_back(std::move(state));
        }
    }
    // "default" may be left out only when there is a single state, which is index 0. With two or
    // more, StateIndex reports it as missing.
    if (args.contains("default") || c->states.size() > 1)
        c->defaultState = StateIndex(*c, args, "default", ctx, false);
    if (args.contains("transitions")) {
        LoadContext::Scope scope(ctx, "transitions");
        const Json& list = args["transitions"];
        if (!list.is_array())
            ctx.Expected("a list of transitions", list);
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope item(ctx, i);
            // The listed order is kept, because it decides which of several possible transitions
            // wins.
            c->transitions.push_back(ReadTransition(*c, list[i], ctx));
        }
    }
    return c;
}

} // namespace sm
