#pragma once
// Pans the camera when the player drags across the ground: the ground point under the pointer
// at the press is grabbed and kept under the pointer while it moves, by moving the camera
// horizontally the opposite way. A bounding volume keeps the camera over the city: a step that
// would leave it is dropped along that axis. The drag stands aside while the pointer is busy
// with something else (InputProcess::IsProcessing).

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/frame/Layers.h"

#include <array>
#include <optional>

namespace sm {

class InputProcess;

class CameraDrag : public Component {
public:
    static constexpr const char* kTypeName = "CameraDrag";
    static constexpr float kRayLength = 1000;

    /// The grabbed ground point.
    Vec3 _dragOrigin{0};
    /// Pointer position at the press, in pixels.
    Vec3 _firstPressPos{0};
    Ref<Camera> _camera;
    Ref<InputProcess> _input;
    /// Reused result buffer of the ground query.
    std::array<RayHit, 20> _raycastHit{};
    LayerMask _raycastHitLayerMask = LayerMask::Of(layers::kGround);
    /// How far the pointer must move from the press point before the camera pans (pixels).
    float minimumSwipe = 0.5f;
    /// The volume whose world-aligned box bounds the camera's x and z; a switched-off box, out
    /// of the physics world. None: the camera is not bounded.
    Ref<BoxCollider> _cameraBounds;
    /// A drag started by a press is in progress.
    bool _dragging = false;

    static void Describe(Fields<CameraDrag>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;

    /// `move` with each horizontal part dropped that would take the camera across a face of
    /// the bounds, away from them.
    Vec3 BoundedMove(Vec3 move) const;

private:
    /// The ground point under the pointer; none when the ray hits no ground.
    std::optional<Vec3> GroundPoint();
    void Pan();

    /// Whether _dragOrigin holds a ground point of this drag: a press on nothing grabs the
    /// first ground the pointer reaches.
    bool grabbed_ = false;
};

} // namespace sm
