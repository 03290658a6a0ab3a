/*
 * Rebuilds the registry on creation by walking the scene's roots and then its templates down
 * through their children. Later objects enter through Register, and weapons reach the result
 * through the static BodyOf, which finds no body for a seeker on the piece layer until a manager
 * exists.
 */
#include "game/city/DebrisManager.h"

namespace sm {

void DebrisManager::OnCreate() {
    Instance = this;
    _buildingPieces.clear();
    for (GameObject* root : GetScene().Roots())
        Register(*root);
    for (auto& [name, root] : GetScene().Templates())
        Register(*root);
}

// Children are visited whatever the parent's layer; entering an object again replaces its earlier
// entry.
void DebrisManager::Register(const GameObject& object) {
    if (object.Layer() == layers::kPieces)
        _buildingPieces[object.Id()] = object.GetComponent<Rigidbody>();
    for (Transform* child : object.GetTransform().Children())
        Register(child->GetGameObject());
}

Rigidbody* DebrisManager::Lookup(const GameObject& piece) const {
    auto it = _buildingPieces.find(piece.Id());
    return it == _buildingPieces.end() ? nullptr : it->second.Get();
}

Rigidbody* DebrisManager::BodyOf(const GameObject& seeker, GameObject& hit) {
    if (seeker.Layer() != layers::kPieces)
        return hit.GetComponent<Rigidbody>();
    DebrisManager* registry = Instance.Get();
    return registry ? registry->Lookup(hit) : nullptr;
}

} // namespace sm
