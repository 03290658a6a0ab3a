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
    if (system.contains("shape") && system["shape"].contains("radius"))
        Scale(system["shape"]["radius"], f.size);
    if (system.contains("startLifetime"))
        Scale(system["startLifetime"], f.lifetime);
    if (system.contains("rateOverTime"))
        Scale(system["rateOverTime"], f.count);
    if (system.contains("bursts"))
        for (Json& burst : system["bursts"])
            if (burst.contains("count"))
                burst["count"] = std::lround(burst["count"].get<double>() * f.count);
}

void ScalePart(Json& part, const Factors& f) {
    if (part.contains("position"))
        Scale(part["position"], f.size);
    if (part.contains("components"))
        for (Json& c : part["components"])
            if (c.value("type", "") == "ParticleSystem")
                ScaleParticles(c, f);
    if (part.contains("children"))
        for (Json& child : part["children"])
            ScalePart(child, f);
}

// The factors of each child of `effect` by name: the call's own, or those "parts" gives it.
std::map<std::string, Factors> PartFactors(GeneratorArgs& a, const Json& effect, Factors all) {
    std::map<std::string, Factors> byName;
    for (const Json& child : effect.value("children", Json::array()))
        byName[child.value("name", "")] = all;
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
    if (effect.contains("children"))
        for (Json& child : effect["children"])
            ScalePart(child, factors.at(child.value("name", "")));
    effect["name"] = a.Name();
    if (a.Has("components"))
        effect["components"] = a.At("components");
    if (a.Has("children")) {
        LoadContext::Scope at(ctx, "children");
        if (!a.At("children").is_array())
            ctx.Expected("a list of objects", a.At("children"));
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
