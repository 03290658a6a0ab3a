#include "engine/ui/JsonRead.h"

namespace sm::ui {

void ExpectObject(const Json& j, LoadContext& ctx, const std::string& what) {
    if (!j.is_object())
        ctx.Expected(what, j);
}

void CheckKeys(const Json& j, LoadContext& ctx, std::initializer_list<const char*> allowed) {
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || key == a;
        if (known)
            continue;
        std::string list;
        for (const char* a : allowed)
            list += (list.empty() ? "" : ", ") + std::string(a);
        LoadContext::Scope scope(ctx, key);
        ctx.Fail("a known key, not \"" + key + "\" (expected one of " + list + ")");
    }
}

MethodArg ReadArgument(const Json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int v = 0;
        FieldCodec<int>::Load(j, v, ctx);
        return v;
    }
    if (j.is_number()) {
        float v = 0;
        FieldCodec<float>::Load(j, v, ctx);
        return v;
    }
    if (j.is_boolean())
        return j.get<bool>();
    if (j.is_string())
        return j.get<std::string>();
    ctx.Expected("an argument (a number, true or false, or a string)", j);
}

} // namespace sm::ui
