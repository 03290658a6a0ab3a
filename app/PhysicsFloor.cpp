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

void PhysicsFloor::AfterFrame(Engine& engine) {
    PhysicsSystem* physics = PhysicsOf(engine);
    if (!physics)
        return;
    // Below a few dozen bodies a step is too short for the comparison to mean anything.
    constexpr int kFewest = 50;
    const int awake = physics->World().AwakeBodyCount();
    if (awake < kFewest || awake * 10 < awake_ * 11)
        return;
    awake_ = awake;
    firstStep_ = engine.FixedStepCpuMs().size();
    firstLibrary_ = physics->World().LibraryStepMs().size();
    // The bare world's first steps find its contacts afresh, which ours did long ago.
    constexpr int kWarmUp = 5;
    bareMs_ = physics->World().BareStepMs(engine.GetTime().FixedStep(), kWarmUp, kSteps);
}

Json PhysicsFloor::Report(Engine& engine) const {
    PhysicsSystem* physics = PhysicsOf(engine);
    const std::vector<float>& steps = engine.FixedStepCpuMs();
    if (awake_ == 0 || !physics || steps.size() < firstStep_ + kSteps)
        return nullptr;
    const std::vector<float>& library = physics->World().LibraryStepMs();
    if (library.size() < firstLibrary_ + kSteps)
        return nullptr;
    const double ours = MeanOfSteps(steps, firstStep_);
    return {{"awakeBodies", awake_},
            {"bareStepMs", bareMs_},
            {"fixedStepMs", ours},
            {"libraryStepMs", MeanOfSteps(library, firstLibrary_)},
            {"ratio", bareMs_ > 0 ? ours / bareMs_ : 0.0}};
}

} // namespace sm::app
