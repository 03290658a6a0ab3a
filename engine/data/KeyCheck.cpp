/*
 * Compares the keys of a JSON object with a list of permitted ones and turns the first stranger
 * into a load failure placed at that key.
 */
#include "engine/data/KeyCheck.h"

#include <algorithm>

namespace sm {

const std::string* FindUnknownKey(const Json& object, AllowedKeys allowed) {
    if (!object.is_object())
        return nullptr;
    // Read by reference, not copied: the pointer returned is to the key inside object and lasts
    // only as long as it does.
    for (const auto& [key, value] : object.get_ref<const Json::object_t&>())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return &key;
    return nullptr;
}

std::string UnknownKeyProblem(const std::string& key, AllowedKeys allowed) {
    std::string list;
    for (std::string_view a : allowed)
        list += (list.empty() ? "" : ", ") + std::string(a);
    return "unknown key \"" + key + "\" (expected one of " + list + ")";
}

void CheckKeys(const Json& object, LoadContext& ctx, AllowedKeys allowed) {
    const std::string* key = FindUnknownKey(object, allowed);
    if (!key)
        return;
    LoadContext::Scope scope(ctx, *key);
    ctx.Fail(UnknownKeyProblem(*key, allowed));
}

} // namespace sm
