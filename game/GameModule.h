#pragma once
// The game's components, installed into an engine in one call.

#include "engine/data/LevelData.h"

namespace sm {

/// Registers every game component class and adds the game's figures to run reports:
/// "pool" (per prototype name: created, inUse) and "weaponsFired" (per weapon name).
void InstallGame(Engine& engine, LevelData& data);

} // namespace sm
