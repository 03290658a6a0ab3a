/*
 * Merges wheel and pinch into one factor a frame and divides the camera's half-height or field of
 * view by it. The update drops the factor while the input is off or the pointer is over the
 * interface; a direct zoom call skips those tests but still keeps to the limits.
 */
#include "game/input/CameraZoom.h"

#include "engine/scene/Engine.h"
#include "game/input/InputProcess.h"

#include <algorithm>
#include <cmath>

namespace sm {

void CameraZoom::Describe(Fields<CameraZoom>& f) {
    f.Field("_orthographicSizeLimits", &CameraZoom::_orthographicSizeLimits);
    f.Field("_fieldOfViewLimits", &CameraZoom::_fieldOfViewLimits);
    f.Field("_wheelStep", &CameraZoom::_wheelStep);
}

void CameraZoom::CheckLoaded(LoadContext& ctx) const {
    // Clamping needs an ordered range, so a smallest value above the largest is refused on
    // loading.
    ctx.Require(_orthographicSizeLimits.x > 0 &&
                    _orthographicSizeLimits.x <= _orthographicSizeLimits.y,
                "_orthographicSizeLimits", "[smallest, largest] half-heights above 0");
    ctx.Require(_fieldOfViewLimits.x > 0 && _fieldOfViewLimits.x <= _fieldOfViewLimits.y &&
                    _fieldOfViewLimits.y < 180,
                "_fieldOfViewLimits",
                "[smallest, largest] fields of view between 0 and 180 degrees");
    ctx.Require(_wheelStep >= 1 && _wheelStep <= 10, "_wheelStep", "a factor from 1 to 10");
}

void CameraZoom::OnCreate() {
    camera_ = GetGameObject().GetComponent<Camera>();
    input_ = GetGameObject().GetComponent<InputProcess>();
}

void CameraZoom::OnUpdate() {
    const Pointer& pointer = GetEngine().GetPointer();
    // Notches multiply: two at a step of 1.15 give about 1.32, one back about 0.87. Without
    // notches the power is 1 and the pinch ratio alone decides.
    const float factor = std::pow(_wheelStep, pointer.ScrollNotches()) * pointer.PinchRatio();
    if (factor == 1)
        return;
    // Off with the input (a menu window open), and the menu's own over it.
    if (InputProcess* input = input_.Get(); input && (!input->Enabled() || input->IsMouseOverUI()))
        return;
    Zoom(factor);
}

void CameraZoom::Zoom(float factor) {
    Camera* camera = camera_.Get();
    // The negated test refuses NaN along with zero and negative factors.
    if (!camera || !(factor > 0))
        return;
    // A half-height of 10 at factor 1.25 becomes 8; at factor 2 it stops at the default limit of
    // 6.
    if (camera->orthographic)
        camera->orthographicSize = std::clamp(camera->orthographicSize / factor,
                                              _orthographicSizeLimits.x, _orthographicSizeLimits.y);
    else
        camera->fieldOfView =
            std::clamp(camera->fieldOfView / factor, _fieldOfViewLimits.x, _fieldOfViewLimits.y);
}

} // namespace sm
