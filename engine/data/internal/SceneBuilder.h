#pragma once
// The loader's working state while it reads one scene. Only the sources of engine/data include
// this; LevelData.h is what everyone else sees.
//
// The place (file and JSON path) a failure names is LoadContext's: a pass moves it with Place
// to where a definition or spec came from, and with LoadContext::Scope below that.

#include "engine/data/LevelData.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sm {

class GameObject;
class Transform;

/// A JSON path as segments ("objects", "3", "components", ...).
using JsonPath = std::vector<std::string>;

/// A place in the level data: a file and a JSON path in it.
struct Where {
    std::string file;
    JsonPath path;
};

/// Where plain reference paths written in some JSON are looked up: the scene's roots, or the
/// root of one template (or of one copy of it placed as an instance).
struct RefScope {
    std::string templateName; // empty: the scene
    struct ObjectSpec* root = nullptr;
};

struct FieldSpec {
    std::string name;
    const Json* value;
    const RefScope* scope;
    Where where;
};

struct ComponentSpec {
    const ComponentType* type;
    bool enabled = true;
    std::vector<FieldSpec> fields;
    Component* built = nullptr;
    Where where; ///< where it was last given (an instance's adjustment wins)
};

struct ObjectSpec {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    const Json* layer = nullptr;
    Where where;
    bool active = true;
    Vec3 position{0};
    Quat rotation = math::Identity();
    Vec3 scale{1};
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<ObjectSpec>> children;
    GameObject* built = nullptr;
};

/// The engine's own settings: "fixedStep" and "layers".
void RegisterEngineSettings(LevelData& data);

/// Reads one scene document and what it includes into a scene, in two passes: first every
/// object and component (so that references can point anywhere), then every field. LevelData.h
/// lists the file each part of the work is in.
class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(const LevelData& data, Scene& scene) : data_(data), scene_(scene) {}

    void Build(const std::string& text, const std::string& file);

    // ---- LoadContext
    Object* ResolveRef(const Json& value, const RefTarget& target) override;
    std::shared_ptr<void> ResolveResource(std::string_view kind, const Json& value) override;
    const Json& TemplateDefinition(const std::string& name) override;
    int ResolveLayer(const Json& value) override;
    std::shared_ptr<const void>
    KeptValue(const std::string& key,
              const std::function<std::shared_ptr<const void>()>& make) override {
        return data_.kept_.Get(key, make);
    }

private:
    /// Moves the place to `where` for its lifetime: reading jumps from one definition to
    /// another, in other files, and comes back however it ends.
    class Place {
    public:
        Place(SceneBuilder& b, const Where& where);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        SceneBuilder& b_;
        Where saved_;
    };

    struct Def {
        const Json* json;
        Where where;
    };
    /// A reference a component's clone field holds: the object it clones, and where it is written.
    struct CloneRef {
        const GameObject* holder;
        const GameObject* target;
        std::string file, path;
    };
    // Templates instanced in each other, and objects in one load: far beyond what the game's
    // data needs, and each a bound on the time and memory a load may take.
    static constexpr size_t kMaxInstanceDepth = 16;
    static constexpr size_t kMaxObjects = 200000;

    Where Here() const { return {file_, path_}; }
    /// Fails with "expected <what>, got <value>" at the current place unless `ok`.
    void Expect(bool ok, const std::string& what, const Json& value);
    /// Calls `each` with every item of the array `j` holds at `key` (an array of `what`), each
    /// at its own place; nothing when `j` has no `key`.
    template <class Each>
    void ForEachItem(const Json& j, const char* key, const char* what, Each&& each) {
        if (!j.contains(key))
            return;
        const Json& list = j[key];
        Scope at(*this, key);
        Expect(list.is_array(), std::string("an array of ") + what, list);
        for (size_t i = 0; i < list.size(); ++i) {
            Scope item(*this, i);
            each(list[i]);
        }
    }

    // Documents.cpp
    const Json& Parse(const std::string& text, const std::string& file);
    const Json& ReadFile(const std::string& rel);
    void ReadIncludes(const Json& list);
    void CollectDefinitions(const Json& doc);

    // TemplateGenerators.cpp
    const LevelData::TemplateGenerator& TemplateGeneratorOf(const Json& call);
    void GenerateTemplate(std::string name);
    bool Stale(const LevelData::GeneratedTemplate& made) const;

    // Settings.cpp
    void ApplySettings(const Json& settings, bool layers);
    void CheckScene();

    // ObjectSpecs.cpp
    RefScope* NewScope(std::string templateName, ObjectSpec* root);
    std::unique_ptr<ObjectSpec> ParseObject(const Json& j, RefScope* scope,
                                            std::vector<std::string> instanceStack);
    std::unique_ptr<ObjectSpec> ParseInstance(const Json& ref, std::vector<std::string>& stack);
    void ReadObjectProperties(const Json& j, ObjectSpec& s);
    void MergeComponent(ObjectSpec& s, const Json& j, RefScope* scope);

    // Building.cpp
    void BuildTemplate(const std::string& name);
    void BuildObject(ObjectSpec& s, Transform* parent, const std::string* templateName);
    void LoadFields(ObjectSpec& s);
    void CheckLoaded(ObjectSpec& s);

    // References.cpp
    GameObject* FindObject(const std::string& path);
    std::string ScopeWords() const;
    void CheckCloneCycles();
    template <class Steps>
    [[noreturn]] void RefuseCloneCycle(const Steps& stack, const CloneRef& r);
    std::string Named(const GameObject* o) const;

    // Resources.cpp
    std::shared_ptr<void> Generate(std::string_view kind, const Json& call);
    void MakeUnreferencedResources();

    const LevelData& data_;
    Scene& scene_;
    std::deque<Json> docs_;
    std::deque<RefScope> scopes_;
    std::map<std::string, Def> templateDefs_;
    std::map<std::string, Def> resourceDefs_;
    std::map<std::string, std::unique_ptr<ObjectSpec>> templateSpecs_;
    std::map<std::string, std::shared_ptr<void>> resourceCache_;
    std::set<std::string> resolving_;
    // Template generator calls not yet run, and those running now.
    std::set<std::string> toGenerate_, generating_;
    // What the template generator running now has read (none runs: null).
    std::map<std::string, std::string>* reads_ = nullptr;
    const RefScope* current_ = nullptr;
    size_t objectCount_ = 0;
    std::vector<CloneRef> cloneRefs_;
    // Where the clone field being read records the objects it names (none is read: null).
    std::vector<CloneRef>* clonesRead_ = nullptr;
};

} // namespace sm
