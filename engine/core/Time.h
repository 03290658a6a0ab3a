#pragma once
// Game time. During a fixed step DeltaTime() reads as the fixed step, so code that runs in
// both the frame and the fixed step can always use DeltaTime().
//
// Game time runs at the time scale (1 normally; a quarter in slow motion; 0 paused): each
// frame adds its duration times the scale, and fixed steps keep their length, so fewer of
// them run a frame. Real time is the frames' own durations, for what must keep the player's
// pace whatever the game does (the interface's animations, the sound device).

#include <cstdint>

namespace sm {

class Time {
public:
    static constexpr float kDefaultFixedStep = 0.02f;

    /// Seconds of game time since the scene clock started (the start of the run).
    double GameTime() const { return gameTime_; }
    float DeltaTime() const { return inFixedStep_ ? fixedStep_ : frameDelta_; }
    float FrameDelta() const { return frameDelta_; }
    /// The frame's own duration, whatever the time scale.
    float RealDelta() const { return realDelta_; }
    /// Seconds of frames since the scene clock started, whatever the time scale.
    double RealTime() const { return realTime_; }
    float TimeScale() const { return timeScale_; }
    /// From the next frame on; clamped to [0, 4] (a non-number reads as 1).
    void SetTimeScale(float scale);
    float FixedStep() const { return fixedStep_; }
    /// Game time at the current fixed step while in one; frame time otherwise.
    double FixedTime() const { return fixedTime_; }
    int64_t FrameCount() const { return frameCount_; }
    int64_t FixedStepCount() const { return fixedStepCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    void SetFixedStep(float step);

    // Driven by the engine's loop.
    void BeginFrame(float dt);
    /// True while another fixed step is due in this frame; advances the step clock.
    bool NextFixedStep();
    void EndFixedSteps() { inFixedStep_ = false; }

    /// Most fixed steps one frame may run, so a long stall does not spiral.
    static constexpr int kMaxFixedStepsPerFrame = 8;

private:
    double gameTime_ = 0;
    double realTime_ = 0;
    float realDelta_ = 0;
    float timeScale_ = 1;
    double fixedTime_ = 0;
    float frameDelta_ = 0;
    float fixedStep_ = kDefaultFixedStep;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    int stepsThisFrame_ = 0;
    bool inFixedStep_ = false;
};

} // namespace sm
