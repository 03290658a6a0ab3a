#pragma once
// A call by name that level data attaches to a control (a button's click):
//   {"target": "Canvas/Menu", "component": "Menu", "method": "OnWeaponSelected",
//    "argument": 3}
// "component" is optional: without it, the first component of the target object that has
// the method is called. "argument" gives what the method takes: an integer, a number, true
// or false, or a string; "object": "Path" passes an object instead. The loader checks that
// the component exists, has the method, and is given what the method takes (nothing for a
// method that takes nothing).

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

#include <string>

namespace sm {

struct UiCall {
    Ref<Component> target;
    std::string method;
    MethodArg argument;

    /// Calls the method when the target is still there; false otherwise.
    bool Invoke() const;
};

template <> struct FieldCodec<UiCall> {
    static void Load(const Json& j, UiCall& out, LoadContext& ctx);
    static void Copy(const UiCall& src, UiCall& dst, const CloneMap& map);
    static Json Dump(const UiCall& c);
};

} // namespace sm
