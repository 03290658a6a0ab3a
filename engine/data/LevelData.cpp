// The loader's entry point: what the game registers, and a scene read from a file or text.

#include "engine/data/LevelData.h"

#include "engine/data/JsonDocument.h"
#include "engine/data/internal/SceneBuilder.h"

#include <cctype>

namespace sm {

namespace fs = std::filesystem;

namespace {

// LoadScene joins the name into a file path, so separators and dots are refused: "../Main" or
// "a/b" cannot lead out of the scenes directory.
bool SafeSceneName(const std::string& name) {
    if (name.empty())
        return false;
    // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
    // can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

} // namespace

LevelData::LevelData(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

void LevelData::Register(const ComponentType& type) {
    // Keeps the address, not a copy, so the type must outlive this loader. A second type of the
    // same name takes the first one's place.
    types_[type.name] = &type;
}

const ComponentType* LevelData::FindType(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

void LevelData::RegisterGenerator(std::string kind, std::string name, Generator generator) {
    generators_[std::move(kind)][std::move(name)] = std::move(generator);
}

void LevelData::RegisterClones(const ComponentType& type,
                               std::initializer_list<const char*> fields) {
    for (const char* field : fields) {
        // A logic_error rather than a LoadError, since the mistake lies in the registering code
        // and not in level data.
        if (!type.FindField(field))
            throw std::logic_error(type.name + " has no field " + field + " to clone");
        clones_[type.name].insert(field);
    }
}

bool LevelData::Clones(const ComponentType& type, std::string_view field) const {
    auto it = clones_.find(type.name);
    return it != clones_.end() && it->second.count(field);
}

void LevelData::RegisterSceneCheck(SceneCheck check) {
    // Checks add up, unlike settings and generators, where a later one of the same name replaces
    // the earlier.
    sceneChecks_.push_back(std::move(check));
}

void LevelData::RegisterTemplateGenerator(std::string name, TemplateGenerator generator) {
    templateGenerators_[std::move(name)] = std::move(generator);
}

void LevelData::RegisterSettings(std::string section, SettingsHandler handler) {
    settings_[std::move(section)] = std::move(handler);
}

std::unique_ptr<Scene> LevelData::LoadScene(Engine& engine, const std::string& name) const {
    if (!SafeSceneName(name))
        throw LoadError(name, "", "a scene name of letters, digits, '_' or '-'");
    fs::path file = dataDir_ / "scenes" / (name + ".json");
    std::string text, problem;
    if (!ReadDocumentFile(file, text, problem))
        throw LoadError(file.string(), "", problem + " (a scene file)");
    return LoadSceneText(engine, name, text, file.string());
}

std::unique_ptr<Scene> LevelData::LoadSceneText(Engine& engine, const std::string& name,
                                                const std::string& text,
                                                const std::string& file) const {
    // Owned here until the build is done: if Build throws, the scene is destroyed and the caller
    // gets no half-built one.
    std::unique_ptr<Scene> scene = engine.NewScene(name);
    SceneBuilder(*this, *scene).Build(text, file);
    return scene;
}

LevelData& LevelData::Install(Engine& engine, fs::path dataDir) {
    LevelData& data = engine.AddService(std::make_unique<LevelData>(std::move(dataDir)));
    RegisterEngineSettings(data);
    // The lambda refers to the service itself, so what modules register after Install is there for
    // later loads. The service must live as long as the engine may call this.
    engine.SetSceneSource(
        [&data](Engine& e, const std::string& name) { return data.LoadScene(e, name); });
    return data;
}

} // namespace sm
