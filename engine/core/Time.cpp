#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace sm {

void Time::SetFixedStep(float step) {
    if (step > 0.0001f)
        fixedStep_ = step;
}

void Time::SetTimeScale(float scale) {
    timeScale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.0f, 4.0f);
}

void Time::BeginFrame(float dt) {
    realDelta_ = dt > 0 ? dt : 0;
    realTime_ += realDelta_;
    frameDelta_ = realDelta_ * timeScale_;
    gameTime_ += frameDelta_;
    ++frameCount_;
    stepsThisFrame_ = 0;
}

bool Time::NextFixedStep() {
    // Fixed steps catch up with the frame clock; a small tolerance keeps 1/60 s frames
    // against 0.02 s steps from drifting by rounding.
    if (fixedTime_ + fixedStep_ > gameTime_ + 1e-7 || stepsThisFrame_ >= kMaxFixedStepsPerFrame) {
        if (stepsThisFrame_ >= kMaxFixedStepsPerFrame && fixedTime_ + fixedStep_ <= gameTime_)
            fixedTime_ = gameTime_ - fixedStep_ * 0.5; // drop the backlog
        inFixedStep_ = false;
        return false;
    }
    fixedTime_ += fixedStep_;
    ++fixedStepCount_;
    ++stepsThisFrame_;
    inFixedStep_ = true;
    return true;
}

} // namespace sm
