#include "game/weapons/WeaponsModule.h"

#include "engine/data/LevelData.h"

namespace sm {

void RegisterWeapons(LevelData&) {}

} // namespace sm
