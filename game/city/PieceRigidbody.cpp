/*
 * Follows one piece from the moment its storey lets it go. Release records the rotation and the
 * time that the turn and the age are later measured from, and the resting queries ask the body
 * that OnCreate found. After RemoveFromPhysics both resting queries answer false.
 */
#include "game/city/PieceRigidbody.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace sm {

void PieceRigidbody::OnCreate() {
    _rigidbody = GetGameObject().GetComponent<Rigidbody>();
}

void PieceRigidbody::OnBecameInvisible() {
    Discard();
}

void PieceRigidbody::Discard() {
    GetScene().Destroy(GetGameObject());
}

void PieceRigidbody::Release() {
    _originalRot = GetTransform().Rotation();
    released_ = true;
    releasedAt_ = GetTime().GameTime();
}

double PieceRigidbody::Age() const {
    return GetTime().GameTime() - releasedAt_;
}

bool PieceRigidbody::Seen() const {
    const MeshRenderer* renderer = GetGameObject().GetComponent<MeshRenderer>();
    return renderer && renderer->IsVisible();
}

bool PieceRigidbody::IsResting() const {
    const Rigidbody* rb = _rigidbody.Get();
    return rb && rb->IsSleeping();
}

bool PieceRigidbody::IsRestingAfterMoved() const {
    if (!IsResting())
        return false;
    Quat now = GetTransform().Rotation();
    float dot = glm::dot(_originalRot, now);
    // A quaternion and its negation are the same rotation, hence the absolute value, and min keeps
    // rounding from taking acos out of its domain. A quarter turn gives a dot of about 0.707 and
    // so 90 degrees, above the default margin of 20.
    float angle = dot > 1 - 1e-6f ? 0 : 2 * std::acos(std::min(std::abs(dot), 1.0f)) * 57.29578f;
    return angle > _errorMarginBeforeMerge;
}

void PieceRigidbody::RemoveFromPhysics() {
    if (Rigidbody* rb = _rigidbody.Get())
        GetScene().Destroy(*rb);
    if (Collider* collider = GetGameObject().GetComponent<Collider>())
        GetScene().Destroy(*collider);
    _rigidbody = {};
}

} // namespace sm
