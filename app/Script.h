#pragma once
// Scripted input for headless runs: a JSON list of events, each {"t": seconds, "do": kind, ...}.
//   down, move, up, tap   with "at": [x, y] (pixels from the bottom left) or "world": [x, y, z]
//                         (the main camera's screen point of that world point)
//   press                 with "name": a UI element, pressed through the real pointer path
//   scroll, pinch         with "by": wheel notches (positive away from the player), or two
//                         fingers' spread ratio (above 1 apart)
// A tap is a down and, on the next frame, an up. Events run in order of time (equal times in
// the order written), at the start of the first frame that reaches their time.
//
// A recorded session (--record) is a script too, an object that carries what else the run
// depends on, every key but "events" optional:
//   {"seed": N, "scene": name, "size": [w, h], "prefs": {"City": 3, ...},
//    "frameMicros": [16667, ...], "events": [...]}
// frameMicros are the frame durations in microseconds, in order: a run given them runs that
// many frames at those durations (then, if asked for more, at the run's own).

#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sm::app {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Press, Scroll, Pinch };
    double t = 0;
    size_t index = 0; // place in the file, for messages
    Kind kind = Kind::Tap;
    std::optional<Vec2> at;
    std::optional<Vec3> world;
    std::string name;
    float by = 0;

    /// A scroll or a pinch: an amount, no place.
    bool Zooms() const { return kind == Kind::Scroll || kind == Kind::Pinch; }
};

struct Script {
    std::vector<ScriptEvent> events;
    std::optional<uint64_t> seed;
    std::optional<std::string> scene;
    std::optional<IVec2> size;
    std::map<std::string, int> prefs;
    std::vector<uint32_t> frameMicros;
};

/// A frame duration of a recording, in seconds: the one conversion both the window and the
/// replay use, so that they step by the same floats.
float FrameSeconds(uint32_t micros);
/// The nearest whole microseconds of a measured frame duration (at least one).
uint32_t FrameMicros(float seconds);

/// Reads a script; throws LoadError naming the file, the JSON path and what was expected.
Script ParseScript(const std::string& text, const std::string& file);
Script LoadScript(const std::string& file);
/// The object form of `script`; events with "at" or "by" only (what a recording holds).
std::string WriteScript(const Script& script);

} // namespace sm::app
