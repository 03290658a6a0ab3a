#pragma once
// The piece registry: for every object on the piece layer loaded with the scene, its own rigid
// body. Filled once when the manager is created and never updated.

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

private:
    void Register(const GameObject& object);
};

} // namespace sm
