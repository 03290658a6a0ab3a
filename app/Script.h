#pragma once
// Scripted input for headless runs: a JSON list of events, each {"t": seconds, "do": kind, ...}.
//   down, move, up, tap   with "at": [x, y] (pixels from the bottom left) or "world": [x, y, z]
//                         (the main camera's screen point of that world point)
//   press                 with "name": a UI element, pressed through the real pointer path
// A tap is a down and, on the next frame, an up. Events run in order of time (equal times in
// the order written), at the start of the first frame that reaches their time.

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace sm::app {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Press };
    double t = 0;
    size_t index = 0; // place in the file, for messages
    Kind kind = Kind::Tap;
    std::optional<Vec2> at;
    std::optional<Vec3> world;
    std::string name;
};

/// Reads a script; throws LoadError naming the file, the JSON path and what was expected.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& file);
std::vector<ScriptEvent> LoadScript(const std::string& file);

} // namespace sm::app
