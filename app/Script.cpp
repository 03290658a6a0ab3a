#include "app/Script.h"

#include "engine/scene/Fields.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sm::app {

namespace {

/// A reading context for script files: only plain values, no references or resources.
class ScriptContext final : public LoadContext {
public:
    explicit ScriptContext(std::string file) { file_ = std::move(file); }
    Object* ResolveRef(const Json&, const RefTarget&) override { Fail("no references in scripts"); }
    std::shared_ptr<void> ResolveResource(std::string_view, const Json&) override {
        Fail("no resources in scripts");
    }
    int ResolveLayer(const Json&) override { Fail("no layers in scripts"); }
};

ScriptEvent::Kind ParseKind(const Json& e, ScriptContext& ctx) {
    LoadContext::Scope s(ctx, "do");
    if (!e.contains("do") || !e["do"].is_string())
        ctx.Fail("an event kind \"do\": down, move, up, tap or press");
    const std::string kind = e["do"].get<std::string>();
    static const std::pair<const char*, ScriptEvent::Kind> kKinds[] = {
        {"down", ScriptEvent::Kind::Down},
        {"move", ScriptEvent::Kind::Move},
        {"up", ScriptEvent::Kind::Up},
        {"tap", ScriptEvent::Kind::Tap},
        {"press", ScriptEvent::Kind::Press}};
    auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                           [&](auto& k) { return kind == k.first; });
    if (it == std::end(kKinds))
        ctx.Expected("down, move, up, tap or press", e["do"]);
    return it->second;
}

ScriptEvent ParseEvent(const Json& e, ScriptContext& ctx) {
    if (!e.is_object())
        ctx.Expected("an event {\"t\": seconds, \"do\": kind, ...}", e);
    for (auto& [key, v] : e.items())
        if (key != "t" && key != "do" && key != "at" && key != "world" && key != "name") {
            LoadContext::Scope s(ctx, key);
            ctx.Fail("one of t, do, at, world, name, not \"" + key + "\"");
        }
    ScriptEvent ev;
    {
        LoadContext::Scope s(ctx, "t");
        if (!e.contains("t"))
            ctx.Fail("a time \"t\" in seconds");
        float t = 0;
        FieldCodec<float>::Load(e["t"], t, ctx);
        if (t < 0)
            ctx.Expected("a time of 0 seconds or more", e["t"]);
        ev.t = t;
    }
    ev.kind = ParseKind(e, ctx);
    if (ev.kind == ScriptEvent::Kind::Press) {
        if (!e.contains("name") || !e["name"].is_string())
            ctx.Fail("the \"name\" of the UI element to press");
        if (e.contains("at") || e.contains("world"))
            ctx.Fail("a press by \"name\" only, without \"at\" or \"world\"");
        ev.name = e["name"].get<std::string>();
        return ev;
    }
    if (e.contains("at") == e.contains("world"))
        ctx.Fail("either \"at\": [x, y] or \"world\": [x, y, z]");
    if (e.contains("name"))
        ctx.Fail("no \"name\" (only press events name an element)");
    if (e.contains("at")) {
        LoadContext::Scope a(ctx, "at");
        Vec2 p;
        FieldCodec<Vec2>::Load(e["at"], p, ctx);
        ev.at = p;
    } else {
        LoadContext::Scope w(ctx, "world");
        Vec3 p;
        FieldCodec<Vec3>::Load(e["world"], p, ctx);
        ev.world = p;
    }
    return ev;
}

} // namespace

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& file) {
    ScriptContext ctx(file);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw LoadError(file, "", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_array())
        ctx.Expected("a list of events", doc);
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < doc.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        events.push_back(ParseEvent(doc[i], ctx));
        events.back().index = i;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return events;
}

std::vector<ScriptEvent> LoadScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw LoadError(file, "", "a readable script file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseScript(ss.str(), file);
}

} // namespace sm::app
