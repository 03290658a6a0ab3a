#include "engine/data/LevelData.h"

#include "engine/data/JsonDocument.h"
#include "engine/scene/GameObject.h"

#include <deque>
#include <set>

namespace sm {

namespace fs = std::filesystem;

namespace {

/// A JSON path as segments ("objects", "3", "components", ...).
using JsonPath = std::vector<std::string>;

JsonPath Child(const JsonPath& p, std::string seg) {
    JsonPath c = p;
    c.push_back(std::move(seg));
    return c;
}

std::string Joined(const JsonPath& p) {
    std::string s;
    for (auto& seg : p)
        s += "/" + seg;
    return s;
}

bool SafeRelativePath(const std::string& p) {
    fs::path path(p);
    if (p.empty() || path.is_absolute())
        return false;
    for (auto& part : path)
        if (part == "..")
            return false;
    return true;
}

bool SafeSceneName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

} // namespace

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
    std::string file;
    JsonPath path;
};

struct ComponentSpec {
    const ComponentType* type;
    bool enabled = true;
    std::vector<FieldSpec> fields;
    Component* built = nullptr;
    std::string file; ///< where it was last given (an instance's adjustment wins)
    JsonPath path;
};

struct ObjectSpec {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    const Json* layer = nullptr;
    const RefScope* layerScope = nullptr;
    std::string file;
    JsonPath path;
    bool active = true;
    Vec3 position{0};
    Quat rotation = math::Identity();
    Vec3 scale{1};
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<ObjectSpec>> children;
    GameObject* built = nullptr;
};

/// Reads one scene document and what it includes into a scene, in two passes: first every
/// object and component (so that references can point anywhere), then every field.
class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(const LevelData& data, Scene& scene) : data_(data), scene_(scene) {}

    void Build(const std::string& text, const std::string& file) {
        const Json& doc = Parse(text, file);
        file_ = file;
        Expect(doc.is_object(), {}, "a scene document (a JSON object)", doc);
        CheckKeys(doc, file, {}, {"include", "settings", "resources", "templates", "objects"});
        const Json noSettings = Json::object();
        const Json& settings = doc.contains("settings") ? doc["settings"] : noSettings;
        Expect(settings.is_object(), {"settings"}, "an object of settings", settings);
        // Layer names first: generators and other settings may name layers.
        ApplySettings(settings, file, true);
        for (const auto& check : data_.sceneChecks_) {
            file_ = file;
            path_ = {"settings"};
            check(scene_, *this);
        }
        if (doc.contains("include"))
            ReadIncludes(doc["include"], file);
        CollectDefinitions(doc, file);
        // Once every file is read, so that a generator may read any template it names.
        while (!toGenerate_.empty())
            GenerateTemplate(*toGenerate_.begin());
        ApplySettings(settings, file, false);

        for (auto& [name, def] : templateDefs_)
            BuildTemplate(name);

        RefScope* sceneScope = NewScope("", nullptr);
        std::vector<std::unique_ptr<ObjectSpec>> roots;
        if (doc.contains("objects")) {
            const Json& objects = doc["objects"];
            Expect(objects.is_array(), {"objects"}, "an array of objects", objects);
            for (size_t i = 0; i < objects.size(); ++i) {
                JsonPath p{"objects", std::to_string(i)};
                roots.push_back(ParseObject(objects[i], file, p, sceneScope, {}));
                BuildObject(*roots.back(), nullptr, nullptr);
            }
        }
        for (auto& [name, spec] : templateSpecs_)
            LoadFields(*spec);
        for (auto& r : roots)
            LoadFields(*r);
        for (auto& [name, spec] : templateSpecs_)
            CheckLoaded(*spec);
        for (auto& r : roots)
            CheckLoaded(*r);
        CheckCloneCycles();
        // Resources no field names are made too: a fault in one is still a fault in the data.
        current_ = nullptr;
        for (auto& [name, def] : resourceDefs_)
            if (!resourceCache_.count(name))
                ResolveResource((*def.json)["kind"].get<std::string>(), Json(name));
    }

    // ---- LoadContext
    Object* ResolveRef(const Json& value, const RefTarget& target) override {
        if (value.is_null())
            return nullptr;
        if (!value.is_string())
            Expected("a path to an object (a string) or null", value);
        std::string path = value.get<std::string>();
        GameObject* go = FindObject(path);
        if (!go)
            Fail("no object at \"" + path + "\"" + ScopeWords());
        if (clonesRead_)
            clonesRead_->push_back(CloneRef{nullptr, go, file_, Path()});
        if (target.gameObject)
            return go;
        for (auto& c : go->Components())
            if (target.matches(c.get()))
                return c.get();
        Fail("a " + std::string(target.label) + " component on \"" + path + "\"");
    }

    std::shared_ptr<void> ResolveResource(std::string_view kind, const Json& value) override {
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
            // The generator reads at the resource's own place; the caller's place comes back
            // however it ends, since the caller's open scopes pop from it.
            struct PathGuard {
                SceneBuilder& b;
                std::pair<std::string, JsonPath> saved;
                ~PathGuard() { b.RestorePath(saved); }
            } guard{*this, SwapPath(def.file, {"resources", name})};
            auto made = Generate(kind, *def.json);
            resolving_.erase(name);
            resourceCache_[name] = made;
            return made;
        }
        if (value.is_object())
            return Generate(kind, value);
        Expected("a " + std::string(kind) + " (a resource name or a generator call)", value);
    }

    const Json& TemplateDefinition(const std::string& name) override {
        auto it = templateDefs_.find(name);
        if (it == templateDefs_.end())
            Fail("the name of a template, but there is no \"" + name + "\"");
        if (generating_.count(name))
            Fail("templates whose generators do not read each other in a circle (\"" + name +
                 "\")");
        if (toGenerate_.count(name)) {
            const auto saved = SwapPath(file_, path_);
            auto* reading = reads_;
            GenerateTemplate(name);
            reads_ = reading;
            RestorePath(saved);
        }
        if (reads_)
            (*reads_)[name] = it->second.json->dump();
        return *it->second.json;
    }

    int ResolveLayer(const Json& value) override {
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() < 32)
                return static_cast<int>(value.get<uint64_t>());
        } else if (value.is_string()) {
            int l = scene_.LayerFromName(value.get<std::string>());
            if (l >= 0)
                return l;
            Fail("a layer name, but no layer is called \"" + value.get<std::string>() + "\"");
        }
        Expected("a layer (0 to 31, or a layer name)", value);
    }

