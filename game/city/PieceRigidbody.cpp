#include "game/city/PieceRigidbody.h"

#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace sm {

void PieceRigidbody::OnCreate() {
    _rigidbody = GetGameObject().GetComponent<Rigidbody>();
}

void PieceRigidbody::OnBecameInvisible() {
    GetScene().Destroy(GetGameObject());
}

void PieceRigidbody::Release() {
    _originalRot = GetTransform().Rotation();
    released_ = true;
}

bool PieceRigidbody::IsRestingAfterMoved() const {
    const Rigidbody* rb = _rigidbody.Get();
    if (!rb || !rb->IsSleeping())
        return false;
    Quat now = GetTransform().Rotation();
    float dot = glm::dot(_originalRot, now);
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
