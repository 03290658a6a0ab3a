#pragma once
// Level data: JSON scenes and templates, read into a Scene.
//
// Where things are in engine/data:
//   LevelData.cpp           this class: what the game registers, and LoadScene
//   internal/SceneBuilder.h the loader's state while it reads one scene; its work, file by file:
//     SceneBuilder.cpp        the passes in their order, and the place a failure names
//     Documents.cpp           the scene file, its includes, the templates and resources defined
//     Settings.cpp            the "settings" sections, the engine's own ("fixedStep", "layers")
//     TemplateGenerators.cpp  template generator calls, run once every file is read, and cached
//     ObjectSpecs.cpp         objects, components and instances of templates read into specs
//     Building.cpp            specs built into objects; then fields loaded, components checked
//     References.cpp          paths to objects, layers, and what clone fields may lead back to
//     Resources.cpp           resources by name or by generator call, each made once
//   SceneDump.cpp           the debug dump (Dump)
//   KeyCheck.h              the unknown-key check every reader of level data uses
//   KeptValues.h            what resource generators made, kept for the next load (Kept)
//   JsonDocument.h          documents read as hostile input; JsonLayout.h, level data written
//                           out for people to read
//
// A scene file (<data>/scenes/<Name>.json):
//   {
//     "include":   ["templates/weapons/Bomb.json"], files holding more templates and resources
//     "settings":  {"fixedStep": 0.02, "layers": {"9": "Pieces"}, ...},
//     "resources": {"Sky": {"kind": "material", "generator": "sky", ...}},
//     "templates": {"Bomb": <object>},
//     "objects":   [<object>, ...]
//   }
// An object:
//   {"name": "Camera", "tag": "MainCamera", "layer": "Default" | 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "instance": "@Template",             start from that template, then apply what follows
//    "components": [{"type": "Camera", "enabled": true, "<field>": <value>, ...}],
//    "children": [<object>, ...]}
// A template may instead be a generator call, {"generator": "storey", ...}: the generator
// writes the template's object in the form above, with the resources it made for it (meshes of
// a fractured storey, say) under names of its own that the object's fields use. The same call
// for the same template name is made once per run and reused by later loads. Generators run
// once every file is read; one may read another template's level data (TemplateDefinition of
// its context: a generated one is made first), and is made again when what it read changed.
// A resource generator may keep what it made for the next load through its context's Kept.
// References name objects by path: "Canvas/Strip/Bomb" from the scene's roots; inside a
// template, relative to the template's root ("." is the root itself); "@Bomb/Body" names an
// object of a template. The field's class decides whether the object or one of its
// components is meant.
//
// Loading checks everything before the scene is handed over and stops at the first fault with
// one LoadError naming the file, the JSON path and what was expected. Level data is taken as
// hostile: files are read as JsonDocument.h says (bounded, keys once, nesting bounded),
// templates instance each other at most 16 deep, a load builds at most 200,000 objects (the
// main scene some 1,600), and a field registered as cloning (RegisterClones) may not name an
// original that leads back to the component cloning it.

#include "engine/data/KeptValues.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sm {

class LevelData {
public:
    /// Makes a resource of one kind from a generator call's arguments (the whole JSON object).
    using Generator = std::function<std::shared_ptr<void>(const Json& args, LoadContext& ctx)>;
    /// What a template generator makes: the template's object as level data would write it, and
    /// resources (by name, each with its kind) that the object's fields name.
    struct GeneratedTemplate {
        struct Resource {
            std::string name, kind;
            std::shared_ptr<void> value;
        };
        Json object;
        std::vector<Resource> resources;
        /// The templates the generator read (TemplateDefinition), by name, as they were: a
        /// later call finds the output stale when one of them has changed.
        std::map<std::string, std::string> read;
    };
    using TemplateGenerator = std::function<GeneratedTemplate(const Json& args, LoadContext& ctx)>;
    /// Applies one section of a scene's "settings" to the new scene.
    using SettingsHandler = std::function<void(const Json& value, Scene& scene, LoadContext& ctx)>;
    /// Checks a scene once its settings are applied, before any object is built; fails through
    /// `ctx`, whose place is the scene's "settings".
    using SceneCheck = std::function<void(const Scene& scene, LoadContext& ctx)>;

    explicit LevelData(std::filesystem::path dataDir);

    const std::filesystem::path& DataDir() const { return dataDir_; }

    template <class T> void Register() { Register(ComponentType::Of<T>()); }
    void Register(const ComponentType& type);
    const ComponentType* FindType(std::string_view name) const;

    void RegisterGenerator(std::string kind, std::string name, Generator generator);
    void RegisterSettings(std::string section, SettingsHandler handler);
    void RegisterTemplateGenerator(std::string name, TemplateGenerator generator);
    void RegisterSceneCheck(SceneCheck check);
    /// Marks fields of `type` whose objects the component clones (instantiates, or takes from
    /// the pool): a load refuses an original that leads back to what clones it.
    template <class T> void RegisterClones(std::initializer_list<const char*> fields) {
        RegisterClones(ComponentType::Of<T>(), fields);
    }
    void RegisterClones(const ComponentType& type, std::initializer_list<const char*> fields);
    bool Clones(const ComponentType& type, std::string_view field) const;

    /// Reads <data>/scenes/<name>.json into a new scene of `engine` (not yet begun).
    std::unique_ptr<Scene> LoadScene(Engine& engine, const std::string& name) const;
    /// Reads a scene document from text (tests); `file` names it in messages.
    std::unique_ptr<Scene> LoadSceneText(Engine& engine, const std::string& name,
                                         const std::string& text, const std::string& file) const;

    /// Every object of a scene with its components' fields, as JSON (debug dump).
    static Json Dump(const Scene& scene);

    /// Adds the loader to `engine` as a service with the "fixedStep" and "layers" settings,
    /// and makes `engine` load its scenes from this data. Modules register their components.
    static LevelData& Install(Engine& engine, std::filesystem::path dataDir);

private:
    friend class SceneBuilder;
    std::filesystem::path dataDir_;
    std::map<std::string, const ComponentType*, std::less<>> types_;
    std::map<std::string, std::map<std::string, Generator, std::less<>>, std::less<>> generators_;
    std::map<std::string, SettingsHandler, std::less<>> settings_;
    std::map<std::string, TemplateGenerator, std::less<>> templateGenerators_;
    std::vector<SceneCheck> sceneChecks_;
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> clones_;
    // What template generators made, by template name and call: a restart reloads the scene,
    // and a fractured city is worth keeping rather than cutting again.
    mutable std::map<std::string, GeneratedTemplate> generatedTemplates_;
    mutable KeptValues kept_;
};

} // namespace sm
