// A scene's "settings": each section applied by the handler registered for it, and the
// engine's own two sections.

#include "engine/data/internal/SceneBuilder.h"

namespace sm {

/// Applies the "layers" setting (`layers`) or every other one.
void SceneBuilder::ApplySettings(const Json& settings, bool layers) {
    Scope at(*this, "settings");
    for (auto& [key, v] : settings.items()) {
        if ((key == "layers") != layers)
            continue;
        Scope section(*this, key);
        // A misspelt section is skipped while only the layers are applied, so it fails in the
        // second call, after the includes are read and the generators have run.
        auto it = data_.settings_.find(key);
        if (it == data_.settings_.end())
            Fail("a known setting, not \"" + key + "\"");
        it->second(v, scene_, *this);
    }
}

// Build calls this once the layer names are set, before includes and the other sections are read.
void SceneBuilder::CheckScene() {
    Scope at(*this, "settings");
    for (const auto& check : data_.sceneChecks_)
        check(scene_, *this);
}

void RegisterEngineSettings(LevelData& data) {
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
            // stoi also takes leading zeros and trailing text, so the number is written back and
            // compared: "07" gives 7, which is not "07", and "3x" gives 3. A key that is no
            // number, or too big for an int, leaves -1 and fails the range test.
            if (layer < 0 || layer > 31 || std::to_string(layer) != key)
                ctx.Fail("a layer number from 0 to 31 as the key, not \"" + key + "\"");
            if (!name.is_string())
                ctx.Expected("a layer name", name);
            scene.SetLayerName(layer, name.get<std::string>());
        }
    });
}

} // namespace sm
