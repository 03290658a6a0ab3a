/*
 * Holds at most one prop and moves it with the pointer. Picking switches off its gravity, freezes
 * its rotation and makes its collider a trigger; releasing reverses all three. Between the two,
 * the prop is either carried, steered by velocity towards a resting point found with a downward
 * box cast, or parked, inactive at the camera. The height marker is hidden whenever the prop is
 * parked, released or destroyed.
 */
#include "game/input/MovePhysicsObjects.h"

#include "engine/scene/Engine.h"

#include <cmath>

namespace sm {

MovePhysicsObjects::MovePhysicsObjects(Camera* camera, LayerMask moveableLayer,
                                       LayerMask selectableLayer, float slerpMultiplier,
                                       GameObject* heightIndicator)
    : SlerpQuaternionMultiplierOnPhysicsObject(slerpMultiplier), _camera(camera),
      _moveableLayer(moveableLayer), _selectableLayer(selectableLayer),
      _heightIndicator(heightIndicator) {}

PhysicsSystem* MovePhysicsObjects::Physics() const {
    Camera* camera = _camera.Get();
    return camera ? PhysicsSystem::Of(camera->GetScene()) : nullptr;
}

bool MovePhysicsObjects::RayUnderPointer(LayerMask mask, RayHit& hit) const {
    Camera* camera = _camera.Get();
    PhysicsSystem* physics = Physics();
    if (!camera || !physics)
        return false;
    Ray ray = camera->ScreenPointToRay(camera->GetEngine().GetPointer().Position());
    return physics->Raycast(ray.origin, ray.direction, kRayLength, hit, mask, false);
}

// True means there was something to pick, not that a prop is now held: a collider without a
// PhysicsObject gives true with nothing held. A miss also lets go of the current prop.
bool MovePhysicsObjects::PickPhysicsObject(PhysicsObject* pick) {
    if (!pick) {
        RayHit hit;
        if (!RayUnderPointer(_moveableLayer, hit)) {
            ReleasePickedPhysicsObject();
            return false;
        }
        pick = hit.gameObject ? hit.gameObject->GetComponent<PhysicsObject>() : nullptr;
    }
    // The old prop must be released before the reference is overwritten, or it would stay
    // weightless and a trigger.
    ReleasePickedPhysicsObject();
    SetPickedPhysicsObject(pick);
    return true;
}

void MovePhysicsObjects::SetPickedPhysicsObject(PhysicsObject* pick) {
    _selectedPhysicsObject = pick;
    if (!pick)
        return;
    if (Rigidbody* body = pick->_rb.Get()) {
        body->SetUseGravity(false);
        body->SetVelocity(Vec3(0));
        body->SetFreeze(AxisSet{kAxisNone}, AxisSet{kAxisAll});
    }
    // As a trigger the prop is ignored by the pointer ray and the box cast, which therefore find
    // the surface beneath it rather than the prop itself.
    if (Collider* collider = pick->_collider.Get())
        collider->SetTrigger(true);
}

// False both when nothing is held and when the held prop is parked.
bool MovePhysicsObjects::IsPickedPhysicsObjectActive() const {
    PhysicsObject* held = _selectedPhysicsObject.Get();
    return held && held->GetGameObject().ActiveInHierarchy();
}

void MovePhysicsObjects::ReleasePickedPhysicsObject() {
    if (PhysicsObject* held = _selectedPhysicsObject.Get()) {
        Transform& t = held->GetTransform();
        // Moved up while the collider is still a trigger, so it turns solid at the raised
        // position.
        t.SetPosition(t.Position() + Vec3(0, kReleaseLift, 0));
        if (Rigidbody* body = held->_rb.Get()) {
            float s = glm::length(body->Velocity());
            // A fast prop gets an extra push along its own up axis, in proportion to its speed,
            // not along its direction of travel.
            if (s > kThrowSpeed)
                body->AddForce(t.Up() * (s * kThrowShare), ForceMode::Impulse);
        }
        if (Collider* collider = held->_collider.Get())
            collider->SetTrigger(false);
        if (Rigidbody* body = held->_rb.Get()) {
            body->SetUseGravity(true);
            body->SetFreeze(AxisSet{kAxisNone}, AxisSet{kAxisNone});
        }
        _selectedPhysicsObject = nullptr;
    }
    // Runs even with nothing held, which is how the marker of a prop destroyed in the hand gets
    // hidden.
    ShowIndicator(false);
}

void MovePhysicsObjects::ShowIndicator(bool show) {
    if (GameObject* marker = _heightIndicator.Get())
        if (marker->ActiveSelf() != show)
            marker->SetActive(show);
}

void MovePhysicsObjects::MovePhysicsObject() {
    PhysicsObject* held = _selectedPhysicsObject.Get();
    if (!held)
        return;
    GameObject& prop = held->GetGameObject();
    Transform& t = prop.GetTransform();
    RayHit hit;
    bool over = RayUnderPointer(_selectableLayer, hit);
    // A prop coming out of the park starts where it is carried to, rather than flying there
    // from the camera at ten times that distance a second. Its bounds, which the set-down
    // point is found from, are those where it comes into the world.
    bool parked = !prop.ActiveSelf();
    if (parked && !over)
        return; // it waits until there is somewhere to carry it to
    ShowIndicator(true);
    if (parked) {
        t.SetPosition(hit.point);
        prop.SetActive(true);
    }
    Vec3 target = hit.point;
    if (over)
        PositionSelectedPhysicsObject(hit.point, target);
    // Placed right on the target, so the velocity computed next comes out as zero.
    if (parked)
        t.SetPosition(target);
    // The speed shrinks with the remaining distance, so the prop slows as it arrives. Off every
    // surface it is stopped, and without gravity it hovers.
    if (Rigidbody* body = held->_rb.Get())
        body->SetVelocity(over ? kFollowRate * (target - t.Position()) : Vec3(0));
    if (over)
        if (GameObject* marker = _heightIndicator.Get())
            marker->GetTransform().SetPosition(t.Position());
    Slerp90DegreesAngle();
}

// Takes x and z from the pointer's hit but the height from the surface below the prop's present
// bounds. A prop 2 units high over ground at y 3 gets a target height of 4. When the cast fails
// the target stays at the hit point.
bool MovePhysicsObjects::PositionSelectedPhysicsObject(const Vec3& h, Vec3& target) const {
    target = h;
    PhysicsObject* held = _selectedPhysicsObject.Get();
    Collider* collider = held ? held->_collider.Get() : nullptr;
    PhysicsSystem* physics = Physics();
    if (!collider || !physics)
        return false;
    Bounds b = collider->WorldBounds();
    Vec3 size = b.Size();
    RayHit ground;
    if (!physics->BoxCast(b.center + Vec3(0, kCastHeight, 0), size * 0.5f, math::Identity(),
                          Vec3(0, -1, 0), kCastLength, ground, _selectableLayer, false))
        return false;
    target = Vec3(h.x, ground.point.y + size.y * 0.5f, h.z);
    return true;
}

// Rounds each Euler angle by itself: (50, 130, 200) becomes (90, 90, 180).
Quat MovePhysicsObjects::NearestRightAngles(const Quat& rotation) {
    Vec3 e = math::ToEuler(rotation);
    for (int i = 0; i < 3; ++i)
        e[i] = std::nearbyint(e[i] / 90) * 90; // halves to the even right angle
    return math::Euler(e);
}

void MovePhysicsObjects::Slerp90DegreesAngle() {
    PhysicsObject* held = _selectedPhysicsObject.Get();
    Camera* camera = _camera.Get();
    if (!held || !camera)
        return;
    Transform& t = held->GetTransform();
    // A multiplier of 5 at 60 frames a second turns the prop by about a twelfth of the remaining
    // angle each frame. The goal is worked out afresh from the current rotation, so it settles on
    // the nearest right angles.
    float share = camera->GetTime().DeltaTime() * SlerpQuaternionMultiplierOnPhysicsObject;
    t.SetRotation(math::Slerp(t.Rotation(), NearestRightAngles(t.Rotation()), share));
}

void MovePhysicsObjects::UpdatePhysicsObjectToMousePosition() {
    PhysicsObject* held = _selectedPhysicsObject.Get();
    Camera* camera = _camera.Get();
    if (!held || !camera)
        return;
    // Follows the camera every frame while parked; being inactive is what later tells the move
    // step to place the prop afresh.
    held->GetTransform().SetPosition(camera->GetTransform().Position());
    if (held->GetGameObject().ActiveSelf())
        held->GetGameObject().SetActive(false);
    ShowIndicator(false);
}

void MovePhysicsObjects::DestroyPickedPhysicsObject() {
    if (PhysicsObject* held = _selectedPhysicsObject.Get())
        held->GetScene().Destroy(held->GetGameObject());
    // Cleared without a release, so the discarded prop gets no lift, push or restored physics.
    _selectedPhysicsObject = nullptr;
    ShowIndicator(false);
}

} // namespace sm
