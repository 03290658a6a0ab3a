// Specs built into the scene's objects and templates; then, once every object exists, their
// fields loaded and each component's own check run.

#include "engine/data/internal/SceneBuilder.h"

#include "engine/scene/GameObject.h"

namespace sm {

// Parses one template's definition, builds its objects and keeps the spec. BuildObject leaves
// pointers to the built objects and components in the spec, and LoadFields and CheckLoaded work
// from those, so the spec must outlive this call.
void SceneBuilder::BuildTemplate(const std::string& name) {
    const Def& def = templateDefs_[name];
    RefScope* scope = NewScope(name, nullptr);
    std::vector<std::string> stack{name};
    std::unique_ptr<ObjectSpec> spec;
    {
        Place at(*this, def.where);
        spec = ParseObject(*def.json, scope, stack);
    }
    BuildObject(*spec, nullptr, &name);
    templateSpecs_[name] = std::move(spec);
}

// Builds the object, then its children depth first. Only a template's root is given a name here;
// its children pass null and are created under the parent's transform like ordinary objects. No
// field is loaded yet, so a field may refer to an object built later.
void SceneBuilder::BuildObject(ObjectSpec& s, Transform* parent, const std::string* templateName) {
    GameObject& o =
        templateName ? scene_.CreateTemplate(*templateName) : scene_.CreateObject(s.name, parent);
    s.built = &o;
    o.SetName(s.name);
    o.SetTag(s.tag);
    // Without a layer in the spec the object keeps the one it was created with.
    if (s.layer) {
        Place at(*this, s.where);
        Scope layer(*this, "layer");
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

// Needs BuildObject to have run on the whole spec, since it loads into c.built and records
// s.built.
void SceneBuilder::LoadFields(ObjectSpec& s) {
    for (ComponentSpec& c : s.components)
        for (FieldSpec& f : c.fields) {
            Place at(*this, f.where);
            current_ = f.scope;
            // A load may append to cloneRefs_ without knowing which object holds the field. The
            // size beforehand marks where its entries start: if it was 3 and is now 5, entries 3
            // and 4 get this object as holder.
            const size_t before = cloneRefs_.size();
            // Set only while loading a field that data_ lists as cloning, and cleared straight
            // after so that the next field does not inherit it.
            clonesRead_ = data_.Clones(*c.type, f.name) ? &cloneRefs_ : nullptr;
            c.type->FindField(f.name)->load(*c.built, *f.value, *this);
            clonesRead_ = nullptr;
            for (size_t i = before; i < cloneRefs_.size(); ++i)
                cloneRefs_[i].holder = s.built;
        }
    for (auto& child : s.children)
        LoadFields(*child);
}

/// Lets each component refuse what it cannot work with, now that all its fields are set.
void SceneBuilder::CheckLoaded(ObjectSpec& s) {
    for (ComponentSpec& c : s.components)
        if (c.type->checkLoaded) {
            Place at(*this, c.where);
            current_ = nullptr;
            c.type->checkLoaded(*c.built, *this);
        }
    for (auto& child : s.children)
        CheckLoaded(*child);
}

} // namespace sm