private:
    struct Def {
        const Json* json;
        std::string file;
        JsonPath path;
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

    const Json& Parse(const std::string& text, const std::string& file) {
        docs_.push_back(ReadJson(text, file));
        return docs_.back();
    }

    const Json& ReadFile(const std::string& rel, const std::string& fromFile) {
        fs::path p = data_.DataDir() / rel;
        std::string text, problem;
        if (!ReadDocumentFile(p, text, problem))
            throw LoadError(fromFile, Joined(path_), problem + " \"" + p.string() + "\"");
        return Parse(text, p.string());
    }

    void Expect(bool ok, const JsonPath& p, const std::string& what, const Json& value) {
        if (ok)
            return;
        path_ = p;
        Expected(what, value);
    }

    void CheckKeys(const Json& j, const std::string& file, const JsonPath& p,
                   std::initializer_list<const char*> allowed) {
        for (auto& [key, v] : j.items()) {
            bool known = false;
            for (const char* a : allowed)
                known = known || key == a;
            if (!known) {
                std::string list;
                for (const char* a : allowed)
                    list += (list.empty() ? "" : ", ") + std::string(a);
                throw LoadError(file, Joined(Child(p, key)),
                                "unknown key \"" + key + "\" (expected one of " + list + ")");
            }
        }
    }

    void ReadIncludes(const Json& list, const std::string& file) {
        Expect(list.is_array(), {"include"}, "a list of file names", list);
        for (size_t i = 0; i < list.size(); ++i) {
            JsonPath p{"include", std::to_string(i)};
            Expect(list[i].is_string() && SafeRelativePath(list[i].get<std::string>()), p,
                   "a file name inside the data folder", list[i]);
            path_ = p;
            const Json& doc = ReadFile(list[i].get<std::string>(), file);
            std::string incFile = (data_.DataDir() / list[i].get<std::string>()).string();
            if (!doc.is_object())
                throw LoadError(incFile, "", "a template document (a JSON object)");
            CheckKeys(doc, incFile, {}, {"templates", "resources"});
            CollectDefinitions(doc, incFile);
        }
    }

    void CollectDefinitions(const Json& doc, const std::string& file) {
        for (const char* section : {"templates", "resources"}) {
            if (!doc.contains(section))
                continue;
            const Json& defs = doc[section];
            Expect(defs.is_object(), {section}, std::string("an object of named ") + section, defs);
            auto& table = std::string(section) == "templates" ? templateDefs_ : resourceDefs_;
            for (auto& [name, def] : defs.items()) {
                JsonPath p{section, name};
                if (table.count(name)) {
                    throw LoadError(file, Joined(p),
                                    "a unique name, but \"" + name +
                                        "\" is defined twice (also in " + table[name].file + ")");
                }
                Expect(def.is_object(), p, "an object", def);
                if (&table == &resourceDefs_) {
                    file_ = file;
                    path_ = Child(p, "kind");
                    if (!def.contains("kind") || !def["kind"].is_string())
                        Fail("a \"kind\" (mesh, material, clip, ...)");
                }
                table[name] = Def{&def, file, p};
                if (&table == &templateDefs_ && def.contains("generator"))
                    toGenerate_.insert(name);
            }
        }
    }

    bool Stale(const LevelData::GeneratedTemplate& made) const {
        for (const auto& [name, text] : made.read) {
            auto it = templateDefs_.find(name);
            if (it == templateDefs_.end() || it->second.json->dump() != text)
                return true;
        }
        return false;
    }

    /// Runs a template's generator once; the object it writes stands in for the call from then
    /// on, so every instance and clone shares what it made.
    void GenerateTemplate(std::string name) {
        toGenerate_.erase(name);
        generating_.insert(name);
        struct Done {
            std::set<std::string>& running;
            const std::string& name;
            ~Done() { running.erase(name); }
        } done{generating_, name};
        const Def def = templateDefs_.at(name);
        const Json& call = *def.json;
        const std::string& file = def.file;
        const JsonPath& p = def.path;
        file_ = file;
        path_ = Child(p, "generator");
        const Json& gen = call["generator"];
        if (!gen.is_string())
            Expected("a template generator's name", gen);
        auto it = data_.templateGenerators_.find(gen.get<std::string>());
        if (it == data_.templateGenerators_.end()) {
            std::string list;
            for (auto& [n, g] : data_.templateGenerators_)
                list += (list.empty() ? "" : ", ") + n;
            Fail("a template generator (one of " + list + "), not \"" + gen.get<std::string>() +
                 "\"");
        }
        path_ = p;
        // What a generator writes may depend on the layer names (masks it resolves).
        std::string key = name + "\n" + call.dump();
        for (int l = 0; l < 32; ++l)
            key += "\n" + scene_.LayerName(l);
        auto cached = data_.generatedTemplates_.find(key);
        if (cached == data_.generatedTemplates_.end() || Stale(cached->second)) {
            std::map<std::string, std::string> read;
            reads_ = &read;
            LevelData::GeneratedTemplate made = it->second(call, *this);
            reads_ = nullptr;
            made.read = std::move(read);
            cached = data_.generatedTemplates_.insert_or_assign(key, std::move(made)).first;
        }
        const LevelData::GeneratedTemplate& made = cached->second;
        docs_.push_back(made.object);
        templateDefs_[name].json = &docs_.back();
        for (const auto& r : made.resources) {
            if (resourceDefs_.count(r.name))
                Fail("a template whose resources have names of their own, but \"" + r.name +
                     "\" is defined twice (also in " + resourceDefs_[r.name].file + ")");
            docs_.push_back(Json{{"kind", r.kind}});
            resourceDefs_[r.name] = Def{&docs_.back(), file, p};
            resourceCache_[r.name] = r.value;
        }
    }

    /// Applies the "layers" setting (`layers`) or every other one.
    void ApplySettings(const Json& settings, const std::string& file, bool layers) {
        for (auto& [key, v] : settings.items()) {
            if ((key == "layers") != layers)
                continue;
            file_ = file;
            path_ = {"settings", key};
            auto it = data_.settings_.find(key);
            if (it == data_.settings_.end())
                Fail("a known setting, not \"" + key + "\"");
            it->second(v, scene_, *this);
        }
    }

    RefScope* NewScope(std::string templateName, ObjectSpec* root) {
        scopes_.push_back(RefScope{std::move(templateName), root});
        return &scopes_.back();
    }

    /// Reads an object and its subtree; "instance" copies a template's definition in place.
    std::unique_ptr<ObjectSpec> ParseObject(const Json& j, const std::string& file,
                                            const JsonPath& p, RefScope* scope,
                                            std::vector<std::string> instanceStack) {
        file_ = file;
        Expect(j.is_object(), p, "an object", j);
        CheckKeys(j, file, p,
                  {"name", "tag", "layer", "active", "position", "rotation", "scale", "instance",
                   "components", "children"});
        std::unique_ptr<ObjectSpec> spec;
        if (j.contains("instance"))
            spec = ParseInstance(j["instance"], file, Child(p, "instance"), instanceStack);
        else
            spec = std::make_unique<ObjectSpec>();
        // Instances multiply what a document writes: bound what one load may build.
        if (++objectCount_ > kMaxObjects) {
            path_ = p;
            Fail("at most " + std::to_string(kMaxObjects) +
                 " objects in a scene with its templates and their instances");
        }
        if (!scope->root && !scope->templateName.empty())
            scope->root = spec.get();
        spec->file = file;
        spec->path = p;
        ReadObjectProperties(j, *spec, file, p, scope);
        if (j.contains("components")) {
            const Json& comps = j["components"];
            Expect(comps.is_array(), Child(p, "components"), "an array of components", comps);
            for (size_t i = 0; i < comps.size(); ++i)
                MergeComponent(*spec, comps[i], file,
                               Child(Child(p, "components"), std::to_string(i)), scope);
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            Expect(kids.is_array(), Child(p, "children"), "an array of objects", kids);
            for (size_t i = 0; i < kids.size(); ++i)
                spec->children.push_back(ParseObject(kids[i], file,
                                                     Child(Child(p, "children"), std::to_string(i)),
                                                     scope, instanceStack));
        }
        return spec;
    }

    std::unique_ptr<ObjectSpec> ParseInstance(const Json& ref, const std::string& file,
                                              const JsonPath& p, std::vector<std::string>& stack) {
        file_ = file;
        path_ = p;
        if (!ref.is_string() || ref.get<std::string>().size() < 2 ||
            ref.get<std::string>()[0] != '@')
            Expected("a template name such as \"@Storey\"", ref);
        std::string name = ref.get<std::string>().substr(1);
        auto it = templateDefs_.find(name);
        if (it == templateDefs_.end())
            Fail("a template, but none is called \"" + name + "\"");
        std::string chain;
        for (const std::string& t : stack)
            chain += t + " -> ";
        for (const std::string& s : stack)
            if (s == name)
                Fail("no reference cycle in templates: " + chain + name);
        if (stack.size() >= kMaxInstanceDepth)
            Fail("templates instanced at most " + std::to_string(kMaxInstanceDepth) +
                 " deep in each other: " + chain + name);
        stack.push_back(name);
        const Def& def = it->second;
        RefScope* inner = NewScope(name, nullptr);
        return ParseObject(*def.json, def.file, def.path, inner, stack);
    }

    void ReadObjectProperties(const Json& j, ObjectSpec& s, const std::string& file,
                              const JsonPath& p, RefScope* scope) {
        file_ = file;
        auto at = [&](const char* key) -> const Json* {
            if (!j.contains(key))
                return nullptr;
            path_ = Child(p, key);
            return &j[key];
        };
        if (auto* v = at("name")) {
            if (!v->is_string())
                Expected("a string", *v);
            s.name = v->get<std::string>();
        }
        if (auto* v = at("tag")) {
            if (!v->is_string())
                Expected("a string", *v);
            s.tag = v->get<std::string>();
        }
        if (auto* v = at("active"))
            FieldCodec<bool>::Load(*v, s.active, *this);
        if (auto* v = at("position"))
            FieldCodec<Vec3>::Load(*v, s.position, *this);
        if (auto* v = at("rotation"))
            FieldCodec<Quat>::Load(*v, s.rotation, *this);
        if (auto* v = at("scale"))
            FieldCodec<Vec3>::Load(*v, s.scale, *this);
        if (auto* v = at("layer")) {
            s.layer = v;
            s.layerScope = scope;
        }
    }

    void MergeComponent(ObjectSpec& s, const Json& j, const std::string& file, const JsonPath& p,
                        RefScope* scope) {
        file_ = file;
        path_ = p;
        if (!j.is_object())
            Expected("a component (an object with a \"type\")", j);
        path_ = Child(p, "type");
        if (!j.contains("type") || !j["type"].is_string())
            Fail("a component \"type\"");
        std::string typeName = j["type"].get<std::string>();
        const ComponentType* type = data_.FindType(typeName);
        if (!type)
            Fail("a known component, not \"" + typeName + "\"");
        if (!type->create)
            Fail("a component that level data can make, not \"" + typeName + "\"");
        // A component of a class the instance already has is adjusted, not added twice.
        ComponentSpec* target = nullptr;
        for (auto& c : s.components)
            if (c.type == type)
                target = &c;
        if (!target) {
            s.components.push_back(ComponentSpec{type, true, {}, nullptr, file, p});
            target = &s.components.back();
        }
        target->file = file;
        target->path = p;
        for (auto& [key, value] : j.items()) {
            if (key == "type")
                continue;
            path_ = Child(p, key);
            if (key == "enabled") {
                FieldCodec<bool>::Load(value, target->enabled, *this);
                continue;
            }
            if (!type->FindField(key))
                Fail("a field of " + typeName + ", but it has none called \"" + key + "\"" +
                     FieldList(*type));
            std::erase_if(target->fields,
                          [&field = key](const FieldSpec& f) { return f.name == field; });
            target->fields.push_back(FieldSpec{key, &value, scope, file, Child(p, key)});
        }
    }

    static std::string FieldList(const ComponentType& type) {
        if (type.fields.empty())
            return " (it has no fields)";
        std::string list;
        for (auto& f : type.fields)
            list += (list.empty() ? "" : ", ") + f.name;
        return " (fields: " + list + ")";
    }

    void BuildTemplate(const std::string& name) {
        const Def& def = templateDefs_[name];
        RefScope* scope = NewScope(name, nullptr);
        std::vector<std::string> stack{name};
        auto spec = ParseObject(*def.json, def.file, def.path, scope, stack);
        BuildObject(*spec, nullptr, &name);
        templateSpecs_[name] = std::move(spec);
    }

    void BuildObject(ObjectSpec& s, Transform* parent, const std::string* templateName) {
        GameObject& o = templateName ? scene_.CreateTemplate(*templateName)
                                     : scene_.CreateObject(s.name, parent);
        s.built = &o;
        o.SetName(s.name);
        o.SetTag(s.tag);
        if (s.layer) {
            file_ = s.file;
            path_ = Child(s.path, "layer");
            o.SetLayer(ResolveLayer(*s.layer));
        }
        o.SetActive(s.active);
        o.GetTransform().SetLocalPose(s.position, s.rotation);
        o.GetTransform().SetLocalScale(s.scale);
        for (ComponentSpec& c : s.components) {
            c.built = o.AddComponent(*c.type);
            c.built->SetEnabled(c.enabled);
        }
        for (auto& child : s.children)
            BuildObject(*child, &o.GetTransform(), nullptr);
    }

    void LoadFields(ObjectSpec& s) {
        for (ComponentSpec& c : s.components)
            for (FieldSpec& f : c.fields) {
                file_ = f.file;
                path_ = f.path;
                current_ = f.scope;
                const size_t before = cloneRefs_.size();
                clonesRead_ = data_.Clones(*c.type, f.name) ? &cloneRefs_ : nullptr;
                c.type->FindField(f.name)->load(*c.built, *f.value, *this);
                clonesRead_ = nullptr;
                for (size_t i = before; i < cloneRefs_.size(); ++i)
                    cloneRefs_[i].holder = s.built;
            }
        for (auto& child : s.children)
            LoadFields(*child);
    }

    /// Refuses originals to clone that lead back to what clones them: cloning one would clone
    /// it again, without end. Cloning an object clones every clone reference held in its
    /// subtree, so each reference leads from its holder and the holder's ancestors.
    void CheckCloneCycles() {
        std::map<const GameObject*, std::vector<const CloneRef*>> from;
        // Walked from the holders in the order they were read, so that the same data names the
        // same reference.
        std::vector<const GameObject*> starts;
        for (const CloneRef& r : cloneRefs_)
            for (const Transform* t = &r.holder->GetTransform(); t; t = t->Parent()) {
                from[&t->GetGameObject()].push_back(&r);
                starts.push_back(&t->GetGameObject());
            }
        // Depth first, without recursion: a chain of clones may be as long as the data.
        enum class Mark { Unseen, Open, Done };
        std::map<const GameObject*, Mark> mark;
        struct Step {
            const GameObject* node;
            size_t next = 0;
        };
        for (const GameObject* start : starts) {
            if (mark[start] != Mark::Unseen)
                continue;
            std::vector<Step> stack{{start}};
            mark[start] = Mark::Open;
            while (!stack.empty()) {
                Step& top = stack.back();
                auto it = from.find(top.node);
                if (it == from.end() || top.next == it->second.size()) {
                    mark[top.node] = Mark::Done;
                    stack.pop_back();
                    continue;
                }
                const CloneRef* r = it->second[top.next++];
                Mark& m = mark[r->target];
                if (m == Mark::Open)
                    RefuseCloneCycle(stack, *r);
                if (m == Mark::Unseen) {
                    m = Mark::Open;
                    stack.push_back({r->target});
                }
            }
        }
    }

    template <class Steps>
    [[noreturn]] void RefuseCloneCycle(const Steps& stack, const CloneRef& r) {
        std::string chain;
        bool on = false;
        for (const auto& step : stack) {
            on = on || step.node == r.target;
            if (on)
                chain += Named(step.node) + " clones ";
        }
        throw LoadError(r.file, r.path,
                        "an original to clone that does not lead back to what clones it (" + chain +
                            Named(r.target) + " again, without end)");
    }

    /// A template's root by the template's name, anything else by its path.
    std::string Named(const GameObject* o) const {
        for (const auto& [name, spec] : templateSpecs_)
            if (spec->built == o)
                return "@" + name;
        return DescribeRef(o);
    }

    /// Lets each component refuse what it cannot work with, now that all its fields are set.
    void CheckLoaded(ObjectSpec& s) {
        for (ComponentSpec& c : s.components)
            if (c.type->checkLoaded) {
                file_ = c.file;
                path_ = c.path;
                current_ = nullptr;
                c.type->checkLoaded(*c.built, *this);
            }
        for (auto& child : s.children)
            CheckLoaded(*child);
    }

    GameObject* FindObject(const std::string& path) {
        if (!path.empty() && path[0] == '@') {
            std::string rest = path.substr(1);
            size_t slash = rest.find('/');
            std::string name = rest.substr(0, slash);
            auto it = templateSpecs_.find(name);
            if (it == templateSpecs_.end())
                return nullptr;
            GameObject* root = it->second->built;
            if (slash == std::string::npos)
                return root;
            Transform* t = root->GetTransform().Find(rest.substr(slash + 1));
            return t ? &t->GetGameObject() : nullptr;
        }
        if (current_ && current_->root) {
            GameObject* root = current_->root->built;
            if (path == ".")
                return root;
            Transform* t = root->GetTransform().Find(path);
            return t ? &t->GetGameObject() : nullptr;
        }
        return scene_.Find(path);
    }

    std::string ScopeWords() const {
        if (current_ && !current_->templateName.empty())
            return " inside template \"" + current_->templateName + "\"";
        return " in the scene";
    }

    std::shared_ptr<void> Generate(std::string_view kind, const Json& call) {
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
            Fail("a " + std::string(kind) + " generator (one of " + list + "), not \"" + gen +
                 "\"");
        }
        auto made = genIt->second(call, *this);
        if (!made)
            Fail("a " + std::string(kind) + " that its generator can make");
        return made;
    }

    std::pair<std::string, JsonPath> SwapPath(const std::string& file, JsonPath p) {
        auto saved = std::make_pair(file_, path_);
        file_ = file;
        path_ = std::move(p);
        return saved;
    }
    void RestorePath(const std::pair<std::string, JsonPath>& saved) {
        file_ = saved.first;
        path_ = saved.second;
    }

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

