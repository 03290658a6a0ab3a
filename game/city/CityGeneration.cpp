#include "game/city/CityGeneration.h"

#include "engine/data/LevelData.h"

namespace sm {

void RegisterCityGeneration(LevelData&) {}

} // namespace sm
