#pragma once
// How the drawing layer's value types read from level data, and helpers for fields whose
// values live inside something a component owns (an emitter's settings).
//
//   FloatRange   3 or [min, max]
//   ColorRange   a colour, or [colour, colour] to pick between
//   Curve        [[time, value], ...]  times rising from 0 to 1
//   Gradient     [[time, colour], ...] times rising from 0 to 1
//   Burst        {"time": 0, "count": 30, "cycles": 1, "interval": 0.1}
//   EmitterShape {"type": "Cone", "radius": 1, "angle": 25, "boxSize": [1, 1, 1],
//                 "fromShell": false}
//   ParticleCollision {"enabled": true, "bounce": 0.4, "dampen": 0.2, "lifetimeLoss": 0,
//                      "sendEvents": true, "collidesWith": ["Default", "Ground"]}
//   enumerations by name: BlendMode, CullMode, SimulationSpace, EmitterShapeType, PostProfile,
//   TextureFilter, TextureWrap
// An object value may leave keys out: they keep what the field held.

#include "engine/data/KeyCheck.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Fields.h"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace sm {

// ---- enumerations by name -------------------------------------------------------------------

/// Per enumeration: `static const std::vector<std::pair<const char*, E>>& List();`
template <class E> struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::List();
};

/// `value` as one of the names of E; fails with the list of names.
template <NamedEnum E> E ReadEnum(const Json& value, LoadContext& ctx) {
    std::string names;
    for (const auto& [name, e] : EnumNames<E>::List()) {
        if (value.is_string() && value.get<std::string>() == name)
            return e;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    ctx.Expected("one of " + names, value);
}

template <NamedEnum E> struct FieldCodec<E> {
    static void Load(const Json& j, E& out, LoadContext& ctx) { out = ReadEnum<E>(j, ctx); }
    static Json Dump(E e) {
        for (const auto& [name, v] : EnumNames<E>::List())
            if (v == e)
                return name;
        return static_cast<long long>(e);
    }
};

template <> struct EnumNames<BlendMode> {
    static const std::vector<std::pair<const char*, BlendMode>>& List();
};
template <> struct EnumNames<CullMode> {
    static const std::vector<std::pair<const char*, CullMode>>& List();
};
template <> struct EnumNames<SimulationSpace> {
    static const std::vector<std::pair<const char*, SimulationSpace>>& List();
};
template <> struct EnumNames<EmitterShapeType> {
    static const std::vector<std::pair<const char*, EmitterShapeType>>& List();
};
template <> struct EnumNames<PostProfile> {
    static const std::vector<std::pair<const char*, PostProfile>>& List();
};
template <> struct EnumNames<TextureFilter> {
    static const std::vector<std::pair<const char*, TextureFilter>>& List();
};
template <> struct EnumNames<TextureWrap> {
    static const std::vector<std::pair<const char*, TextureWrap>>& List();
};

// ---- plain structs by their members ---------------------------------------------------------

template <class S> struct StructMember {
    const char* name;
    std::function<void(const Json&, S&, LoadContext&)> load;
    std::function<Json(const S&)> dump;
};

/// A member read and written by its own codec.
template <class S, class V> StructMember<S> Member(const char* name, V S::*m) {
    return {name, [m](const Json& j, S& s, LoadContext& ctx) { FieldCodec<V>::Load(j, s.*m, ctx); },
            [m](const S& s) { return FieldCodec<V>::Dump(s.*m); }};
}

/// Reads the keys `j` gives into `out`; an unknown key fails with the list of known ones.
template <class S>
void LoadStruct(const Json& j, S& out, LoadContext& ctx,
                const std::vector<StructMember<S>>& members, const char* what) {
    if (!j.is_object())
        ctx.Expected(what, j);
    std::vector<std::string_view> names;
    for (const auto& m : members)
        names.push_back(m.name);
    CheckKeys(j, ctx, names);
    S value = out;
    for (const auto& [key, v] : j.items()) {
        LoadContext::Scope scope(ctx, key);
        auto it = std::find_if(members.begin(), members.end(),
                               [&name = key](const StructMember<S>& m) { return name == m.name; });
        it->load(v, value, ctx);
    }
    out = std::move(value);
}

template <class S> Json DumpStruct(const S& s, const std::vector<StructMember<S>>& members) {
    Json j = Json::object();
    for (const auto& m : members)
        j[m.name] = m.dump(s);
    return j;
}

/// The codec of a struct whose FieldCodec gives `Members()` and `kWhat`.
template <class S> struct StructCodec {
    static void Load(const Json& j, S& out, LoadContext& ctx) {
        LoadStruct(j, out, ctx, FieldCodec<S>::Members(), FieldCodec<S>::kWhat);
    }
    static Json Dump(const S& s) { return DumpStruct(s, FieldCodec<S>::Members()); }
};

template <> struct FieldCodec<Burst> : StructCodec<Burst> {
    static constexpr const char* kWhat = "a burst {\"time\", \"count\", \"cycles\", \"interval\"}";
    static const std::vector<StructMember<Burst>>& Members();
};
template <> struct FieldCodec<EmitterShape> : StructCodec<EmitterShape> {
    static constexpr const char* kWhat =
        "an emitter shape {\"type\", \"radius\", \"angle\", \"boxSize\", \"fromShell\"}";
    static const std::vector<StructMember<EmitterShape>>& Members();
};
template <> struct FieldCodec<ParticleCollision> : StructCodec<ParticleCollision> {
    static constexpr const char* kWhat =
        "particle collision {\"enabled\", \"bounce\", \"dampen\", \"lifetimeLoss\", "
        "\"sendEvents\", \"collidesWith\"}";
    static const std::vector<StructMember<ParticleCollision>>& Members();
};

// ---- ranges and curves ----------------------------------------------------------------------

template <> struct FieldCodec<FloatRange> {
    static void Load(const Json& j, FloatRange& out, LoadContext& ctx);
    static Json Dump(const FloatRange& r);
};
template <> struct FieldCodec<ColorRange> {
    static void Load(const Json& j, ColorRange& out, LoadContext& ctx);
    static Json Dump(const ColorRange& r);
};
template <> struct FieldCodec<Curve> {
    static void Load(const Json& j, Curve& out, LoadContext& ctx);
    static Json Dump(const Curve& c);
};
template <> struct FieldCodec<Gradient> {
    static void Load(const Json& j, Gradient& out, LoadContext& ctx);
    static Json Dump(const Gradient& g);
};

// ---- fields kept inside what a component owns -----------------------------------------------

/// A level-data field of T whose value `at` reaches: `at` takes T& or const T& (a generic
/// lambda, `[](auto& t) -> auto& { return t.Settings().duration; }`).
template <class T, class At> void FieldAt(Fields<T>& f, const char* name, At at) {
    using V = std::remove_cvref_t<decltype(at(std::declval<T&>()))>;
    f.FieldList().push_back(FieldInfo{
        name,
        [at](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<V>::Load(j, at(static_cast<T&>(c)), ctx);
        },
        [at](const Component& s, Component& d, const CloneMap& map) {
            CopyField(at(static_cast<const T&>(s)), at(static_cast<T&>(d)), map);
        },
        [at](const Component& c) { return FieldCodec<V>::Dump(at(static_cast<const T&>(c))); },
    });
}

} // namespace sm
