#pragma once
// The description of one component class: its level-data name, how to make one, its fields
// and named methods, and which per-frame hooks it overrides (so that the frame walks only the
// components that have work to do).

#include "engine/scene/Fields.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

class Component;

enum Hook : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t hooks = 0;
    /// The base class that shares the type's fields (for "is a" tests in references).
    const std::type_info* typeInfo = nullptr;
    /// Checks a component once level data has set all its fields (T::CheckLoaded(LoadContext&)
    /// const, when the class has one); fails through the context, which stands at the
    /// component, so that data the class cannot work with is refused at load.
    void (*checkLoaded)(const Component&, LoadContext&) = nullptr;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;

    /// The description of T, built once from T::kTypeName, T::Describe and T's overrides.
    template <class T> static const ComponentType& Of();
};

} // namespace sm
