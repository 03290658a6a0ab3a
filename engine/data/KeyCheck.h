#pragma once
// The one check of the keys an object of level data may hold. A misspelt key is an error, not
// silently ignored: it is named at its own place, with every key that was allowed there.

#include "engine/scene/Fields.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace sm {

/// The keys an object may hold.
using AllowedKeys = std::span<const std::string_view>;

/// The first key of `object` that `allowed` lacks; null when there is none (or `object` is
/// no JSON object).
const std::string* FindUnknownKey(const Json& object, AllowedKeys allowed);

/// What to say of such a key: `unknown key "key" (expected one of a, b, c)`.
std::string UnknownKeyProblem(const std::string& key, AllowedKeys allowed);

/// Fails through `ctx`, at the first key of `object` that `allowed` lacks (a segment below the
/// current place).
void CheckKeys(const Json& object, LoadContext& ctx, AllowedKeys allowed);
inline void CheckKeys(const Json& object, LoadContext& ctx,
                      std::initializer_list<std::string_view> allowed) {
    CheckKeys(object, ctx, AllowedKeys(allowed.begin(), allowed.size()));
}

} // namespace sm
