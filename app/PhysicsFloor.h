#pragma once
// How far our fixed step is from the physics library's own limit: when the awake bodies reach
// a new peak, a bare copy of the physics world is stepped on its own, and the fixed steps that
// follow in the game are set against it.

#include "engine/scene/Engine.h"

#include <cstdint>
#include <vector>

namespace sm::app {

class PhysicsFloor {
public:
    /// After a frame: probes when the awake bodies have grown by a tenth since the last probe,
    /// and runs the probe's windows. The copies run between frames, so they cost no frame any
    /// time.
    void AfterFrame(Engine& engine);
    /// {"awakeBodies", "awakeAfterSteps", "bareStepMs", "fixedStepMs", "libraryStepMs",
    /// "ratio", "steps"} of the last probe whose windows have all run (median step times; the
    /// library's part of our steps beside them), with "probes": every finished probe's awake
    /// bodies and medians, in order, and "scaling": our fixed steps by the bodies awake after
    /// them, kScalingBand to a row ({"awakeFrom", "steps", "fixedStepMs" the median, "usPerAwake"
    /// that over the row's mean awake bodies; the steps right after a copy left out); null before
    /// any probe. Meant for runs that stay in one scene.
    Json Report() const;

    /// A probe is kWindows windows one after the other. Each copies the world, and both worlds
    /// leave out their first kWarmUp steps after the copy (the copy finds its contacts afresh,
    /// and ours runs its first step with the copy's work in the caches), then time kSteps.
    static constexpr int kWindows = 3;
    static constexpr int kWarmUp = 5;
    static constexpr int kSteps = 10;
    static constexpr int kScalingBand = 200;

private:
    struct Probe {
        int awake = 0;
        int awakeAfter = 0;
        double fixedStepMs = 0;
        double libraryStepMs = 0;
        double bareStepMs = 0;
    };

    /// Copies the world and steps the copy; our steps from kWarmUp on are the window's.
    void StartWindow(Engine& engine);
    /// Takes our window's steps once they have all run; false while some are still to run.
    bool EndWindow(Engine& engine);
    /// Files the fixed steps of the last frame by the bodies now awake.
    void Sample(Engine& engine, int awake);

    std::vector<Probe> probes_;                 // finished
    int awake_ = 0;                             // at the last probe
    int window_ = -1;                           // the window being run, -1 between probes
    size_t firstStep_ = 0;                      // index of the window's first timed fixed step
    size_t firstLibrary_ = 0;                   // the same among the physics world's steps
    std::vector<double> ours_, library_, bare_; // the probe's timed steps so far
    size_t sampled_ = 0;                        // fixed steps filed by Sample
    struct Band {
        std::vector<double> stepMs;
        double awakeSum = 0; // over its steps
    };
    std::vector<Band> bands_; // by awake bodies, kScalingBand to a band
};

} // namespace sm::app
