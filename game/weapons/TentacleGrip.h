#pragma once
// A tentacle's grip: the storey its trigger collider enters breaks. The tentacles' bodies are
// kinematic, moved by their animation, and the standing storeys are static colliders: the
// physics reports no contact between the two (there is no impulse to give), only the overlap
// of a trigger. Loose pieces and cars are pushed by the segments' solid colliders instead.

#include "engine/scene/Component.h"

namespace sm {

class Collider;

class TentacleGrip : public Component {
public:
    static constexpr const char* kTypeName = "TentacleGrip";

    static void Describe(Fields<TentacleGrip>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnTriggerEnter(Collider& other) override;
};

} // namespace sm
