// Resources: meshes, materials, clips and the like, made by the generator their kind registers,
// either named in the document (made once, at first use) or called in place.

#include "engine/data/internal/SceneBuilder.h"

namespace sm {

std::shared_ptr<void> SceneBuilder::ResolveResource(std::string_view kind, const Json& value) {
    if (value.is_string()) {
        std::string name = value.get<std::string>();
        auto it = resourceDefs_.find(name);
        if (it == resourceDefs_.end())
            Fail("no resource named \"" + name + "\"");
        Def& def = it->second;
        std::string defKind = (*def.json)["kind"].get<std::string>();
        if (defKind != kind)
            Fail("a " + std::string(kind) + ", but \"" + name + "\" is a " + defKind);
        if (auto c = resourceCache_.find(name); c != resourceCache_.end())
            return c->second;
        if (!resolving_.insert(name).second)
            Fail("a resource that does not contain itself (\"" + name + "\")");
        // The generator reads at the resource's own place.
        Place at(*this, def.where);
        auto made = Generate(kind, *def.json);
        resolving_.erase(name);
        resourceCache_[name] = made;
        return made;
    }
    if (value.is_object())
        return Generate(kind, value);
    Expected("a " + std::string(kind) + " (a resource name or a generator call)", value);
}

std::shared_ptr<void> SceneBuilder::Generate(std::string_view kind, const Json& call) {
    auto kindIt = data_.generators_.find(kind);
    std::string gen = call.contains("generator") && call["generator"].is_string()
                          ? call["generator"].get<std::string>()
                          : "";
    if (kindIt == data_.generators_.end())
        Fail("a resource kind the game knows, not \"" + std::string(kind) + "\"");
    auto genIt = kindIt->second.find(gen);
    if (genIt == kindIt->second.end()) {
        std::string list;
        for (auto& [n, g] : kindIt->second)
            list += (list.empty() ? "" : ", ") + n;
        Fail("a " + std::string(kind) + " generator (one of " + list + "), not \"" + gen + "\"");
    }
    auto made = genIt->second(call, *this);
    if (!made)
        Fail("a " + std::string(kind) + " that its generator can make");
    return made;
}

/// Resources no field names are made too: a fault in one is still a fault in the data.
void SceneBuilder::MakeUnreferencedResources() {
    current_ = nullptr;
    for (auto& [name, def] : resourceDefs_)
        if (!resourceCache_.count(name))
            ResolveResource((*def.json)["kind"].get<std::string>(), Json(name));
}

} // namespace sm
