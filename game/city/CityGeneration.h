#pragma once
// The city generators' classes, made known to level data.

namespace sm {

class LevelData;

void RegisterCityGeneration(LevelData& data);

} // namespace sm
