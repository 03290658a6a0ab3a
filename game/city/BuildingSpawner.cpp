#include "game/city/BuildingSpawner.h"

#include "engine/scene/Engine.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingToSpawn.h"
#include "game/traffic/CarManager.h"

#include <string>

namespace sm {

void BuildingSpawner::Describe(Fields<BuildingSpawner>& f) {
    f.Field("_buildings", &BuildingSpawner::_buildings);
    f.Field("_minStories", &BuildingSpawner::_minStories);
    f.Field("_maxStories", &BuildingSpawner::_maxStories);
    f.Field("_noRoof", &BuildingSpawner::_noRoof);
    f.Field("_carManager", &BuildingSpawner::_carManager);
}

BuildingBlock* BuildingSpawner::StoreyBlock(const GameObject& storey) {
    return storey.GetComponentInChildren<BuildingBlock>(true);
}

void BuildingSpawner::LinkToStreet(GameObject& placed, const Ref<CarManager>& street) {
    if (!street)
        return;
    for (BuildingSpawner* spawner : placed.GetComponentsInChildren<BuildingSpawner>(true)) {
        if (spawner->_carManager)
            continue;
        spawner->_carManager = street;
        // The storeys it built, as building them would have linked them; the roof stays out.
        for (BuildingBlock* block : spawner->Storeys())
            if (!block->CarManager)
                block->CarManager = street;
    }
}

std::vector<BuildingBlock*> BuildingSpawner::Storeys() const {
    std::vector<BuildingBlock*> blocks;
    for (Transform* storey = _building ? &_building->GetTransform() : nullptr;
         storey && storey != &GetTransform(); storey = storey->Parent())
        if (BuildingBlock* block = StoreyBlock(storey->GetGameObject()))
            blocks.push_back(block);
    return blocks;
}

void BuildingSpawner::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_buildings", _buildings, "storey template");
    for (size_t i = 0; i < _buildings.size(); ++i) {
        LoadContext::Scope s(ctx, "_buildings");
        LoadContext::Scope at(ctx, i);
        const BuildingBlock* block = StoreyBlock(*_buildings[i]);
        if (!block)
            ctx.Fail("a storey template with a BuildingBlock on it or below it");
        // The next storey and the roof stand on it.
        if (!block->_nextSection)
            ctx.Fail("a storey whose BuildingBlock has a _nextSection");
    }
    if (_minStories < 1 && !_noRoof) {
        LoadContext::Scope s(ctx, "_minStories");
        ctx.Fail("at least 1 storey under the roof (or _noRoof set)");
    }
    if (_maxStories < _minStories) {
        LoadContext::Scope s(ctx, "_maxStories");
        ctx.Fail("a bound of at least _minStories (" + std::to_string(_minStories) + ")");
    }
    // Every storey is a clone with its pieces: a tower past this builds for minutes.
    if (_maxStories > kMostStories) {
        LoadContext::Scope s(ctx, "_maxStories");
        ctx.Fail("a bound of at most " + std::to_string(kMostStories) + " storeys");
    }
}

void BuildingSpawner::OnCreate() {
    Random& random = GetRandom();
    // Seeded from the clock's low 32 bits: spawners made within one tick build alike.
    random.Seed(static_cast<uint32_t>(GetEngine().GetClock().NowTicks()));
    _buildingRand = random.Range(0, static_cast<int>(_buildings.size()));
    int stories = random.Range(_minStories, _maxStories);
    float yaw = 15.0f * static_cast<float>(random.Range(0, 4));
    if (!StoreyTemplate())
        return;

    const Vec3 rot(0, yaw, 0);
    const Transform* at = &GetTransform();
    BuildingBlock* top = nullptr;
    for (int i = 0; i < stories && at; ++i) {
        InstantiateStory(*at, rot);
        top = StoreyBlock(*_building);
        at = top ? top->_nextSection.Get() : nullptr;
    }
    if (_noRoof || !top || !at)
        return;
    if (GameObject* roof = top->_roofPrefab.Get())
        GetScene().Instantiate(*roof, at->Position(), math::Euler(rot), &GetTransform());
}

GameObject* BuildingSpawner::StoreyTemplate() const {
    bool inRange = _buildingRand >= 0 && static_cast<size_t>(_buildingRand) < _buildings.size();
    return inRange ? _buildings[_buildingRand].Get() : nullptr;
}

void BuildingSpawner::InstantiateStory(const Transform& pos, const Vec3& rot) {
    GameObject* original = StoreyTemplate();
    if (!original)
        return;
    GameObject* below = _building.Get();
    GameObject& storey =
        GetScene().Instantiate(*original, pos.Position(), math::Euler(rot), &GetTransform());
    _building = &storey;
    if (BuildingBlock* block = StoreyBlock(storey)) {
        block->CarManager = _carManager;
        // Hiding a broken storey's block must not hide its pieces, nor must the storeys above
        // carry them along: they hang from the spawner.
        if (GameObject* shattered = block->_shatteredBlock.Get())
            shattered->GetTransform().SetParent(&GetTransform(), true);
    }
    if (below)
        storey.GetTransform().SetParent(&below->GetTransform(), true);
}

} // namespace sm
