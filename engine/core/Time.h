#pragma once
// Game time. During a fixed step DeltaTime() reads as the fixed step, so code that runs in
// both the frame and the fixed step can always use DeltaTime().

#include <cstdint>

namespace sm {

class Time {
public:
    static constexpr float kDefaultFixedStep = 0.02f;

    /// Seconds of game time since the scene clock started (the start of the run).
    double GameTime() const { return gameTime_; }
    float DeltaTime() const { return inFixedStep_ ? fixedStep_ : frameDelta_; }
    float FrameDelta() const { return frameDelta_; }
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
    double fixedTime_ = 0;
    float frameDelta_ = 0;
    float fixedStep_ = kDefaultFixedStep;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    int stepsThisFrame_ = 0;
    bool inFixedStep_ = false;
};

} // namespace sm
