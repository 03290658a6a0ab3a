#pragma once
// Where things are in engine/scene: Object (identity and the handle table behind Ref<T>, over
// engine/core/SlotMap.h), GameObject and Transform (the hierarchy), Component and
// ComponentType (behaviour and what each class overrides), Fields (level-data fields and
// named methods), Scene (objects, templates, scheduled calls and routines, systems), Routine
// (coroutines), OrderedSlots (ordered lists with constant-time removal) and this Engine.
//
// The engine: time, the shared random generator, engine-wide services, the current scene and
// the main loop.
//
// One frame, in this order (the only place the order is written down):
//   1. Frame clock advances; the pointer takes its queued events; frame-start hooks run.
//   2. As many fixed steps as the frame clock has room for, each:
//        starts of components not yet started; fixed-update pass; each system's FixedStep
//        (physics steps) then AfterFixedStep (contact and trigger callbacks); routines
//        waiting for a fixed step; end of step (destruction).
//   3. Starts; update pass; scheduled calls that are due (by due time, then order of
//      scheduling); routines waiting for a frame or for seconds; late-update pass; end of step.
//   4. Each system's EndFrame (visibility callbacks, drawing, audio); end of step.
//   5. A scene load asked for during the frame happens here: the old scene unloads (disable
//      and destroy calls), the new one loads, its objects go through their creation step.
//
// Within one object, components are called in the order they were added; between objects, in
// creation order. Lifecycle of a component: creation step (once, when its object is first
// active in the hierarchy; an object made inactive gets it at its first activation), enable
// (at every activation), start (once, before its first fixed step or frame), per-step calls
// while active and enabled, disable (at every deactivation), destroy (once, at the end of the
// step in which Destroy was called, if it was ever created).

#include "engine/core/Profile.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/AppControl.h"
#include "engine/platform/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Pointer.h"
#include "engine/scene/Scene.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sm {

class Engine {
public:
    /// Builds the scene of a name (the level-data loader); throws LoadError on bad data.
    using SceneSource = std::function<std::unique_ptr<Scene>(Engine&, const std::string& name)>;
    /// Adds a module's system to every new scene, before any of its objects exist.
    using SystemInstaller = std::function<void(Scene&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& GetRandom() { return random_; }

    // ---- platform: pointer, application control, stored choices, local clock
    Pointer& GetPointer() { return pointer_; }
    AppControl& App() { return app_; }
    /// The key-value store; in memory only until the application gives it a directory.
    KeyValueStore& Prefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<KeyValueStore> prefs) { prefs_ = std::move(prefs); }
    /// Local date and time; the system clock unless a run replaces it (replays, tests).
    Clock& GetClock() { return *clock_; }
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

    // ---- engine-wide services (pointer, store, clock, audio device ...), owned here
    template <class T> T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        services_[typeid(T)] = std::shared_ptr<void>(std::move(service));
        return ref;
    }
    template <class T> T* Service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- where things are on screen, for scripted input: a named UI element (given by the
    // interface) and a world point through the main camera (given by drawing)
    using ElementLocator = std::function<std::optional<Vec2>(const std::string& name)>;
    using WorldLocator = std::function<std::optional<Vec2>(const Vec3& world)>;
    void SetElementLocator(ElementLocator f) { locateElement_ = std::move(f); }
    void SetWorldLocator(WorldLocator f) { locateWorld_ = std::move(f); }
    std::optional<Vec2> LocateElement(const std::string& name) const {
        return locateElement_ ? locateElement_(name) : std::nullopt;
    }
    std::optional<Vec2> LocateWorldPoint(const Vec3& world) const {
        return locateWorld_ ? locateWorld_(world) : std::nullopt;
    }

    void SetSceneSource(SceneSource source) { source_ = std::move(source); }
    void AddSystemInstaller(SystemInstaller installer) {
        installers_.push_back(std::move(installer));
    }
    void AddFrameStartHook(std::function<void()> hook) {
        frameStartHooks_.push_back(std::move(hook));
    }

    /// A fresh scene with every module's system installed (for loaders and tests).
    std::unique_ptr<Scene> NewScene(const std::string& name);
    /// Makes `scene` current and runs its creation steps; the previous scene unloads first.
    void SetScene(std::unique_ptr<Scene> scene);
    /// Loads a scene by name through the scene source: at once when no frame is running,
    /// otherwise at the end of the current frame. Throws LoadError on bad data when at once.
    void LoadScene(const std::string& name);
    Scene* CurrentScene() const { return scene_.get(); }

    /// Runs one frame of `dt` seconds (see the order above).
    void Frame(float dt);

    /// CPU milliseconds of every frame and every fixed step so far (for the run report).
    const std::vector<float>& FrameCpuMs() const { return frameCpuMs_; }
    const std::vector<float>& FixedStepCpuMs() const { return fixedStepCpuMs_; }
    /// Milliseconds from the start of the current scene's load (its reading and building
    /// included) to the end of its first frame, where generated content has been made; 0
    /// until that frame has run.
    float SceneStartMs() const { return sceneStartMs_; }
    /// CPU time of the frame's parts, as the systems and components that do them measure it.
    Profile& GetProfile() { return profile_; }

private:
    void FixedStep(Scene& scene);
    void DoLoad(const std::string& name);

    Time time_;
    Random random_;
    Pointer pointer_;
    AppControl app_;
    std::unique_ptr<KeyValueStore> prefs_;
    std::unique_ptr<Clock> clock_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    SceneSource source_;
    ElementLocator locateElement_;
    WorldLocator locateWorld_;
    std::vector<SystemInstaller> installers_;
    std::vector<std::function<void()>> frameStartHooks_;
    std::unique_ptr<Scene> scene_;
    std::string pendingLoad_;
    bool inFrame_ = false;
    std::vector<float> frameCpuMs_;
    std::chrono::steady_clock::time_point loadStart_;
    bool loadTimed_ = false; // the load under way started in DoLoad, not in SetScene
    bool awaitingFirstFrame_ = false;
    float sceneStartMs_ = 0;
    std::vector<float> fixedStepCpuMs_;
    Profile profile_;
};

} // namespace sm
