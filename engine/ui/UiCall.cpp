/*
 * Turns a call written in level data into a target component, a method name and an argument, and
 * later runs it by name. Load resolves the object, lets FindReceiver pick the component and has
 * ReadCallArgument match the argument to the method, so a mistake shows at loading and not at the
 * click. Copy redirects the references for a clone, and Dump writes them back as descriptions.
 */
#include "engine/ui/UiCall.h"

#include "engine/data/KeyCheck.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/JsonRead.h"

namespace sm {

namespace {

GameObject* ReadObject(const Json& j, const char* key, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, key);
    RefTarget target{true, &MatchesType<GameObject>, "object"};
    auto* go = static_cast<GameObject*>(ctx.ResolveRef(j[key], target));
    // Load dereferences the result without a test, so it relies on Expected not returning.
    if (!go)
        ctx.Expected("a path to an object", j[key]);
    return go;
}

// Phrased to stand in brackets in FindReceiver's message, such as "it has Open, Close".
std::string MethodNames(const ComponentType& type) {
    std::string list;
    for (const MethodInfo& m : type.methods)
        list += (list.empty() ? "" : ", ") + m.name;
    return list.empty() ? "it has none" : "it has " + list;
}

Component* FindReceiver(GameObject& go, const Json& j, const std::string& method,
                        LoadContext& ctx) {
    // A named type settles the choice: the first component of that type must have the method, and
    // the search does not go on to a second one.
    if (j.contains("component")) {
        std::string type = ui::Required<std::string>(j, "component", ctx);
        for (auto& c : go.Components()) {
            if (c->Type().name != type)
                continue;
            if (!c->Type().FindMethod(method)) {
                LoadContext::Scope scope(ctx, "method");
                ctx.Fail("a method of " + type + " called \"" + method + "\" (" +
                         MethodNames(c->Type()) + ")");
            }
            return c.get();
        }
        LoadContext::Scope scope(ctx, "component");
        ctx.Fail("a " + type + " component on \"" + DescribeRef(&go) + "\"");
    }
    // Without a type, the first component in the object's order that has the method wins, so the
    // order matters when two share a method name.
    for (auto& c : go.Components())
        if (c->Type().FindMethod(method))
            return c.get();
    LoadContext::Scope scope(ctx, "method");
    ctx.Fail("a component on \"" + DescribeRef(&go) + "\" with a method called \"" + method + "\"");
}

const char* Describe(MethodTakes takes) {
    switch (takes) {
    case MethodTakes::Nothing:
        return "nothing";
    case MethodTakes::Int:
        return "an integer";
    case MethodTakes::Float:
        return "a number";
    case MethodTakes::Bool:
        return "true or false";
    case MethodTakes::String:
        return "a string";
    case MethodTakes::Object:
        return "an object";
    }
    return "nothing";
}

bool Fits(const MethodArg& a, MethodTakes takes) {
    switch (takes) {
    case MethodTakes::Int:
        return std::holds_alternative<int>(a);
    case MethodTakes::Float:
        // A whole number is welcome where a number is wanted and stays an int in the argument; the
        // reverse fails, so 2.5 is refused for an integer.
        return std::holds_alternative<int>(a) || std::holds_alternative<float>(a);
    case MethodTakes::Bool:
        return std::holds_alternative<bool>(a);
    case MethodTakes::String:
        return std::holds_alternative<std::string>(a);
    case MethodTakes::Nothing:
    case MethodTakes::Object:
        // Objects do not come this way: ReadCallArgument returns them earlier, through ReadObject.
        return false;
    }
    return false;
}

/// The argument the call gives, checked against what the method takes: a mismatch would
/// reach the method as 0 or null without a word.
MethodArg ReadCallArgument(const Json& j, const std::string& method, MethodTakes takes,
                           LoadContext& ctx) {
    std::string takesWhat = method + " takes " + Describe(takes);
    std::string key = takes == MethodTakes::Object ? "object" : "argument";
    // Names the key to blame. Load calls this for a method that takes nothing only when one of the
    // two keys is present, so the key named is really there. For a method that takes an integer, a
    // call with only "object" fails here too.
    std::string given = j.contains("argument") ? "argument" : "object";
    if (takes == MethodTakes::Nothing || (j.contains(given) && given != key)) {
        LoadContext::Scope scope(ctx, given);
        ctx.Fail("no \"" + given + "\" (" + takesWhat + ")");
    }
    if (!j.contains(key)) {
        LoadContext::Scope scope(ctx, key);
        ctx.Fail("an \"" + key + "\" (" + takesWhat + "; it is missing)");
    }
    if (takes == MethodTakes::Object)
        return Ref<Object>(ReadObject(j, "object", ctx));
    LoadContext::Scope scope(ctx, key);
    MethodArg a = ui::ReadArgument(j[key], ctx);
    if (!Fits(a, takes))
        ctx.Expected(Describe(takes) + (" (" + method + " takes one)"), j[key]);
    return a;
}

} // namespace

bool UiCall::Invoke() const {
    Component* c = target.Get();
    // A target that is gone makes the call do nothing and return false.
    return c && c->CallMethod(method, argument);
}

void FieldCodec<UiCall>::Load(const Json& j, UiCall& out, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a call {\"target\": path, \"method\": name}");
    CheckKeys(j, ctx, {"target", "component", "method", "argument", "object"});
    if (!j.contains("target")) {
        LoadContext::Scope scope(ctx, "target");
        ctx.Fail("a \"target\" object (it is missing)");
    }
    GameObject* go = ReadObject(j, "target", ctx);
    // Built aside and moved to `out` at the end, so a load that fails part way leaves `out` as it
    // was.
    UiCall call;
    call.method = ui::Required<std::string>(j, "method", ctx);
    Component* receiver = FindReceiver(*go, j, call.method, ctx);
    call.target = receiver;
    // Checked before ReadCallArgument, which looks at "argument" first and would pass over a stray
    // "object".
    if (j.contains("argument") && j.contains("object")) {
        LoadContext::Scope scope(ctx, "object");
        ctx.Fail("either an \"argument\" or an \"object\", not both");
    }
    // FindMethod needs no null test: FindReceiver returns only a component that has this method.
    MethodTakes takes = receiver->Type().FindMethod(call.method)->takes;
    // A method that takes something goes in even when neither key is given, so that the missing
    // argument is reported.
    if (takes != MethodTakes::Nothing || j.contains("argument") || j.contains("object"))
        call.argument = ReadCallArgument(j, call.method, takes, ctx);
    out = std::move(call);
}

void FieldCodec<UiCall>::Copy(const UiCall& src, UiCall& dst, const CloneMap& map) {
    dst.target = map.Map(src.target);
    dst.method = src.method;
    // An object argument may point into the copied hierarchy, so it goes through the map like the
    // target; plain values are copied as they are.
    if (auto* r = std::get_if<Ref<Object>>(&src.argument))
        dst.argument = map.Map(*r);
    else
        dst.argument = src.argument;
}

Json FieldCodec<UiCall>::Dump(const UiCall& c) {
    Json j;
    j["target"] = c.target ? Json(DescribeRef(c.target.Get())) : Json(nullptr);
    j["method"] = c.method;
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, Ref<Object>>)
                j["object"] = a ? Json(DescribeRef(a.Get())) : Json(nullptr);
            else if constexpr (!std::is_same_v<A, std::monostate>)
                j["argument"] = a;
        },
        c.argument);
    return j;
}

} // namespace sm
