#include "app/PhysicsFloor.h"

#include "engine/physics/PhysicsSystem.h"

#include <vector>

namespace sm::app {

namespace {

double Mean(const std::vector<float>& v) {
    double sum = 0;
    for (float x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / double(v.size());
}

} // namespace

void PhysicsFloor::AfterFrame(Engine& engine) {
    Scene* scene = engine.CurrentScene();
    PhysicsSystem* physics = scene ? PhysicsSystem::Of(*scene) : nullptr;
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
    Scene* scene = engine.CurrentScene();
    PhysicsSystem* physics = scene ? PhysicsSystem::Of(*scene) : nullptr;
    const std::vector<float>& steps = engine.FixedStepCpuMs();
    if (awake_ == 0 || !physics || steps.size() < firstStep_ + kSteps ||
        physics->World().LibraryStepMs().size() < firstLibrary_ + kSteps)
        return nullptr;
    auto mean = [](const std::vector<float>& v, size_t first) {
        const auto from = v.begin() + std::ptrdiff_t(first);
        return Mean({from, from + kSteps});
    };
    const double ours = mean(steps, firstStep_);
    return {{"awakeBodies", awake_},
            {"bareStepMs", bareMs_},
            {"fixedStepMs", ours},
            {"libraryStepMs", mean(physics->World().LibraryStepMs(), firstLibrary_)},
            {"ratio", bareMs_ > 0 ? ours / bareMs_ : 0.0}};
}

} // namespace sm::app
