// The debug dump: every object of a scene with its components' fields, as JSON.

#include "engine/data/LevelData.h"

#include "engine/scene/GameObject.h"

namespace sm {

namespace {
// Turns a scene into JSON by walking its object trees: an object writes its own properties and its
// components' fields, then recurses into its children. Templates are keyed by name, and root
// objects keep their order in an array. The default tag, an enabled state and empty lists are left
// out.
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
    // Starts at 1, so the component in slot 0 is not listed; an object with just that one gets no
    // "components" key.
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
    // Set before the loop, so that a scene without templates still shows an empty object.
    j["templates"] = Json::object();
    for (auto& [name, root] : scene.Templates())
        j["templates"][name] = DumpObject(*root);
    j["objects"] = Json::array();
    for (GameObject* root : scene.Roots())
        j["objects"].push_back(DumpObject(*root));
    return j;
}

} // namespace sm
