/*
 * Both components act once, at creation, on the camera that is the scene's main one then.
 */
#include "game/frame/CameraInstance.h"

#include "engine/scene/Engine.h"

namespace sm {

void CameraInstance::OnCreate() {
    _mainCamera = Camera::Main(GetScene());
}

void ChangeResolution::OnCreate() {
    IVec2 screen = GetEngine().App().ScreenSize();
    if (screen.y <= 0)
        return;
    float a = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    // A 1920 by 1080 screen gives 1.78 and size 10; 1024 by 768 gives 1.33 and size 13.
    if (Camera* camera = Camera::Main(GetScene()))
        camera->orthographicSize = a < 1.5f ? kSquareSize : kWideSize;
}

} // namespace sm
