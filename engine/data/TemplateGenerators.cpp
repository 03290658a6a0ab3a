// Templates written by generator calls: each call runs once every file is read, stands in for
// its template from then on, and is kept for later loads until what it read changes.

#include "engine/data/internal/SceneBuilder.h"

namespace sm {

const LevelData::TemplateGenerator& SceneBuilder::TemplateGeneratorOf(const Json& call) {
    Scope at(*this, "generator");
    const Json& gen = call["generator"];
    if (!gen.is_string())
        Expected("a template generator's name", gen);
    auto it = data_.templateGenerators_.find(gen.get<std::string>());
    if (it == data_.templateGenerators_.end()) {
        std::string list;
        for (auto& [n, g] : data_.templateGenerators_)
            list += (list.empty() ? "" : ", ") + n;
        Fail("a template generator (one of " + list + "), not \"" + gen.get<std::string>() + "\"");
    }
    return it->second;
}

bool SceneBuilder::Stale(const LevelData::GeneratedTemplate& made) const {
    for (const auto& [name, text] : made.read) {
        auto it = templateDefs_.find(name);
        if (it == templateDefs_.end() || it->second.json->dump() != text)
            return true;
    }
    return false;
}

/// Runs a template's generator once; the object it writes stands in for the call from then
/// on, so every instance and clone shares what it made.
void SceneBuilder::GenerateTemplate(std::string name) {
    toGenerate_.erase(name);
    generating_.insert(name);
    struct Done {
        std::set<std::string>& running;
        const std::string& name;
        ~Done() { running.erase(name); }
    } done{generating_, name};
    const Def def = templateDefs_.at(name);
    const Json& call = *def.json;
    Place at(*this, def.where);
    const LevelData::TemplateGenerator& generator = TemplateGeneratorOf(call);
    // What a generator writes may depend on the layer names (masks it resolves).
    std::string key = name + "\n" + call.dump();
    for (int l = 0; l < 32; ++l)
        key += "\n" + scene_.LayerName(l);
    auto cached = data_.generatedTemplates_.find(key);
    if (cached == data_.generatedTemplates_.end() || Stale(cached->second)) {
        // A generator may read a template that is itself generated, which runs first.
        std::map<std::string, std::string> read;
        auto* outer = reads_;
        reads_ = &read;
        LevelData::GeneratedTemplate made = generator(call, *this);
        reads_ = outer;
        made.read = std::move(read);
        cached = data_.generatedTemplates_.insert_or_assign(key, std::move(made)).first;
    }
    const LevelData::GeneratedTemplate& made = cached->second;
    docs_.push_back(made.object);
    templateDefs_[name].json = &docs_.back();
    for (const auto& r : made.resources) {
        if (resourceDefs_.count(r.name))
            Fail("a template whose resources have names of their own, but \"" + r.name +
                 "\" is defined twice (also in " + resourceDefs_[r.name].where.file + ")");
        docs_.push_back(Json{{"kind", r.kind}});
        resourceDefs_[r.name] = Def{&docs_.back(), def.where};
        resourceCache_[r.name] = r.value;
    }
}

const Json& SceneBuilder::TemplateDefinition(const std::string& name) {
    auto it = templateDefs_.find(name);
    if (it == templateDefs_.end())
        Fail("the name of a template, but there is no \"" + name + "\"");
    if (generating_.count(name))
        Fail("templates whose generators do not read each other in a circle (\"" + name + "\")");
    if (toGenerate_.count(name))
        GenerateTemplate(name);
    if (reads_)
        (*reads_)[name] = it->second.json->dump();
    return *it->second.json;
}

} // namespace sm
