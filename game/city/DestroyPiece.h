#pragma once
// A kill zone for debris: a trigger volume that destroys whatever enters it, cables excepted
// (a broken cable may hang into it and must stay). A pooled object destroyed here is gone
// from its pool for good.

#include "engine/scene/Component.h"
#include "game/frame/Layers.h"

namespace sm {

class DestroyPiece : public Component {
public:
    static constexpr const char* kTypeName = "DestroyPiece";

    /// The layer spared, fixed here and not read from the level data.
    int _cableLayer = layers::kCables;

    void CheckLoaded(LoadContext& ctx) const;

    void OnTriggerEnter(Collider& other) override;
};

} // namespace sm
