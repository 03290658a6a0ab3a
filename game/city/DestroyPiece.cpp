/*
 * Demands a trigger collider when the level loads, then destroys and counts what enters it. The
 * spared layer is compared with that of the object carrying the collider, so a cable segment must
 * itself be on that layer.
 */
#include "game/city/DestroyPiece.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/frame/Tally.h"

namespace sm {

void DestroyPiece::CheckLoaded(LoadContext& ctx) const {
    const Collider* volume = GetGameObject().GetComponent<Collider>();
    if (!volume || !volume->isTrigger)
        ctx.Fail("a trigger volume on \"" + GetGameObject().Name() +
                 "\", the zone that destroys what enters it");
}

void DestroyPiece::OnTriggerEnter(Collider& other) {
    GameObject& object = other.GetGameObject();
    if (object.Layer() == _cableLayer)
        return;
    GetScene().Destroy(object);
    Tally::Count(GetScene(), "killZoneDestroyed");
}

} // namespace sm
