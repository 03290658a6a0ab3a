#pragma once
// Shakes the camera: weapons raise the intensity, each frame the camera jumps to a random
// offset around its rest position, and the intensity decays.

#include "engine/scene/GameObject.h"

namespace sm {

class ShakeManager : public Component {
public:
    static constexpr const char* kTypeName = "ShakeManager";
    /// The highest intensity a move uses (the cap applies at the next move).
    static constexpr float kMaxIntensity = 0.75f;

    /// Rest position of the shake: where the shake manager's object stood when it was made.
    static inline Vec3 _startPos{0};
    /// Current strength, raised by the weapons.
    static inline float _shakeIntensity = 0;

    void OnCreate() override;
    void OnUpdate() override;

    /// Moves the camera once; `multiplier` adds to the intensity for this move only.
    static void ShakeCamera(Random& random, float multiplier);
};

} // namespace sm
