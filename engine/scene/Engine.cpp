/*
 * Runs the main loop and swaps scenes. Frame drives the current scene through its passes, while
 * LoadScene either loads at once or leaves a name in pendingLoad_ for the end of the frame. Both
 * ways go through DoLoad, which builds the scene, and SetScene, which replaces the old one.
 */
#include "engine/scene/Engine.h"

#include <chrono>
#include <stdexcept>

namespace sm {

namespace {
using CpuClock = std::chrono::steady_clock;
float MsSince(CpuClock::time_point t0) {
    return std::chrono::duration<float, std::milli>(CpuClock::now() - t0).count();
}
} // namespace

Engine::Engine()
    : prefs_(std::make_unique<KeyValueStore>(std::filesystem::path())),
      clock_(std::make_unique<SystemClock>()) {}

Engine::~Engine() {
    // The scene goes first, while scene_ is still set and the engine's other members are alive,
    // because its unloading may use them.
    if (scene_)
        scene_->Unload();
    scene_.reset();
}

std::unique_ptr<Scene> Engine::NewScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(*this, name);
    for (auto& install : installers_)
        install(*scene);
    return scene;
}

void Engine::SetScene(std::unique_ptr<Scene> scene) {
    // A scene handed in directly starts its load clock here; one from DoLoad has already been
    // timed from before it was built.
    if (!loadTimed_)
        loadStart_ = CpuClock::now();
    loadTimed_ = false;
    awaitingFirstFrame_ = scene != nullptr;
    sceneStartMs_ = 0;
    if (scene_) {
        scene_->Unload();
        scene_.reset();
    }
    scene_ = std::move(scene);
    if (!scene_)
        return;
    time_.SetFixedStep(scene_->FixedStep() > 0 ? scene_->FixedStep() : Time::kDefaultFixedStep);
    scene_->Begin();
}

void Engine::LoadScene(const std::string& name) {
    // A second request in the same frame replaces the first.
    if (inFrame_)
        pendingLoad_ = name;
    else
        DoLoad(name);
}

void Engine::DoLoad(const std::string& name) {
    if (!source_)
        throw std::logic_error("no scene source to load \"" + name + "\" from");
    auto t0 = CpuClock::now();
    // Built in full before the running scene goes, so bad data leaves it standing.
    std::unique_ptr<Scene> next = source_(*this, name);
    // Set only after the source has returned, so a load that throws leaves the running scene's
    // timing alone.
    loadStart_ = t0;
    loadTimed_ = true;
    SetScene(std::move(next));
}

void Engine::FixedStep(Scene& scene) {
    auto t0 = CpuClock::now();
    scene.RunStarts();
    scene.RunFixedUpdate();
    for (auto& s : scene.Systems())
        s->FixedStep();
    for (auto& s : scene.Systems())
        s->AfterFixedStep();
    scene.RunRoutines(Routine::Wait::FixedStep);
    scene.FlushDestroyed();
    // Fixed steps run inside Frame, so this time is also part of that frame's entry in
    // frameCpuMs_.
    fixedStepCpuMs_.push_back(MsSince(t0));
}

void Engine::Frame(float dt) {
    auto t0 = CpuClock::now();
    inFrame_ = true;
    time_.BeginFrame(dt);
    pointer_.BeginFrame();
    for (auto& hook : frameStartHooks_)
        hook();
    if (Scene* scene = scene_.get()) {
        while (time_.NextFixedStep())
            FixedStep(*scene);
        time_.EndFixedSteps();
        scene->RunStarts();
        scene->RunUpdate();
        scene->RunScheduledCalls();
        scene->RunRoutines(Routine::Wait::Frame);
        scene->RunLateUpdate();
        scene->FlushDestroyed();
        for (auto& s : scene->Systems())
            s->EndFrame();
        scene->FlushDestroyed();
    } else {
        // Without a scene the due fixed steps are still used up, with nothing run in them.
        while (time_.NextFixedStep()) {
        }
        time_.EndFixedSteps();
    }
    inFrame_ = false;
    frameCpuMs_.push_back(MsSince(t0));
    if (awaitingFirstFrame_ && scene_) {
        sceneStartMs_ = MsSince(loadStart_);
        awaitingFirstFrame_ = false;
    }
    if (!pendingLoad_.empty()) {
        // The request is taken out before loading, so a load that throws is not tried again next
        // frame.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        DoLoad(name);
    }
}

} // namespace sm
