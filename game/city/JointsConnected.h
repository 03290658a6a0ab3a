#pragma once
// The joints that tie an object to others, freed before a portal moves the object (a joint
// would drag it back, or drag its partners across the scene). The first joint stays: it is the
// one that holds the object itself.

#include "engine/physics/PhysicsJoint.h"

#include <vector>

namespace sm {

class JointsConnected : public Component {
public:
    static constexpr const char* kTypeName = "JointsConnected";

    std::vector<Ref<PhysicsJoint>> _joints;

    static void Describe(Fields<JointsConnected>& f) {
        f.Field("_joints", &JointsConnected::_joints);
        f.Method("ClearConnections", &JointsConnected::ClearConnections);
    }

    /// Destroys every joint but the first, last first.
    void ClearConnections();
};

} // namespace sm
