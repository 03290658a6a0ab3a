#pragma once
// Publishes the scene camera (for the camera shake), and fits the side-on view to the
// screen's shape.

#include "engine/render/Camera.h"

namespace sm {

class CameraInstance : public Component {
public:
    static constexpr const char* kTypeName = "CameraInstance";
    static inline Ref<Camera> _mainCamera;
    static Camera* Instance() { return _mainCamera.Get(); }
    void OnCreate() override;
};

/// Sets the main camera's orthographic size by the screen's aspect ratio: squarer screens
/// (narrower than 3:2) see more.
class ChangeResolution : public Component {
public:
    static constexpr const char* kTypeName = "ChangeResolution";
    static constexpr float kWideSize = 10;
    static constexpr float kSquareSize = 13;
    void OnCreate() override;
};

} // namespace sm
