// References between objects: paths resolved in the scene or inside a template, layers by
// name or number, and the check that no original to clone leads back to what clones it.

#include "engine/data/internal/SceneBuilder.h"

#include "engine/scene/GameObject.h"

namespace sm {

Object* SceneBuilder::ResolveRef(const Json& value, const RefTarget& target) {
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

int SceneBuilder::ResolveLayer(const Json& value) {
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

GameObject* SceneBuilder::FindObject(const std::string& path) {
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

std::string SceneBuilder::ScopeWords() const {
    if (current_ && !current_->templateName.empty())
        return " inside template \"" + current_->templateName + "\"";
    return " in the scene";
}

template <class Steps> void SceneBuilder::RefuseCloneCycle(const Steps& stack, const CloneRef& r) {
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

/// Refuses originals to clone that lead back to what clones them: cloning one would clone
/// it again, without end. Cloning an object clones every clone reference held in its
/// subtree, so each reference leads from its holder and the holder's ancestors.
void SceneBuilder::CheckCloneCycles() {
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

/// A template's root by the template's name, anything else by its path.
std::string SceneBuilder::Named(const GameObject* o) const {
    for (const auto& [name, spec] : templateSpecs_)
        if (spec->built == o)
            return "@" + name;
    return DescribeRef(o);
}

} // namespace sm
