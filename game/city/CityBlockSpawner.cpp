#include "game/city/CityBlockSpawner.h"

#include "engine/scene/Engine.h"
#include "game/city/BuildingToSpawn.h"

namespace sm {

void CityBlockSpawner::Describe(Fields<CityBlockSpawner>& f) {
    f.Field("_nodes", &CityBlockSpawner::_nodes);
}

void CityBlockSpawner::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_nodes", _nodes, "city-block template");
}

void CityBlockSpawner::NodeSpawner() {
    if (_nodes.empty())
        return;
    Random& random = GetRandom();
    const Vec3 origin = GetTransform().Position();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // The yaw is drawn before the template, block after block.
            float yaw = 90.0f * static_cast<float>(random.Range(0, 4));
            GameObject* node = _nodes[random.Range(0, static_cast<int>(_nodes.size()))].Get();
            if (!node)
                continue;
            Vec3 offset(kSpacing * static_cast<float>(c), 0, -kSpacing * static_cast<float>(r));
            GetScene().Instantiate(*node, origin + offset, math::Euler(Vec3(0, yaw, 0)),
                                   &GetTransform());
        }
}

} // namespace sm
