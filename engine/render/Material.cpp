/*
 * Typed reads over one name-to-value map: each getter goes through Find() and then checks which
 * type the variant holds, so a missing name and a wrong type end the same way.
 */
#include "engine/render/Material.h"

namespace sm {

const PropertyValue* PropertySet::Find(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

float PropertySet::GetFloat(const std::string& name, float fallback) const {
    const PropertyValue* v = Find(name);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

Vec4 PropertySet::GetVector(const std::string& name, const Vec4& fallback) const {
    const PropertyValue* v = Find(name);
    const Vec4* f = v ? std::get_if<Vec4>(v) : nullptr;
    return f ? *f : fallback;
}

Color PropertySet::GetColor(const std::string& name, const Color& fallback) const {
    // SetColor stores a Vec4, so colours and vectors share one stored type and either getter reads
    // both.
    return Color(GetVector(name, fallback.ToVec4()));
}

std::shared_ptr<Texture> PropertySet::GetTexture(const std::string& name) const {
    const PropertyValue* v = Find(name);
    const auto* t = v ? std::get_if<std::shared_ptr<Texture>>(v) : nullptr;
    return t ? *t : nullptr;
}

} // namespace sm
