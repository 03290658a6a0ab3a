#include "app/PhysicsFloor.h"

#include "engine/physics/PhysicsSystem.h"

#include <vector>

namespace sm::app {

namespace {

PhysicsSystem* PhysicsOf(Engine& engine) {
    Scene* scene = engine.CurrentScene();
    return scene ? PhysicsSystem::Of(*scene) : nullptr;
}

/// The mean of the measured steps from `first` on; the caller has checked that they exist.
double MeanOfSteps(const std::vector<float>& v, size_t first) {
    double sum = 0;
    for (size_t i = first; i < first + PhysicsFloor::kSteps; ++i)
        sum += v[i];
    return sum / PhysicsFloor::kSteps;
}

} // namespace

double PhysicsFloor::BareStepMs(Engine& engine) const {
    // The bare world's first steps find its contacts afresh, which ours did long ago.
    constexpr int kWarmUp = 5;
    return PhysicsOf(engine)->World().BareStepMs(engine.GetTime().FixedStep(), kWarmUp, kSteps);
}

void PhysicsFloor::AfterFrame(Engine& engine) {
    PhysicsSystem* physics = PhysicsOf(engine);
    if (!physics)
        return;
    const int awake = physics->World().AwakeBodyCount();
    if (measuring_) {
        if (engine.FixedStepCpuMs().size() < firstStep_ + kSteps)
            return;
        measuring_ = false;
        awakeAfter_ = awake;
        bareAfterMs_ = BareStepMs(engine);
        return;
    }
    // Below a few dozen bodies a step is too short for the comparison to mean anything.
    constexpr int kFewest = 50;
    if (awake < kFewest || awake * 10 < awake_ * 11)
        return;
    awake_ = awake;
    measuring_ = true;
    firstStep_ = engine.FixedStepCpuMs().size();
    firstLibrary_ = physics->World().LibraryStepMs().size();
    bareAtProbeMs_ = BareStepMs(engine);
}

Json PhysicsFloor::Report(Engine& engine) const {
    PhysicsSystem* physics = PhysicsOf(engine);
    if (awake_ == 0 || measuring_ || !physics)
        return nullptr;
    const std::vector<float>& library = physics->World().LibraryStepMs();
    if (library.size() < firstLibrary_ + kSteps)
        return nullptr;
    const double ours = MeanOfSteps(engine.FixedStepCpuMs(), firstStep_);
    const double bare = (bareAtProbeMs_ + bareAfterMs_) / 2;
    return {{"awakeBodies", awake_},
            {"awakeAfterSteps", awakeAfter_},
            {"bareStepMs", bare},
            {"bareStepMsEnds", {bareAtProbeMs_, bareAfterMs_}},
            {"fixedStepMs", ours},
            {"libraryStepMs", MeanOfSteps(library, firstLibrary_)},
            {"ratio", bare > 0 ? ours / bare : 0.0}};
}

} // namespace sm::app
