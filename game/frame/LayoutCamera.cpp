#include "game/frame/LayoutCamera.h"

#include "game/frame/CameraInstance.h"
#include "game/frame/ShakeManager.h"
#include "game/input/CameraDrag.h"

namespace sm {

void LayoutCamera::OnEnable() {
    Camera* camera = CameraInstance::Instance();
    if (!camera)
        return;
    camera->orthographic = orthographic;
    camera->fieldOfView = fieldOfView;
    camera->GetTransform().SetPose(position, rotation);
    // The shake returns the camera to where this layout put it.
    ShakeManager::_startPos = position;
    if (CameraDrag* drag = camera->GetGameObject().GetComponent<CameraDrag>()) {
        drag->_cameraBounds = cameraBounds;
        if (dragLayers.value != 0)
            drag->_raycastHitLayerMask = dragLayers;
    }
}

} // namespace sm
