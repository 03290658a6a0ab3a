/*
 * Reads a script or recorded session from JSON text into a Script, and writes one back as JSON.
 * LoadScript fetches the text and ParseScript picks between two forms: a bare list of events, or
 * an object whose header fields are read before its "events". One ScriptContext passes through all
 * the parsing helpers, and nested scopes tell it which key or list index is being read. The
 * helpers rely on its Fail and Expected not returning, since the lines after a check use the value
 * as if it had passed.
 */
#include "app/Script.h"

#include "app/Options.h"
#include "engine/data/JsonDocument.h"
#include "engine/data/KeyCheck.h"
#include "engine/scene/Fields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace sm::app {

namespace {

/// A reading context for script files: only plain values, no references or resources.
class ScriptContext final : public LoadContext {
public:
    // Set in the body because file_ belongs to the base class, and a member initializer list can't
    // name an inherited member.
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
        ctx.Fail("an event kind \"do\": down, move, up, tap, press, scroll or pinch");
    const std::string kind = e["do"].get<std::string>();
    static const std::pair<const char*, ScriptEvent::Kind> kKinds[] = {
        {"down", ScriptEvent::Kind::Down},   {"move", ScriptEvent::Kind::Move},
        {"up", ScriptEvent::Kind::Up},       {"tap", ScriptEvent::Kind::Tap},
        {"press", ScriptEvent::Kind::Press}, {"scroll", ScriptEvent::Kind::Scroll},
        {"pinch", ScriptEvent::Kind::Pinch}};
    auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                           [&](auto& k) { return kind == k.first; });
    // Must come before the return: for an unknown kind the iterator is the end of the table and
    // can't be dereferenced.
    if (it == std::end(kKinds))
        ctx.Expected("down, move, up, tap, press, scroll or pinch", e["do"]);
    return it->second;
}

/// The amount of a scroll (wheel notches, within ±100) or a pinch (a spread ratio from 0.01
/// to 100), alone.
void ParseBy(const Json& e, ScriptEvent& ev, ScriptContext& ctx) {
    if (e.contains("at") || e.contains("world") || e.contains("name"))
        ctx.Fail("a scroll or pinch with \"by\" only, without \"at\", \"world\" or \"name\"");
    LoadContext::Scope b(ctx, "by");
    const bool scroll = ev.kind == ScriptEvent::Kind::Scroll;
    const char* what =
        scroll ? "wheel notches from -100 to 100" : "a spread ratio from 0.01 to 100";
    if (!e.contains("by") || !e["by"].is_number())
        ctx.Fail(what);
    const double by = e["by"].get<double>();
    // The limits differ in kind as well as size: a scroll is bounded by magnitude, so -3 and 0
    // pass, while a pinch is a ratio and both are refused.
    if (scroll ? std::abs(by) > 100 : !(by >= 0.01 && by <= 100))
        ctx.Expected(what, e["by"]);
    ev.by = static_cast<float>(by);
}

