#include "engine/ui/UiCall.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/JsonRead.h"

namespace sm {

namespace {

GameObject* ReadObject(const Json& j, const char* key, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, key);
    RefTarget target{true, &MatchesType<GameObject>, "object"};
    auto* go = static_cast<GameObject*>(ctx.ResolveRef(j[key], target));
    if (!go)
        ctx.Expected("a path to an object", j[key]);
    return go;
}

std::string MethodNames(const ComponentType& type) {
    std::string list;
    for (const MethodInfo& m : type.methods)
        list += (list.empty() ? "" : ", ") + m.name;
    return list.empty() ? "it has none" : "it has " + list;
}

Component* FindReceiver(GameObject& go, const Json& j, const std::string& method,
                        LoadContext& ctx) {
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
    for (auto& c : go.Components())
        if (c->Type().FindMethod(method))
            return c.get();
    LoadContext::Scope scope(ctx, "method");
    ctx.Fail("a component on \"" + DescribeRef(&go) + "\" with a method called \"" + method + "\"");
}

} // namespace

bool UiCall::Invoke() const {
    Component* c = target.Get();
    return c && c->CallMethod(method, argument);
}

void FieldCodec<UiCall>::Load(const Json& j, UiCall& out, LoadContext& ctx) {
    ui::ExpectObject(j, ctx, "a call {\"target\": path, \"method\": name}");
    ui::CheckKeys(j, ctx, {"target", "component", "method", "argument", "object"});
    if (!j.contains("target")) {
        LoadContext::Scope scope(ctx, "target");
        ctx.Fail("a \"target\" object (it is missing)");
    }
    GameObject* go = ReadObject(j, "target", ctx);
    UiCall call;
    call.method = ui::Required<std::string>(j, "method", ctx);
    call.target = FindReceiver(*go, j, call.method, ctx);
    if (j.contains("argument") && j.contains("object")) {
        LoadContext::Scope scope(ctx, "object");
        ctx.Fail("either an \"argument\" or an \"object\", not both");
    }
    if (j.contains("argument")) {
        LoadContext::Scope scope(ctx, "argument");
        call.argument = ui::ReadArgument(j["argument"], ctx);
    } else if (j.contains("object")) {
        call.argument = Ref<Object>(ReadObject(j, "object", ctx));
    }
    out = std::move(call);
}

void FieldCodec<UiCall>::Copy(const UiCall& src, UiCall& dst, const CloneMap& map) {
    dst.target = map.Map(src.target);
    dst.method = src.method;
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
