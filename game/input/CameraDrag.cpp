#include "game/input/CameraDrag.h"

#include "engine/scene/Engine.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"

#include <glm/geometric.hpp>

namespace sm {

void CameraDrag::Describe(Fields<CameraDrag>& f) {
    f.Field("_raycastHitLayerMask", &CameraDrag::_raycastHitLayerMask);
    f.Field("minimumSwipe", &CameraDrag::minimumSwipe);
    f.Field("_cameraBounds", &CameraDrag::_cameraBounds);
}

void CameraDrag::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(minimumSwipe >= 0, "minimumSwipe", "a distance of 0 pixels or more");
}

void CameraDrag::OnCreate() {
    _input = GetGameObject().GetComponent<InputProcess>();
    _camera = GetGameObject().GetComponent<Camera>();
}

void CameraDrag::OnUpdate() {
    const Pointer& pointer = GetEngine().GetPointer();
    if (pointer.WentUp())
        _dragging = false;
    InputProcess* input = _input.Get();
    if (input && input->IsProcessing())
        return;
    if (pointer.WentDown()) {
        std::optional<Vec3> ground = GroundPoint();
        grabbed_ = ground.has_value();
        _dragOrigin = ground.value_or(_dragOrigin);
        _firstPressPos = Vec3(pointer.Position(), 0);
        _dragging = true;
        return;
    }
    if (pointer.Held() && _dragging &&
        glm::distance(Vec2(_firstPressPos), pointer.Position()) > minimumSwipe)
        Pan();
}

std::optional<Vec3> CameraDrag::GroundPoint() {
    Camera* camera = _camera.Get();
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!camera || !physics)
        return std::nullopt;
    Ray ray = camera->ScreenPointToRay(GetEngine().GetPointer().Position());
    int hits = physics->RaycastAll(ray.origin, ray.direction, kRayLength, _raycastHit,
                                   _raycastHitLayerMask, false);
    // The buffer comes nearest first. With no hit its first entry still holds an earlier
    // query's point, which would throw the camera there: no ground, no pan.
    if (hits == 0)
        return std::nullopt;
    return _raycastHit[0].point;
}

void CameraDrag::Pan() {
    std::optional<Vec3> ground = GroundPoint();
    if (!ground)
        return;
    if (!grabbed_) {
        _dragOrigin = *ground;
        grabbed_ = true;
        return;
    }
    const Vec3 h = *ground;
    // Horizontal only: where the ray meets an upright face (the side-on streets' fronts), the
    // grabbed point's height follows the camera's own, and a vertical step would feed on itself.
    const Vec3 m = BoundedMove(Vec3(-(h.x - _dragOrigin.x), 0, -(h.z - _dragOrigin.z)));
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + m);
    // The shake writes the camera's x and y around its rest: the rest pans with the camera.
    if (_camera.Get() == CameraInstance::Instance())
        ShakeManager::_startPos += m;
    _dragOrigin = h + m;
}

Vec3 CameraDrag::BoundedMove(Vec3 m) const {
    const BoxCollider* volume = _cameraBounds.Get();
    if (!volume)
        return m;
    const Vec3 p = GetTransform().Position();
    const Bounds b = volume->BoxBounds();
    const Vec3 lo = b.Min(), hi = b.Max();
    for (int axis : {0, 2})
        if ((m[axis] < 0 && p[axis] + m[axis] < lo[axis]) ||
            (m[axis] > 0 && p[axis] + m[axis] > hi[axis]))
            m[axis] = 0;
    return m;
}

} // namespace sm
