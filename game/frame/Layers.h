#pragma once
// The physics layers the game's code relies on by number. Their names belong to the level
// data (a scene's "layers" setting), which is the one place that pairs the two: a scene that
// gives one of these layers another name, or one of these names to another layer, is refused
// at load. Level data and generated templates name the layers; the code uses these numbers.

#include "engine/data/LevelData.h"

namespace sm::layers {

inline constexpr int kMissiles = 8;
inline constexpr int kPieces = 9;
inline constexpr int kBlocks = 10;
inline constexpr int kGround = 12;
inline constexpr int kTsunamiDestroys = 16;
inline constexpr int kUfoShips = 17;
inline constexpr int kCars = 18;
inline constexpr int kCables = 20;

struct Fixed {
    int number;
    const char* name;
};
inline constexpr Fixed kFixed[] = {{kMissiles, "Missiles"},
                                   {kPieces, "Pieces"},
                                   {kBlocks, "Blocks"},
                                   {kGround, "Ground"},
                                   {kTsunamiDestroys, "TsunamiDestroys"},
                                   {kUfoShips, "UfoShips"},
                                   {kCars, "Cars"},
                                   {kCables, "Cables"}};

/// The name the game's level data gives layer `number` (one of the fixed ones).
const char* Name(int number);

/// Refuses a scene whose layer names disagree with the numbers above (a layer the scene
/// leaves unnamed is not checked).
void CheckScene(const Scene& scene, LoadContext& ctx);

} // namespace sm::layers
