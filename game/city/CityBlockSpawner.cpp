/*
 * Lays out the whole grid as soon as the component is created. Each cell draws a quarter turn and
 * a template, places the copy as a child of the spawner, then looks up the street closest to the
 * block's turned front edge and links the block to it. Each cell takes its draws from one random
 * sequence, so an added or reordered draw changes the cells after it.
 */
#include "game/city/CityBlockSpawner.h"

#include "engine/scene/Engine.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"
#include "game/traffic/CarManager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace sm {

void CityBlockSpawner::Describe(Fields<CityBlockSpawner>& f) {
    f.Field("_nodes", &CityBlockSpawner::_nodes);
    f.Field("_carManagers", &CityBlockSpawner::_carManagers);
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
            Quat turn = math::Euler(Vec3(0, yaw, 0));
            GameObject& block =
                GetScene().Instantiate(*node, origin + offset, turn, &GetTransform());
            // The middle of the front edge, half a spacing from the block's centre: unturned it
            // lies 3.5 towards -z, and at a yaw of 180 it lies 3.5 towards +z.
            Vec3 front = origin + offset + turn * Vec3(0, 0, -kSpacing / 2);
            BuildingSpawner::LinkToStreet(block, StreetNearest(front));
        }
}

namespace {
/// Distance on the ground from `p` to the segment from `a` to `b`.
float GroundDistance(Vec3 p, Vec3 a, Vec3 b) {
    p.y = a.y = b.y = 0;
    Vec3 ab = b - a;
    float span = glm::dot(ab, ab);
    // The clamp keeps the closest point on the segment. With a = (0, 0), b = (10, 0) and p = (13,
    // 4), 130 / 100 is cut to 1, so the distance is 5, measured to b. A segment of no length would
    // divide by zero, so its start is used.
    float t = span > 0 ? std::clamp(glm::dot(p - a, ab) / span, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}
} // namespace

CarManager* CityBlockSpawner::StreetNearest(const Vec3& point) const {
    CarManager* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<CarManager>& ref : _carManagers) {
        CarManager* street = ref.Get();
        const Transform* left = street ? street->_leftSpawnNode.Get() : nullptr;
        const Transform* right = street ? street->_rightSpawnNode.Get() : nullptr;
        // A street without both spawn nodes has no line to measure and is passed over; when that
        // leaves no street, the result is null.
        if (!left || !right)
            continue;
        float d = GroundDistance(point, left->Position(), right->Position());
        if (d < best) {
            best = d;
            nearest = street;
        }
    }
    return nearest;
}

} // namespace sm
