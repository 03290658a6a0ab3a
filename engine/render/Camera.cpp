/*
 * Gives a camera's component settings and its object's transform to the renderer as a plain
 * CameraView. View() builds a new value on each call and keeps nothing, so moving the object or
 * changing a field shows in the next call. Enabling and disabling add the camera to the scene's
 * RenderSystem and take it out again, and Main() asks that same system; in a scene without one,
 * all three quietly do nothing or return nullptr.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace sm {

void Camera::Describe(Fields<Camera>& f) {
    f.Field("orthographic", &Camera::orthographic);
    f.Field("orthographicSize", &Camera::orthographicSize);
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearClipPlane", &Camera::nearClipPlane);
    f.Field("farClipPlane", &Camera::farClipPlane);
    f.Field("lensShift", &Camera::lensShift);
    f.Field("cullingMask", &Camera::cullingMask);
    f.Field("depth", &Camera::depth);
    f.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::Main(const Scene& scene) {
    RenderSystem* system = RenderSystem::Of(scene);
    return system ? system->MainCamera() : nullptr;
}

CameraView Camera::View(IVec2 screen) const {
    const Transform& t = GetTransform();
    CameraView v;
    v.position = t.Position();
    v.rotation = t.Rotation();
    v.projection = orthographic ? ProjectionType::Orthographic : ProjectionType::Perspective;
    v.fieldOfView = fieldOfView;
    v.orthographicSize = orthographicSize;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.lensShift = lensShift;
    // At least one pixel each way: a 0 x 0 screen gives a 1 x 1 viewport, which still has an
    // aspect ratio and passes the area test in CameraView::Validate().
    v.viewport = {0, 0, float(std::max(screen.x, 1)), float(std::max(screen.y, 1))};
    v.cullingMask = cullingMask.value;
    return v;
}

CameraView Camera::View() const {
    return View(GetEngine().App().ScreenSize());
}

void Camera::OnEnable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Add(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Remove(*this);
}

} // namespace sm