// Reads one event in stages. The time and kind come first, because the kind decides which other
// keys are allowed; scroll and pinch leave early through ParseBy, press leaves with its name, and
// the remaining kinds need exactly one position.
ScriptEvent ParseEvent(const Json& e, ScriptContext& ctx) {
    if (!e.is_object())
        ctx.Expected("an event {\"t\": seconds, \"do\": kind, ...}", e);
    // This list is the union of the keys of all kinds; whether a key suits the event's own kind is
    // checked further down.
    CheckKeys(e, ctx, {"t", "do", "at", "world", "name", "by"});
    ScriptEvent ev;
    {
        LoadContext::Scope s(ctx, "t");
        if (!e.contains("t"))
            ctx.Fail("a time \"t\" in seconds");
        // Read whole: a recording's times sit between two frames' times, which a float
        // would blur late in a long session.
        if (!e["t"].is_number() || e["t"].get<double>() < 0)
            ctx.Expected("a time of 0 seconds or more", e["t"]);
        ev.t = e["t"].get<double>();
    }
    ev.kind = ParseKind(e, ctx);
    if (ev.Zooms()) {
        ParseBy(e, ev, ctx);
        return ev;
    }
    if (e.contains("by")) {
        LoadContext::Scope b(ctx, "by");
        ctx.Fail("no \"by\" (only scroll and pinch events have one)");
    }
    if (ev.kind == ScriptEvent::Kind::Press) {
        if (!e.contains("name") || !e["name"].is_string())
            ctx.Fail("the \"name\" of the UI element to press");
        if (e.contains("at") || e.contains("world"))
            ctx.Fail("a press by \"name\" only, without \"at\" or \"world\"");
        ev.name = e["name"].get<std::string>();
        return ev;
    }
    // Equal answers mean that both keys are there or neither is, so this one test refuses a
    // missing position and an ambiguous one.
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

std::vector<ScriptEvent> ParseEvents(const Json& list, ScriptContext& ctx) {
    if (!list.is_array())
        ctx.Expected("a list of events", list);
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        events.push_back(ParseEvent(list[i], ctx));
        // Taken before the sort, so the index keeps the event's place in the file even when its
        // time moves it elsewhere in the list.
        events.back().index = i;
    }
    // Stability matters for events that share a time, such as a down and an up: they stay in file
    // order. Times 2, 1, 1 come out as indices 1, 2, 0.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return events;
}

/// A whole number of type T, `least` or more; anything else (a fraction, a number out of T's
/// range) is refused. nlohmann reads non-negative integers as unsigned, negative ones as signed.
template <class T> T Whole(const Json& j, T least, ScriptContext& ctx, const char* what) {
    using Limits = std::numeric_limits<T>;
    // Stays false for a number stored as floating point, so 16.0 is refused although its value is
    // whole.
    bool fits = false;
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        // Compared at 64 bits, before the value is narrowed: for an int, 3000000000 exceeds
        // 2147483647 and is refused instead of wrapping.
        fits = u <= static_cast<uint64_t>(Limits::max());
        if constexpr (!Limits::is_signed)
            fits = fits && u >= least;
        else if (least > 0)
            fits = fits && u >= static_cast<uint64_t>(least);
    } else if (j.is_number_integer()) {
        // A negative number needs only the lower bound, as it can't exceed T's maximum. For an
        // unsigned T this branch compiles to nothing, so a seed of -1 is refused.
        if constexpr (Limits::is_signed)
            fits = j.get<int64_t>() >= static_cast<int64_t>(least);
    }
    if (!fits)
        ctx.Expected(what, j);
    return j.get<T>();
}

void ParseHeader(const Json& doc, Script& script, ScriptContext& ctx) {
    CheckKeys(doc, ctx, {"seed", "scene", "size", "prefs", "frameMicros", "events"});
    if (doc.contains("seed")) {
        LoadContext::Scope s(ctx, "seed");
        script.seed = Whole<uint64_t>(doc["seed"], 0, ctx, "a seed of 0 or more");
    }
    if (doc.contains("scene")) {
        LoadContext::Scope s(ctx, "scene");
        if (!doc["scene"].is_string())
            ctx.Expected("a scene name", doc["scene"]);
        script.scene = doc["scene"].get<std::string>();
    }
    if (doc.contains("size")) {
        LoadContext::Scope s(ctx, "size");
        const Json& size = doc["size"];
        if (!size.is_array() || size.size() != 2)
            ctx.Expected("a screen size [width, height] in pixels", size);
        // The bounds of --size: what a texture holds.
        IVec2 wh(Whole<int>(size[0], 16, ctx, "a width of 16 or more"),
                 Whole<int>(size[1], 16, ctx, "a height of 16 or more"));
        if (wh.x > kMaxScreenSide || wh.y > kMaxScreenSide)
            ctx.Expected("a screen size of at most " + std::to_string(kMaxScreenSide) +
                             " pixels a side",
                         size);
        script.size = wh;
    }
    if (doc.contains("prefs")) {
        LoadContext::Scope s(ctx, "prefs");
        if (!doc["prefs"].is_object())
            ctx.Expected("the stored choices {\"key\": integer, ...}", doc["prefs"]);
        for (auto& [key, v] : doc["prefs"].items()) {
            LoadContext::Scope k(ctx, key);
            // With int's minimum as the least value, only the range of int limits a choice;
            // negative ones are accepted.
            script.prefs[key] = Whole<int>(v, std::numeric_limits<int>::min(), ctx, "an integer");
        }
    }
    if (doc.contains("frameMicros")) {
        LoadContext::Scope s(ctx, "frameMicros");
        const Json& frames = doc["frameMicros"];
        if (!frames.is_array())
            ctx.Expected("a list of frame durations in microseconds", frames);
        // Checked before the loop, so an overlong list is refused without converting its entries.
        if (frames.size() > static_cast<size_t>(kMaxRunFrames))
            ctx.Fail("at most " + std::to_string(kMaxRunFrames) + " frames");
        for (size_t i = 0; i < frames.size(); ++i) {
            LoadContext::Scope f(ctx, i);
            script.frameMicros.push_back(
                Whole<uint32_t>(frames[i], 1, ctx, "a frame duration of 1 microsecond or more"));
        }
    }
}

