#pragma once
// Zooms the scene camera with the mouse wheel and two fingers' pinch, within limits: the
// orthographic size of a side-on view, the field of view of a perspective one. Wheel and
// pinch over the interface, or while the input is switched off, leave the camera alone.

#include "engine/render/Camera.h"

namespace sm {

class InputProcess;

class CameraZoom : public Component {
public:
    static constexpr const char* kTypeName = "CameraZoom";

    /// Smallest and largest half-height of an orthographic view, world units.
    Vec2 _orthographicSizeLimits{6, 16};
    /// Smallest and largest vertical field of view of a perspective view, degrees.
    Vec2 _fieldOfViewLimits{25, 70};
    /// How much closer one wheel notch away from the player brings the view.
    float _wheelStep = 1.15f;

    static void Describe(Fields<CameraZoom>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;

    /// Brings the view `factor` times closer (below 1: further), within the limits.
    void Zoom(float factor);

private:
    Ref<Camera> camera_;
    Ref<InputProcess> input_;
};

} // namespace sm
