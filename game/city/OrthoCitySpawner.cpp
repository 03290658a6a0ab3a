/*
 * Places a set number of buildings by drawing random spots and testing a clearance box at each. It
 * ends when the number is used up or when too many refusals come in a row, so unlike the strip
 * generator it needs no check that a building blocks its own spot. Both counters are members:
 * _numberToSpawn is used up as buildings are placed, and a further call goes on from what is left.
 */
#include "game/city/OrthoCitySpawner.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Engine.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"
#include "game/frame/Layers.h"
#include "game/traffic/CarManager.h"

namespace sm {

void OrthoCitySpawner::Describe(Fields<OrthoCitySpawner>& f) {
    f.Field("_buildingsToSpawn", &OrthoCitySpawner::_buildingsToSpawn);
    f.Field("_numberToSpawn", &OrthoCitySpawner::_numberToSpawn);
    f.Field("_spawnRange", &OrthoCitySpawner::_spawnRange);
    f.Field("_carManager", &OrthoCitySpawner::_carManager);
}

void OrthoCitySpawner::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_buildingsToSpawn", _buildingsToSpawn, "building template");
    // Each placed building resets the count of failed attempts: only the count ends the loop.
    ctx.Require(_numberToSpawn >= 0 && _numberToSpawn <= kMostBuildings, "_numberToSpawn",
                "a number of buildings from 0 to " + std::to_string(kMostBuildings));
    // Limits each draw to an ordered span from -range to +range; NaN fails the comparisons and is
    // refused too.
    ctx.Require(_spawnRange.x >= 0 && _spawnRange.z >= 0 && _spawnRange.x <= kMostRange &&
                    _spawnRange.z <= kMostRange,
                "_spawnRange", "half-sizes x and z from 0 to " + std::to_string(int(kMostRange)));
}

void OrthoCitySpawner::SpawnBuildings() {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics || _buildingsToSpawn.empty())
        return;
    Random& random = GetRandom();
    while (_numberToSpawn > 0) {
        int i = random.Range(0, static_cast<int>(_buildingsToSpawn.size()));
        // x and z spread around the world origin; only the height comes from the spawner's own
        // position.
        float x = random.Range(-_spawnRange.x, _spawnRange.x);
        float y = GetTransform().Position().y;
        float z = random.Range(-_spawnRange.z, _spawnRange.z);
        _colliders.fill(nullptr);
        Vec3 at(x, y, z);
        // The box has the same size for each template, and only colliders on the blocks layer turn
        // a spot down.
        if (physics->OverlapBox(at, Vec3(kClearance), math::Identity(), _colliders,
                                LayerMask::Of(layers::kBlocks)) == 0) {
            _limitChecker = 0;
            // Counted before the template is looked up, so one that is gone still uses up a
            // building and the loop moves towards its end.
            --_numberToSpawn;
            if (GameObject* building = _buildingsToSpawn[i].Get())
                BuildingSpawner::LinkToStreet(
                    GetScene().Instantiate(*building, at, math::Identity()), _carManager);
        } else if (++_limitChecker >= kAttemptLimit) {
            break;
        }
    }
    // Nothing in the buffer outlives the loop.
    _colliders.fill(nullptr);
}

} // namespace sm
