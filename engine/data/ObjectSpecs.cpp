// Objects as level data writes them, read into specs: properties, components and their fields,
// children, and instances of templates copied in place.

#include "engine/data/internal/SceneBuilder.h"

#include "engine/data/KeyCheck.h"

namespace sm {

namespace {

std::string FieldList(const ComponentType& type) {
    if (type.fields.empty())
        return " (it has no fields)";
    std::string list;
    for (auto& f : type.fields)
        list += (list.empty() ? "" : ", ") + f.name;
    return " (fields: " + list + ")";
}

} // namespace

RefScope* SceneBuilder::NewScope(std::string templateName, ObjectSpec* root) {
    // Field specs hold on to these pointers, so scopes_ must be a container whose elements stay
    // put when it grows.
    scopes_.push_back(RefScope{std::move(templateName), root});
    return &scopes_.back();
}

/// Reads an object and its subtree; "instance" copies a template's definition in place.
std::unique_ptr<ObjectSpec> SceneBuilder::ParseObject(const Json& j, RefScope* scope,
                                                      std::vector<std::string> instanceStack) {
    Expect(j.is_object(), "an object", j);
    CheckKeys(j, *this,
              {"name", "tag", "layer", "active", "position", "rotation", "scale", "instance",
               "components", "children"});
    std::unique_ptr<ObjectSpec> spec;
    if (j.contains("instance")) {
        Scope at(*this, "instance");
        spec = ParseInstance(j["instance"], instanceStack);
    } else {
        spec = std::make_unique<ObjectSpec>();
    }
    // Instances multiply what a document writes: bound what one load may build.
    if (++objectCount_ > kMaxObjects)
        Fail("at most " + std::to_string(kMaxObjects) +
             " objects in a scene with its templates and their instances");
    // Set before the children are read, so that a template's outermost object becomes the root and
    // not a child. A scope without a name gets no root here, and FindObject then searches the
    // scene.
    if (!scope->root && !scope->templateName.empty())
        scope->root = spec.get();
    // For an instance this replaces the place inside the template with that of the instancing
    // object.
    spec->where = Here();
    ReadObjectProperties(j, *spec);
    // Fields given here take this object's scope, while those copied from a template keep their
    // own: the path "Body" written beside "instance" is looked up in the outer scope, the same
    // path inside the template from the template's root.
    ForEachItem(j, "components", "components",
                [&](const Json& c) { MergeComponent(*spec, c, scope); });
    ForEachItem(j, "children", "objects", [&](const Json& child) {
        // Each child gets its own copy of the stack, so when two siblings both instance "@Bomb"
        // the first does not make the second look like a cycle.
        spec->children.push_back(ParseObject(child, scope, instanceStack));
    });
    return spec;
}

std::unique_ptr<ObjectSpec> SceneBuilder::ParseInstance(const Json& ref,
                                                        std::vector<std::string>& stack) {
    if (!ref.is_string() || ref.get<std::string>().size() < 2 || ref.get<std::string>()[0] != '@')
        Expected("a template name such as \"@Storey\"", ref);
    std::string name = ref.get<std::string>().substr(1);
    auto it = templateDefs_.find(name);
    if (it == templateDefs_.end())
        Fail("a template, but none is called \"" + name + "\"");
    // With A and B on the stack and A named again, the message shows A -> B -> A.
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
    // A fresh scope for each instance lets paths inside two copies of one template lead to each
    // copy's own objects. ParseObject fills in the null root.
    RefScope* inner = NewScope(name, nullptr);
    Place at(*this, def.where);
    return ParseObject(*def.json, inner, stack);
}

void SceneBuilder::ReadObjectProperties(const Json& j, ObjectSpec& s) {
    auto read = [&](const char* key, auto& out) {
        // An absent key leaves the member as it is: the template's value in an instance, the
        // spec's default otherwise.
        if (!j.contains(key))
            return;
        Scope at(*this, key);
        FieldCodec<std::remove_reference_t<decltype(out)>>::Load(j[key], out, *this);
    };
    read("name", s.name);
    read("tag", s.tag);
    read("active", s.active);
    read("position", s.position);
    read("rotation", s.rotation);
    read("scale", s.scale);
    // Only the address of the value is kept, so the document must outlive the spec.
    if (j.contains("layer"))
        s.layer = &j["layer"];
}

void SceneBuilder::MergeComponent(ObjectSpec& s, const Json& j, RefScope* scope) {
    if (!j.is_object())
        Expected("a component (an object with a \"type\")", j);
    const ComponentType* type = nullptr;
    {
        // Lasts for this block only, so that failures here name "type" and the fields below are
        // not placed under it.
        Scope at(*this, "type");
        if (!j.contains("type") || !j["type"].is_string())
            Fail("a component \"type\"");
        const std::string typeName = j["type"].get<std::string>();
        type = data_.FindType(typeName);
        if (!type)
            Fail("a known component, not \"" + typeName + "\"");
        if (!type->create)
            Fail("a component that level data can make, not \"" + typeName + "\"");
    }
    // A component of a class the instance already has is adjusted, not added twice.
    ComponentSpec* target = nullptr;
    // Two entries of one type in a single list meet here too, and the second adjusts the first.
    for (auto& c : s.components)
        if (c.type == type)
            target = &c;
    if (!target) {
        s.components.push_back(ComponentSpec{type, true, {}, nullptr, Here()});
        target = &s.components.back();
    }
    target->where = Here();
    for (auto& [key, value] : j.items()) {
        if (key == "type")
            continue;
        Scope at(*this, key);
        if (key == "enabled") {
            FieldCodec<bool>::Load(value, target->enabled, *this);
            continue;
        }
        if (!type->FindField(key))
            Fail("a field of " + type->name + ", but it has none called \"" + key + "\"" +
                 FieldList(*type));
        // The last value given wins: a template's 2 overridden with 3 leaves one entry, the 3, now
        // at the end of the list and with the overriding object's scope.
        std::erase_if(target->fields,
                      [&field = key](const FieldSpec& f) { return f.name == field; });
        target->fields.push_back(FieldSpec{key, &value, scope, Here()});
    }
}

} // namespace sm
