#pragma once
// The piece registry: for every object on the piece layer loaded with the scene, its own rigid
// body, filled when the manager is created; the city's pieces, made later, are entered by the
// building that makes their storey.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/frame/Layers.h"

#include <map>

namespace sm {

class DebrisManager : public Component {
public:
    static constexpr const char* kTypeName = "DebrisManager";

    static inline Ref<DebrisManager> Instance;
    /// Keyed by handle, so that a dead entry can never be taken for a newer object.
    std::map<ObjectId, Ref<Rigidbody>> _buildingPieces;

    void OnCreate() override;

    /// The registered body of `piece`; nullptr for an object the registry does not hold, one
    /// entered without a body, or one whose body is gone.
    Rigidbody* Lookup(const GameObject& piece) const;
    /// The body a weapon acting from `seeker`'s object moves when it reaches `hit`: the
    /// registry's entry when the weapon is itself on the piece layer, else the body on `hit`.
    static Rigidbody* BodyOf(const GameObject& seeker, GameObject& hit);
    /// Enters every object on the piece layer at `object` and below it, active or not.
    void Register(const GameObject& object);
};

} // namespace sm
