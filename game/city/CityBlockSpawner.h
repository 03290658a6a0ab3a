#pragma once
// Lays out a five-by-five grid of city blocks, each a random template at a random quarter turn,
// and links each block's buildings to the street in front of it.

#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class CarManager;

class CityBlockSpawner : public Component {
public:
    static constexpr const char* kTypeName = "CityBlockSpawner";

    static constexpr int kRows = 5;
    static constexpr int kColumns = 5;
    /// Distance between neighbouring blocks, along world x and world z.
    static constexpr float kSpacing = 7;

    std::vector<Ref<GameObject>> _nodes;
    /// The grid's streets. Every block is handed the one along its front (its own -z edge,
    /// which its building faces), so a broken storey winds down the traffic passing it.
    std::vector<Ref<CarManager>> _carManagers;

    static void Describe(Fields<CityBlockSpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override { NodeSpawner(); }

    /// Row by row, columns along +x and rows along -z from the spawner's own position; the
    /// spawner's rotation turns neither the grid nor the blocks.
    void NodeSpawner();

    /// The street of `_carManagers` whose lanes pass nearest to `point`, or none.
    CarManager* StreetNearest(const Vec3& point) const;
};

} // namespace sm
