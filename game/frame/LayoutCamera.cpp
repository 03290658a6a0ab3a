/*
 * Applies a layout's view when its object is enabled. The camera is the one CameraInstance
 * recorded, so that must have been created first; the shake's rest position and the drag's bounds
 * change along with the pose, so that neither works from the previous layout's.
 */
#include "game/frame/LayoutCamera.h"

#include "engine/render/RenderService.h"
#include "engine/scene/Engine.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/ShakeManager.h"
#include "game/input/CameraDrag.h"

namespace sm {

void LayoutCamera::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(fogRange.x >= 0 && fogRange.y >= fogRange.x, "fogRange",
                "[start, end] distances with 0 <= start <= end");
}

void LayoutCamera::OnEnable() {
    if (RenderService* drawing = GetEngine().Service<RenderService>())
        drawing->Globals().SetVector(kFogRange, Vec4(fogRange.x, fogRange.y, 0, 0));
    Camera* camera = CameraInstance::Instance();
    // The fog range is already published here, as it needs no camera.
    if (!camera)
        return;
    camera->orthographic = orthographic;
    camera->fieldOfView = fieldOfView;
    camera->lensShift = lensShift;
    camera->GetTransform().SetPose(position, rotation);
    // The shake returns the camera to where this layout put it.
    ShakeManager::_startPos = position;
    if (CameraDrag* drag = camera->GetGameObject().GetComponent<CameraDrag>()) {
        drag->_cameraBounds = cameraBounds;
        // An empty mask means the layout sets none, so the drag keeps the layers it has.
        if (dragLayers.value != 0)
            drag->_raycastHitLayerMask = dragLayers;
    }
}

} // namespace sm
