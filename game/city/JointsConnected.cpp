/*
 * Walks down to index 1, skipping joints already gone; empty and one-joint lists are left
 * untouched.
 */
#include "game/city/JointsConnected.h"

#include "engine/scene/Scene.h"

namespace sm {

void JointsConnected::ClearConnections() {
    for (size_t i = _joints.size(); i-- > 1;)
        if (PhysicsJoint* joint = _joints[i].Get())
            GetScene().Destroy(*joint);
}

} // namespace sm
