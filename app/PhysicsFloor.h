#pragma once
// How far our fixed step is from the physics library's own limit: when the awake bodies reach
// a new peak, a bare copy of the physics world is stepped on its own, and the fixed steps that
// follow in the game are set against it.

#include "engine/scene/Engine.h"

#include <cstdint>

namespace sm::app {

class PhysicsFloor {
public:
    /// After a frame: probes when the awake bodies have grown by a tenth since the last probe,
    /// and once the game's steps after a probe have run, copies the world again as they left
    /// it. The copies run between frames, so they cost no frame any time.
    void AfterFrame(Engine& engine);
    /// {"awakeBodies", "awakeAfterSteps", "bareStepMs", "bareStepMsEnds", "fixedStepMs",
    /// "libraryStepMs", "ratio"} of the last probe whose steps have all run (mean step times;
    /// the library's part of our steps beside them); null before. Meant for runs that stay in
    /// one scene.
    Json Report(Engine& engine) const;

    /// Steps of each side that are measured.
    static constexpr int kSteps = 25;

private:
    double BareStepMs(Engine& engine) const;

    int awake_ = 0;
    int awakeAfter_ = 0;
    bool measuring_ = false;  // the game's steps after the last probe are still to run
    size_t firstStep_ = 0;    // index of our first fixed step after the probe
    size_t firstLibrary_ = 0; // the same among the physics world's steps
    // The copy at the probe and at the end of our steps: bodies join and leave ours in the
    // meantime (storeys shatter, rubble comes to rest), so the bare figure is their mean.
    double bareAtProbeMs_ = 0;
    double bareAfterMs_ = 0;
};

} // namespace sm::app
