#include "content/ScaledEffects.h"

#include "engine/data/LevelData.h"
#include "engine/render/ResourceArgs.h"

#include <cmath>
#include <map>
#include <string>

namespace sm {

namespace {

struct Factors {
    float size = 1, lifetime = 1, count = 1;
};

Factors ReadFactors(const Json& args, LoadContext& ctx, Factors base) {
    GeneratorArgs a(args, ctx, {"size", "lifetime", "count"});
    return {a.Positive("size", base.size), a.Positive("lifetime", base.lifetime),
            a.Positive("count", base.count)};
}

// The template scaled is level data not yet checked (the loader reads the result): what is
// not as an effect writes it is left for that check to refuse, never read as if it were.

/// The string at `key` of an object, "" for anything else.
std::string Text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

/// Whether `j` is an object with a list at `key`.
bool HasList(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_array();
}

// A setting is a number or a [min, max] range.
void Scale(Json& value, float k) {
    if (value.is_number())
        value = value.get<double>() * k;
    else if (value.is_array())
        for (Json& v : value)
            Scale(v, k);
}

void ScaleParticles(Json& system, const Factors& f) {
    for (const char* key : {"startSize", "startSpeed"})
        if (system.contains(key))
            Scale(system[key], f.size);
    if (system.contains("shape") && system["shape"].is_object() &&
        system["shape"].contains("radius"))
        Scale(system["shape"]["radius"], f.size);
    if (system.contains("startLifetime"))
        Scale(system["startLifetime"], f.lifetime);
    if (system.contains("rateOverTime"))
        Scale(system["rateOverTime"], f.count);
    if (HasList(system, "bursts"))
        for (Json& burst : system["bursts"])
            if (burst.is_object() && burst.contains("count") && burst["count"].is_number())
                burst["count"] = std::lround(burst["count"].get<double>() * f.count);
}

void ScalePart(Json& part, const Factors& f) {
    if (!part.is_object())
        return;
    if (part.contains("position"))
        Scale(part["position"], f.size);
    if (HasList(part, "components"))
        for (Json& c : part["components"])
            if (Text(c, "type") == "ParticleSystem")
                ScaleParticles(c, f);
    if (HasList(part, "children"))
        for (Json& child : part["children"])
            ScalePart(child, f);
}

// The factors of each child of `effect` by name: the call's own, or those "parts" gives it.
std::map<std::string, Factors> PartFactors(GeneratorArgs& a, const Json& effect, Factors all) {
    std::map<std::string, Factors> byName;
    if (HasList(effect, "children"))
        for (const Json& child : effect["children"])
            byName[Text(child, "name")] = all;
    if (!a.Has("parts"))
        return byName;
    LoadContext& ctx = a.Ctx();
    LoadContext::Scope at(ctx, "parts");
    const Json& parts = a.At("parts");
    if (!parts.is_object())
        ctx.Expected("an object of part names to their factors", parts);
    for (auto& [name, factors] : parts.items()) {
        LoadContext::Scope part(ctx, name);
        if (!byName.count(name))
            ctx.Fail("a part (child) of the effect, but it has none called \"" + name + "\"");
        byName[name] = ReadFactors(factors, ctx, all);
    }
    return byName;
}

LevelData::GeneratedTemplate Make(const Json& args, LoadContext& ctx) {
    GeneratorArgs a(args, ctx,
                    {"from", "size", "lifetime", "count", "parts", "components", "children"});
    if (!a.Has("from") || !a.At("from").is_string())
        ctx.Fail("the effect template to scale (\"from\": its name)");
    Json effect = [&] {
        LoadContext::Scope at(ctx, "from");
        return ctx.TemplateDefinition(a.At("from").get<std::string>());
    }();
    const Factors all{a.Positive("size", 1), a.Positive("lifetime", 1), a.Positive("count", 1)};
    const auto factors = PartFactors(a, effect, all);
    if (HasList(effect, "children"))
        for (Json& child : effect["children"])
            ScalePart(child, factors.at(Text(child, "name")));
    effect["name"] = a.Name();
    if (a.Has("components"))
        effect["components"] = a.At("components");
    if (a.Has("children")) {
        LoadContext::Scope at(ctx, "children");
        if (!a.At("children").is_array())
            ctx.Expected("a list of objects", a.At("children"));
        if (effect.contains("children") && !effect["children"].is_array())
            ctx.Fail("children to add to, but the effect's own \"children\" is no list");
        for (const Json& child : a.At("children"))
            effect["children"].push_back(child);
    }
    return {effect, {}, {}};
}

} // namespace

void RegisterScaledEffects(LevelData& data) {
    data.RegisterTemplateGenerator("scaledEffect", Make);
}

} // namespace sm
