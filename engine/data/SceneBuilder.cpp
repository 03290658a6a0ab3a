// The loader's passes over one scene, in their order.

#include "engine/data/internal/SceneBuilder.h"

#include "engine/data/KeyCheck.h"

namespace sm {

// Turns one scene document into objects in a scene through a fixed run of passes: parse, layer
// names, includes, generators, other settings, building, field loading, checks. A Place swaps the
// builder's current file and path for another definition's and puts the old ones back when it goes
// out of scope, also when a failure unwinds.
SceneBuilder::Place::Place(SceneBuilder& b, const Where& where) : b_(b), saved_(b.Here()) {
    b_.file_ = where.file;
    b_.path_ = where.path;
}

SceneBuilder::Place::~Place() {
    b_.file_ = std::move(saved_.file);
    b_.path_ = std::move(saved_.path);
}

void SceneBuilder::Expect(bool ok, const std::string& what, const Json& value) {
    if (!ok)
        Expected(what, value);
}

void SceneBuilder::Build(const std::string& text, const std::string& file) {
    const Json& doc = Parse(text, file);
    Place top(*this, {file, {}});
    Expect(doc.is_object(), "a scene document (a JSON object)", doc);
    CheckKeys(doc, *this, {"include", "settings", "resources", "templates", "objects"});
    // A named object, so that both arms below are lvalues and the document's settings are referred
    // to, not copied.
    const Json noSettings = Json::object();
    const Json& settings = doc.contains("settings") ? doc["settings"] : noSettings;
    {
        Scope at(*this, "settings");
        Expect(settings.is_object(), "an object of settings", settings);
    }
    // Layer names first: generators and other settings may name layers.
    ApplySettings(settings, true);
    CheckScene();
    if (doc.contains("include"))
        ReadIncludes(doc["include"]);
    CollectDefinitions(doc);
    // Once every file is read, so that a generator may read any template it names.
    while (!toGenerate_.empty())
        GenerateTemplate(*toGenerate_.begin());
    ApplySettings(settings, false);

    for (auto& [name, def] : templateDefs_)
        BuildTemplate(name);

    RefScope* sceneScope = NewScope("", nullptr);
    std::vector<std::unique_ptr<ObjectSpec>> roots;
    // The specs stay in roots because the field and check loops below go over them again.
    ForEachItem(doc, "objects", "objects", [&](const Json& object) {
        roots.push_back(ParseObject(object, sceneScope, {}));
        BuildObject(*roots.back(), nullptr, nullptr);
    });
    for (auto& [name, spec] : templateSpecs_)
        LoadFields(*spec);
    for (auto& r : roots)
        LoadFields(*r);
    // A loop of its own, so that no check runs while some object still has unloaded fields.
    for (auto& [name, spec] : templateSpecs_)
        CheckLoaded(*spec);
    for (auto& r : roots)
        CheckLoaded(*r);
    CheckCloneCycles();
    MakeUnreferencedResources();
    data_.kept_.LoadFinished();
}

} // namespace sm
