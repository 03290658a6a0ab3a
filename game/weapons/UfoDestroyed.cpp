#include "game/weapons/UfoDestroyed.h"

#include "engine/scene/GameObject.h"

namespace sm {

void UfoDestroyed::OnCreate() {
    GfxEffect::OnCreate();
    _ufoOriginalTransform.clear();
    for (const Transform* part : GetTransform().Children())
        _ufoOriginalTransform.push_back(
            {part->Position(), part->LocalPosition(), part->Rotation(), part->LocalRotation()});
}

// The local values are set last and prevail: the parts take their places inside the effect
// wherever it was put.
void UfoDestroyed::Initialise() {
    GfxEffect::Initialise();
    const std::vector<Transform*>& parts = GetTransform().Children();
    for (size_t i = 0; i < parts.size() && i < _ufoOriginalTransform.size(); ++i) {
        const OriginalTransform& was = _ufoOriginalTransform[i];
        Transform& part = *parts[i];
        part.SetPosition(was.Position);
        part.SetLocalPosition(was.LocalPosition);
        part.SetRotation(was.Rotation);
        part.SetLocalRotation(was.LocalRotation);
    }
}

} // namespace sm
