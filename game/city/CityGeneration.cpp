/*
 * Hands the city's generators, the billboard and the footprint marker to the level data one type
 * at a time; a component added to this family needs its own registration before level data can
 * name it.
 */
#include "game/city/CityGeneration.h"

#include "engine/data/LevelData.h"
#include "game/city/Billboard.h"
#include "game/city/BillboardSpawner.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"
#include "game/city/CityBlockSpawner.h"
#include "game/city/CitySpawner.h"
#include "game/city/OrthoCitySpawner.h"

namespace sm {

void RegisterCityGeneration(LevelData& data) {
    data.Register<CityBlockSpawner>();
    data.Register<BuildingSpawner>();
    data.Register<BillboardSpawner>();
    data.Register<Billboard>();
    data.Register<CitySpawner>();
    data.Register<BuildingToSpawn>();
    data.Register<OrthoCitySpawner>();
}

} // namespace sm
