#pragma once
// Scatters building templates over a rectangle around the world origin, at its own height, by
// rejection sampling against the blocks already standing.

#include "engine/scene/GameObject.h"

#include <array>
#include <vector>

namespace sm {

class CarManager;
class Collider;

class OrthoCitySpawner : public Component {
public:
    static constexpr const char* kTypeName = "OrthoCitySpawner";

    /// Rejected attempts in a row after which the area counts as full.
    static constexpr int kAttemptLimit = 10000;
    /// Half-size of the cube that must hold no block for a spot to be taken.
    static constexpr float kClearance = 1.8f;
    /// What level data may ask for: more than a side-on city can show.
    static constexpr int kMostBuildings = 1000;
    static constexpr float kMostRange = 1000;

    std::vector<Ref<GameObject>> _buildingsToSpawn;
    /// Buildings still to place; counts down as they are placed.
    int _numberToSpawn = 20;
    /// The traffic of the street the area stands on, handed to every building placed; may be
    /// empty.
    Ref<CarManager> _carManager;
    /// x and z: half-sizes of the area; y is not read.
    Vec3 _spawnRange{0};
    /// One hit is enough to turn a spot down.
    std::array<Collider*, 1> _colliders{};
    int _limitChecker = 0;

    static void Describe(Fields<OrthoCitySpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override { SpawnBuildings(); }

    /// Places until _numberToSpawn reaches 0, or until kAttemptLimit attempts in a row fail.
    void SpawnBuildings();
};

} // namespace sm