Json EventJson(const ScriptEvent& e) {
    // Indexed by the enum's numeric value, so these names must stay in the order of
    // ScriptEvent::Kind. The table in ParseKind pairs each name with its kind and has no such
    // need.
    static const char* const kNames[] = {"down", "move", "up", "tap", "press", "scroll", "pinch"};
    Json j = {{"t", e.t}, {"do", kNames[static_cast<int>(e.kind)]}};
    if (e.at)
        j["at"] = FieldCodec<Vec2>::Dump(*e.at);
    if (e.Zooms())
        j["by"] = e.by;
    return j;
}

} // namespace

float FrameSeconds(uint32_t micros) {
    // The product is formed in double and rounded to float once, at the end.
    return static_cast<float>(static_cast<double>(micros) * 1e-6);
}

// Rounds to the nearest microsecond, which undoes the float error of FrameSeconds: 16667 becomes
// about 0.016667 s and comes back as 16667, where cutting off could give 16666. The floor of 1
// keeps a tiny duration, such as 0.0000002 s, from becoming 0, which ParseHeader refuses.
uint32_t FrameMicros(float seconds) {
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(seconds) * 1e6)));
}

Script ParseScript(const std::string& text, const std::string& file) {
    ScriptContext ctx(file);
    const Json doc = ReadJson(text, file);
    Script script;
    // Has to precede the reading below, since indexing a const JSON object with a key it lacks is
    // not allowed.
    if (doc.is_object() && !doc.contains("events"))
        ctx.Fail("a list of events, or a recorded session with its \"events\"");
    if (doc.is_object()) {
        ParseHeader(doc, script, ctx);
        LoadContext::Scope s(ctx, "events");
        script.events = ParseEvents(doc["events"], ctx);
    } else {
        // Any document that is not an object lands here; ParseEvents refuses it unless it is a
        // list.
        script.events = ParseEvents(doc, ctx);
    }
    return script;
}

Script LoadScript(const std::string& file) {
    std::string text, problem;
    if (!ReadDocumentFile(file, text, problem))
        throw LoadError(file, "", problem + " (a script)");
    return ParseScript(text, file);
}

// Builds the object form that ParseScript reads. Seed, scene and size are left out when unset, so
// they read back as unset; the other fields are written even when empty, and "events" must be,
// because an object without it is refused.
std::string WriteScript(const Script& script) {
    Json doc = Json::object();
    if (script.seed)
        doc["seed"] = *script.seed;
    if (script.scene)
        doc["scene"] = *script.scene;
    // Two numbers in braces become a JSON array, the [width, height] form that ParseHeader
    // expects.
    if (script.size)
        doc["size"] = {script.size->x, script.size->y};
    doc["prefs"] = script.prefs;
    doc["frameMicros"] = script.frameMicros;
    Json events = Json::array();
    for (const ScriptEvent& e : script.events)
        events.push_back(EventJson(e));
    doc["events"] = std::move(events);
    return doc.dump() + "\n";
}

} // namespace sm::app
