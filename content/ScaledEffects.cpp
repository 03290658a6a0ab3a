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
    /// Multiplies the red, green and blue of every colour (alpha is kept).
    Color tint = Color::White();
};

Factors ReadFactors(GeneratorArgs& a, Factors base) {
    return {a.Positive("size", base.size), a.Positive("lifetime", base.lifetime),
            a.Positive("count", base.count), a.Get("tint", base.tint)};
}

Factors ReadFactors(const Json& args, LoadContext& ctx, Factors base) {
    GeneratorArgs a(args, ctx, {"size", "lifetime", "count", "tint"});
    return ReadFactors(a, base);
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

// A colour is written "#rrggbb[aa]" or as three or four numbers.
bool IsColour(const Json& value) {
    return value.is_string() || (value.is_array() && !value.empty() && value[0].is_number());
}

void Tint(Json& colour, const Color& k, LoadContext& ctx) {
    Color c;
    FieldCodec<Color>::Load(colour, c, ctx);
    colour = FieldCodec<Color>::Dump(Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a));
}

// Start colours are one colour or a pair to pick between; colours over life are [t, colour].
void TintParticles(Json& system, const Color& k, LoadContext& ctx) {
    if (system.contains("startColor")) {
        Json& start = system["startColor"];
        if (IsColour(start))
            Tint(start, k, ctx);
        else
            for (Json& c : start)
                Tint(c, k, ctx);
    }
    if (system.contains("colorOverLifetime"))
        for (Json& key : system["colorOverLifetime"])
            Tint(key[1], k, ctx);
}

void ScaleParticles(Json& system, const Factors& f, LoadContext& ctx) {
    TintParticles(system, f.tint, ctx);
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

void ScalePart(Json& part, const Factors& f, LoadContext& ctx) {
    if (!part.is_object())
        return;
    if (part.contains("position"))
        Scale(part["position"], f.size);
    if (HasList(part, "components"))
        for (Json& c : part["components"])
            if (Text(c, "type") == "ParticleSystem")
                ScaleParticles(c, f, ctx);
    if (HasList(part, "children"))
        for (Json& child : part["children"])
            ScalePart(child, f, ctx);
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
    GeneratorArgs a(
        args, ctx,
        {"from", "size", "lifetime", "count", "tint", "parts", "components", "children"});
    if (!a.Has("from") || !a.At("from").is_string())
        ctx.Fail("the effect template to scale (\"from\": its name)");
    Json effect = [&] {
        LoadContext::Scope at(ctx, "from");
        return ctx.TemplateDefinition(a.At("from").get<std::string>());
    }();
    const Factors all = ReadFactors(a, Factors{});
    const auto factors = PartFactors(a, effect, all);
    if (HasList(effect, "children"))
        for (Json& child : effect["children"])
            ScalePart(child, factors.at(Text(child, "name")), ctx);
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
