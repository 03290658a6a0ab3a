#pragma once
// Lays out a five-by-five grid of city blocks, each a random template at a random quarter turn.

#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class CityBlockSpawner : public Component {
public:
    static constexpr const char* kTypeName = "CityBlockSpawner";

    static constexpr int kRows = 5;
    static constexpr int kColumns = 5;
    /// Distance between neighbouring blocks, along world x and world z.
    static constexpr float kSpacing = 7;

    std::vector<Ref<GameObject>> _nodes;

    static void Describe(Fields<CityBlockSpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override { NodeSpawner(); }

    /// Row by row, columns along +x and rows along -z from the spawner's own position; the
    /// spawner's rotation turns neither the grid nor the blocks.
    void NodeSpawner();
};

} // namespace sm
