/*
 * Times the game's fixed steps against bare steps of a copied physics world, and sorts the game's
 * step times by the number of awake bodies. After each frame AfterFrame files the new steps
 * through Sample, then either tries to close the running window or decides whether a new probe is
 * due. StartWindow notes the list positions from which EndWindow later cuts the timed steps.
 * Report reads the finished probes and the bands.
 */
#include "app/PhysicsFloor.h"

#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

namespace sm::app {

namespace {

// Null without a scene. AfterFrame tests for null before it calls StartWindow or EndWindow, which
// use the pointer untested.
PhysicsSystem* PhysicsOf(Engine& engine) {
    Scene* scene = engine.CurrentScene();
    return scene ? PhysicsSystem::Of(*scene) : nullptr;
}

/// One step in a few is slowed by the rest of the machine; the median is not.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    // An even count gives the upper of the two middle values: of four times, the third smallest.
    // The vector is taken by value because nth_element reorders it.
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

template <class T> void Append(std::vector<double>& to, const std::vector<T>& from, size_t first) {
    to.insert(to.end(), from.begin() + std::ptrdiff_t(first),
              from.begin() + std::ptrdiff_t(first + PhysicsFloor::kSteps));
}

} // namespace

void PhysicsFloor::StartWindow(Engine& engine) {
    PhysicsWorld& world = PhysicsOf(engine)->World();
    // The position lies ahead of the list's end: with 100 steps so far and 5 to warm up, the timed
    // steps will be 105 to 114.
    firstStep_ = engine.FixedStepCpuMs().size() + kWarmUp;
    firstLibrary_ = world.LibraryStepMs().size() + kWarmUp;
    const std::vector<double> bare =
        world.BareStepTimesMs(engine.GetTime().FixedStep(), kWarmUp, kSteps);
    bare_.insert(bare_.end(), bare.begin(), bare.end());
}

bool PhysicsFloor::EndWindow(Engine& engine) {
    const std::vector<float>& library = PhysicsOf(engine)->World().LibraryStepMs();
    // Nothing is appended until both lists are long enough, so a later call can try again without
    // taking steps twice.
    if (engine.FixedStepCpuMs().size() < firstStep_ + kSteps ||
        library.size() < firstLibrary_ + kSteps)
        return false;
    Append(ours_, engine.FixedStepCpuMs(), firstStep_);
    Append(library_, library, firstLibrary_);
    return true;
}

void PhysicsFloor::Sample(Engine& engine, int awake) {
    const std::vector<float>& steps = engine.FixedStepCpuMs();
    // Whole-number division: 199 awake bodies fall in band 0, and 450 in band 2.
    const size_t band = size_t(awake / kScalingBand);
    if (bands_.size() <= band)
        bands_.resize(band + 1);
    // sampled_ carries on from frame to frame, so each step is looked at once. Steps that ran in
    // the same frame share the awake count taken after it.
    for (; sampled_ < steps.size(); ++sampled_) {
        // firstStep_ already includes the warm-up: when it is 105, steps 100 to 104 are the ones
        // left out.
        const bool afterCopy =
            window_ >= 0 && sampled_ + kWarmUp >= firstStep_ && sampled_ < firstStep_;
        if (!afterCopy) {
            bands_[band].stepMs.push_back(steps[sampled_]);
            bands_[band].awakeSum += awake;
        }
    }
}

void PhysicsFloor::AfterFrame(Engine& engine) {
    PhysicsSystem* physics = PhysicsOf(engine);
    if (!physics)
        return;
    const int awake = physics->World().AwakeBodyCount();
    Sample(engine, awake);
    if (window_ >= 0) {
        if (!EndWindow(engine))
            return;
        // The next window starts in the same call, so the three follow one another without an idle
        // frame.
        if (++window_ < kWindows) {
            StartWindow(engine);
            return;
        }
        window_ = -1;
        probes_.push_back({awake_, awake, Median(ours_), Median(library_), Median(bare_)});
        return;
    }
    // Below a few dozen bodies a step is too short for the comparison to mean anything.
    constexpr int kFewest = 50;
    // A tenth more in whole numbers: after a probe at 100 bodies, 110 starts the next and 109 does
    // not. awake_ starts at 0, so the first probe needs only kFewest.
    if (awake < kFewest || awake * 10 < awake_ * 11)
        return;
    awake_ = awake;
    window_ = 0;
    ours_.clear();
    library_.clear();
    bare_.clear();
    StartWindow(engine);
}

Json PhysicsFloor::Report() const {
    if (probes_.empty())
        return nullptr;
    Json all = Json::array();
    for (const Probe& p : probes_)
        all.push_back({{"awakeBodies", p.awake},
                       {"fixedStepMs", p.fixedStepMs},
                       {"libraryStepMs", p.libraryStepMs},
                       {"bareStepMs", p.bareStepMs}});
    Json scaling = Json::array();
    for (size_t i = 0; i < bands_.size(); ++i) {
        const Band& band = bands_[i];
        // Sample grows the list up to the highest band it meets, which leaves bands in between
        // that may hold no steps.
        if (band.stepMs.empty())
            continue;
        const double ms = Median(band.stepMs);
        const double awake = band.awakeSum / double(band.stepMs.size());
        // Milliseconds become microseconds per body: a median of 2 ms at a mean of 400 awake
        // bodies gives 5.
        scaling.push_back({{"awakeFrom", int(i) * kScalingBand},
                           {"steps", band.stepMs.size()},
                           {"fixedStepMs", ms},
                           {"usPerAwake", awake > 0 ? 1000 * ms / awake : 0.0}});
    }
    const Probe& last = probes_.back();
    return {{"awakeBodies", last.awake},
            {"awakeAfterSteps", last.awakeAfter},
            {"bareStepMs", last.bareStepMs},
            {"fixedStepMs", last.fixedStepMs},
            {"libraryStepMs", last.libraryStepMs},
            {"ratio", last.bareStepMs > 0 ? last.fixedStepMs / last.bareStepMs : 0.0},
            {"steps", kWindows * kSteps},
            {"probes", std::move(all)},
            {"scaling", std::move(scaling)}};
}

} // namespace sm::app
