#pragma once
// The physics-object handler: a plain object owned by the input component. It holds at most
// one picked prop, prepares it to be carried (weightless, its rotation locked, a trigger that
// passes through everything), carries it under the pointer with a height marker beneath, parks
// it at the camera while the pointer is over the menu, and gives it back to normal physics.

#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "game/input/PhysicsObject.h"

namespace sm {

class MovePhysicsObjects {
public:
    /// How far the pointer ray reaches, and how fast a carried prop is pulled to its target.
    static constexpr float kRayLength = 100;
    static constexpr float kFollowRate = 10;
    /// Released props are lifted this much (out of what they were set down on), and a release
    /// faster than kThrowSpeed kicks the prop along its up axis by kThrowShare of its speed.
    static constexpr float kReleaseLift = 0.05f;
    static constexpr float kThrowSpeed = 10;
    static constexpr float kThrowShare = 0.125f;
    /// The set-down box is cast from this far above the prop, this far down.
    static constexpr float kCastHeight = 100;
    static constexpr float kCastLength = 200;

    float SlerpQuaternionMultiplierOnPhysicsObject = 5;
    Ref<Camera> _camera;
    Ref<PhysicsObject> _selectedPhysicsObject;
    LayerMask _moveableLayer{0};
    LayerMask _selectableLayer = LayerMask::Everything();
    Ref<GameObject> _heightIndicator;

    MovePhysicsObjects() = default;
    MovePhysicsObjects(Camera* camera, LayerMask moveableLayer, LayerMask selectableLayer,
                       float slerpMultiplier, GameObject* heightIndicator);

    /// Makes `pick` the held prop, releasing any held before; without one, picks the prop under
    /// the pointer on the moveable layers. False when nothing was picked by pointing.
    bool PickPhysicsObject(PhysicsObject* pick);
    /// A prop is held and has not been destroyed.
    bool HasPickedPhysicsObject() const { return _selectedPhysicsObject.Get() != nullptr; }
    bool IsPickedPhysicsObjectActive() const;
    void ReleasePickedPhysicsObject();

    /// The carry step, once a frame: the held prop follows the point under the pointer.
    void MovePhysicsObject();
    /// The park step, for a pointer over the menu: the prop waits, hidden, at the camera.
    void UpdatePhysicsObjectToMousePosition();
    void DestroyPickedPhysicsObject();

    /// Where a prop carried over `h` is set down: on top of whatever lies under the prop's
    /// box there (true), else at `h` itself (false).
    bool PositionSelectedPhysicsObject(const Vec3& h, Vec3& target) const;
    /// The attitude nearest to `rotation` whose Euler angles are whole right angles.
    static Quat NearestRightAngles(const Quat& rotation);

private:
    void SetPickedPhysicsObject(PhysicsObject* pick);
    void Slerp90DegreesAngle();
    bool RayUnderPointer(LayerMask mask, RayHit& hit) const;
    PhysicsSystem* Physics() const;
    void ShowIndicator(bool show);
};

} // namespace sm
