/*
 * Finds a component class's fields and methods by exact name in a linear scan; the first match
 * wins, and an unknown name gives null.
 */
#include "engine/scene/ComponentType.h"

namespace sm {

const FieldInfo* ComponentType::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n)
            return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n)
            return &m;
    return nullptr;
}

} // namespace sm
