#pragma once
// Counts of what happened in a scene (explosions, light flashes ...), for the run's report:
// each key is reported as a number at the report's top level.

#include "engine/scene/Scene.h"

#include <map>
#include <string>

namespace sm {

class Tally final : public SceneSystem {
public:
    /// Adds `n` to `key` in `scene`'s tally (nothing when the scene has none).
    static void Count(Scene& scene, const std::string& key, int n = 1) {
        if (Tally* t = scene.System<Tally>())
            t->counts_[key] += n;
    }
    int Get(const std::string& key) const {
        auto it = counts_.find(key);
        return it == counts_.end() ? 0 : it->second;
    }
    void Report(Json& r) const override {
        for (const auto& [key, n] : counts_)
            r[key] = n;
    }

private:
    std::map<std::string, int> counts_;
};

} // namespace sm
