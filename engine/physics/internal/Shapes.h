#pragma once
// Collision shapes from collider descriptions, with what the mass properties need.

#include "engine/physics/PhysicsTypes.h"

#include <LinearMath/btTransform.h>

#include <memory>
#include <string>

class btCollisionShape;

namespace sm::physics {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    btTransform frame; // collider frame -> shape frame
    float volume = 0;
};

/// Why the description cannot make a shape, or empty when it can.
std::string CheckCollider(const ColliderDesc& desc);
/// The shape of a description that passed CheckCollider.
BuiltShape BuildShape(const ColliderDesc& desc);
/// The world box around a shape at `pose`. The library's own box is loose for hulls (it adds
/// the margin twice); this one is tight for every kind.
void ShapeBounds(const btCollisionShape& shape, const btTransform& pose, btVector3& lo,
                 btVector3& hi);
/// The collision margin for a shape whose smallest half extent is `halfExtent`: the library's
/// usual 0.04, less for small pieces so their rounded edges stay small.
float MarginFor(float halfExtent);

} // namespace sm::physics
