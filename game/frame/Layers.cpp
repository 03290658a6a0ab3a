/*
 * Compares a scene's layer names with the fixed table in both directions, number to name and name
 * to number, and reports each mismatch under the layer it concerns.
 */
#include "game/frame/Layers.h"

#include "engine/scene/Scene.h"

#include <string>

namespace sm::layers {

const char* Name(int number) {
    for (const Fixed& l : kFixed)
        if (l.number == number)
            return l.name;
    return "";
}

void CheckScene(const Scene& scene, LoadContext& ctx) {
    LoadContext::Scope layers(ctx, "layers");
    for (const Fixed& l : kFixed) {
        const std::string given = scene.LayerName(l.number);
        if (!given.empty() && given != l.name) {
            LoadContext::Scope s(ctx, std::to_string(l.number));
            ctx.Fail("the name \"" + std::string(l.name) + "\" for layer " +
                     std::to_string(l.number) + " (the game puts its " + l.name +
                     " there), not \"" + given + "\"");
        }
        // Catches a name given to the wrong layer while its own layer is unnamed: if layer 11 is
        // called "Cars" and 18 has no name, the test above passes, but the lookup gives 11 instead
        // of 18.
        const int named = scene.LayerFromName(l.name);
        if (named >= 0 && named != l.number) {
            LoadContext::Scope s(ctx, std::to_string(named));
            ctx.Fail("layer " + std::to_string(l.number) + " for the name \"" + l.name +
                     "\", not layer " + std::to_string(named));
        }
    }
}

} // namespace sm::layers
