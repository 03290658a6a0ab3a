#pragma once
// How far our fixed step is from the physics library's own limit: when the awake bodies reach
// a new peak, a bare copy of the physics world is stepped on its own, and the fixed steps that
// follow in the game are set against it.

#include "engine/scene/Engine.h"

#include <cstdint>

namespace sm::app {

class PhysicsFloor {
public:
    /// After a frame: probes when the awake bodies have grown by a tenth since the last probe.
    /// The probe runs between frames, so it costs no frame any time.
    void AfterFrame(Engine& engine);
    /// {"awakeBodies", "bareStepMs", "fixedStepMs", "libraryStepMs", "ratio"} of the last
    /// probe (mean step times; the library's part of our steps beside them), once the game's
    /// steps after it have all run; null before. Meant for runs that stay in one scene.
    Json Report(Engine& engine) const;

    /// Steps of each side that are measured.
    static constexpr int kSteps = 25;

private:
    int awake_ = 0;
    size_t firstStep_ = 0;    // index of our first fixed step after the probe
    size_t firstLibrary_ = 0; // the same among the physics world's steps
    double bareMs_ = 0;
};

} // namespace sm::app
