#pragma once
// The explosives' classes, made known to level data.

namespace sm {

class LevelData;

void RegisterWeapons(LevelData& data);

} // namespace sm
