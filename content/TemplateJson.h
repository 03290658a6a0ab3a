#pragma once
// Pieces the template generators share: they write their templates as level-data JSON and
// hand the meshes they made over under names of their own.

#include "engine/data/LevelData.h"
#include "engine/render/Mesh.h"
#include "engine/render/ResourceArgs.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace sm::templates {

inline Json Vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

/// A resource or template name argument, left for the loader to resolve when it reads the
/// generated fields; "" when it is optional and absent.
inline std::string Name(GeneratorArgs& a, const char* key, bool required) {
    if (!a.Has(key)) {
        if (required)
            a.Ctx().Fail("a \"" + std::string(key) + "\"");
        return "";
    }
    if (!a.At(key).is_string()) {
        LoadContext::Scope at(a.Ctx(), key);
        a.Ctx().Expected("a name", a.At(key));
    }
    return a.At(key).get<std::string>();
}

/// Adds a mesh to what the generator made, under `name`, and returns that name.
inline std::string AddMesh(LevelData::GeneratedTemplate& out, const std::string& name,
                           std::shared_ptr<Mesh> mesh) {
    mesh->SetName(name);
    out.resources.push_back({name, "mesh", std::move(mesh)});
    return name;
}

/// Runs a model function and turns the refusal of a value it was given into a load error
/// at the argument `key`: the generator has already checked the rest.
template <class Make> auto Checked(GeneratorArgs& a, const char* key, Make make) {
    try {
        return make();
    } catch (const std::invalid_argument& e) {
        LoadContext::Scope scope(a.Ctx(), key);
        a.Ctx().Fail(e.what());
    }
}

inline Json BoxCollider(const Vec3& center, const Vec3& size) {
    return {{"type", "BoxCollider"}, {"center", Vec(center)}, {"size", Vec(size)}};
}

} // namespace sm::templates
