#include "game/weapons/WeaponsModule.h"

#include "engine/data/LevelData.h"
#include "game/weapons/Bomb.h"
#include "game/weapons/Clusterbomb.h"

namespace sm {

void RegisterWeapons(LevelData& data) {
    data.Register<Bomb>();
    data.Register<Clusterbomb>();
}

} // namespace sm