// ---- LevelData --------------------------------------------------------------------------------

LevelData::LevelData(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

void LevelData::Register(const ComponentType& type) {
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
    std::unique_ptr<Scene> scene = engine.NewScene(name);
    SceneBuilder(*this, *scene).Build(text, file);
    return scene;
}

namespace {
Json DumpObject(const GameObject& o) {
    Json j;
    j["name"] = o.Name();
    if (o.Tag() != "Untagged")
        j["tag"] = o.Tag();
    j["layer"] = o.Layer();
    j["active"] = o.ActiveSelf();
    const Transform& t = o.GetTransform();
    j["position"] = FieldCodec<Vec3>::Dump(t.LocalPosition());
    j["rotation"] = FieldCodec<Quat>::Dump(t.LocalRotation());
    j["scale"] = FieldCodec<Vec3>::Dump(t.LocalScale());
    Json comps = Json::array();
    for (size_t i = 1; i < o.Components().size(); ++i) {
        const Component& c = *o.Components()[i];
        Json cj;
        cj["type"] = c.Type().name;
        if (!c.Enabled())
            cj["enabled"] = false;
        for (const FieldInfo& f : c.Type().fields)
            cj[f.name] = f.dump(c);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty())
        j["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* child : t.Children())
        kids.push_back(DumpObject(child->GetGameObject()));
    if (!kids.empty())
        j["children"] = std::move(kids);
    return j;
}
} // namespace

Json LevelData::Dump(const Scene& scene) {
    Json j;
    j["templates"] = Json::object();
    for (auto& [name, root] : scene.Templates())
        j["templates"][name] = DumpObject(*root);
    j["objects"] = Json::array();
    for (GameObject* root : scene.Roots())
        j["objects"].push_back(DumpObject(*root));
    return j;
}

LevelData& LevelData::Install(Engine& engine, fs::path dataDir) {
    LevelData& data = engine.AddService(std::make_unique<LevelData>(std::move(dataDir)));
    data.RegisterSettings("fixedStep", [](const Json& v, Scene& scene, LoadContext& ctx) {
        float step = 0;
        FieldCodec<float>::Load(v, step, ctx);
        if (step < 0.001f || step > 0.1f)
            ctx.Expected("a fixed step between 0.001 and 0.1 seconds", v);
        scene.SetFixedStep(step);
    });
    data.RegisterSettings("layers", [](const Json& v, Scene& scene, LoadContext& ctx) {
        if (!v.is_object())
            ctx.Expected("an object of layer number to name", v);
        for (auto& [key, name] : v.items()) {
            LoadContext::Scope s(ctx, key);
            int layer = -1;
            try {
                layer = std::stoi(key);
            } catch (const std::exception&) {
            }
            if (layer < 0 || layer > 31 || std::to_string(layer) != key)
                ctx.Fail("a layer number from 0 to 31 as the key, not \"" + key + "\"");
            if (!name.is_string())
                ctx.Expected("a layer name", name);
            scene.SetLayerName(layer, name.get<std::string>());
        }
    });
    engine.SetSceneSource(
        [&data](Engine& e, const std::string& name) { return data.LoadScene(e, name); });
    return data;
}

} // namespace sm
