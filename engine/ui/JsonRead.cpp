/*
 * Checks that a JSON value is an object and converts plain values to call arguments.
 */
#include "engine/ui/JsonRead.h"

namespace sm::ui {

void ExpectObject(const Json& j, LoadContext& ctx, const std::string& what) {
    if (!j.is_object())
        ctx.Expected(what, j);
}

MethodArg ReadArgument(const Json& j, LoadContext& ctx) {
    // Integers also satisfy is_number, so they are tested first; otherwise 3 would arrive as a
    // float.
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
