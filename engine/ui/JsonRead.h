#pragma once
// Small readers for the level-data formats of this module (icons, animator controllers,
// click handlers). Every failure goes through the LoadContext, so it names the file and the
// JSON path of the value at fault; unknown keys are refused by engine/data/KeyCheck.h.

#include "engine/scene/Fields.h"

#include <string>

namespace sm::ui {

/// Fails unless `j` is a JSON object.
void ExpectObject(const Json& j, LoadContext& ctx, const std::string& what);

/// The value at `key`, read with its field codec; fails when the key is missing.
template <class V> V Required(const Json& obj, const char* key, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, key);
    if (!obj.contains(key))
        ctx.Fail(std::string("a \"") + key + "\" (it is missing)");
    V v{};
    FieldCodec<V>::Load(obj[key], v, ctx);
    return v;
}

/// The value at `key`, or `fallback` when the key is missing.
template <class V> V Optional(const Json& obj, const char* key, V fallback, LoadContext& ctx) {
    if (!obj.contains(key))
        return fallback;
    LoadContext::Scope scope(ctx, key);
    FieldCodec<V>::Load(obj[key], fallback, ctx);
    return fallback;
}

/// A plain JSON value (number, bool or string) as the argument of a call by name.
MethodArg ReadArgument(const Json& j, LoadContext& ctx);

} // namespace sm::ui
