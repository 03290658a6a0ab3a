#pragma once
// A window session written down as a headless script: the pointer changes that reached the
// game, each frame's duration and what the run started from (seed, scene, size, stored
// choices), so that `--headless --script FILE` plays the same session again.
//
// An event is stamped halfway through the frame it was fed before: the replay feeds every
// event whose time the coming frame reaches, and half a frame of room keeps the rounding of
// summed times from moving one into a neighbour.

#include "app/Script.h"

#include <string>

namespace sm::app {

struct PointerChange {
    enum class Kind { Down, Move, Up, Scroll, Pinch };
    Kind kind;
    Vec2 at;
    /// Wheel notches of a scroll, the spread ratio of a pinch.
    float by = 0;
};

class Recorder {
public:
    /// `start` holds the seed, scene, size and stored choices; its events and frames are
    /// ignored. Throws std::runtime_error when `file` cannot be written.
    Recorder(std::string file, Script start);

    /// A change fed to the pointer before the frame that comes next.
    void Add(const PointerChange& change);
    /// The frame that came next ran for `micros`.
    void EndFrame(uint32_t micros);
    /// The window's size changed: a replay, which keeps the first size, may then differ.
    void Resized() { resized_ = true; }
    /// Writes everything so far; throws std::runtime_error when the file cannot be written.
    void Write() const;

    const Script& Recorded() const { return script_; }

private:
    std::string file_;
    Script script_;
    std::vector<PointerChange> pending_;
    double time_ = 0;
    bool resized_ = false;
};

} // namespace sm::app
