/*
 * Jitters the camera around a shared static rest point while the static intensity is above zero.
 * Each frame moves it once and then decays the intensity, so from the 0.75 cap a shake lasts about
 * 1.5 seconds.
 */
#include "game/frame/ShakeManager.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/frame/CameraInstance.h"

namespace sm {

void ShakeManager::OnCreate() {
    _shakeIntensity = 0;
    _startPos = GetTransform().Position();
}

void ShakeManager::OnUpdate() {
    if (_shakeIntensity <= 0)
        return;
    ShakeCamera(GetRandom(), 0);
    _shakeIntensity -= 0.5f * GetTime().DeltaTime();
}

void ShakeManager::ShakeCamera(Random& random, float multiplier) {
    if (_shakeIntensity > kMaxIntensity)
        _shakeIntensity = kMaxIntensity;
    Vec3 r = random.InsideUnitSphere();
    Camera* camera = CameraInstance::Instance();
    if (!camera)
        return;
    Transform& t = camera->GetTransform();
    float a = _shakeIntensity + multiplier;
    // Depth stays the camera's own; only x and y jump.
    t.SetPosition(Vec3(_startPos.x + a * r.x, _startPos.y + a * r.y, t.Position().z));
}

} // namespace sm
