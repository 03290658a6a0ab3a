/*
 * Clones at most one randomly picked billboard template at the spawner's own pose and reports it
 * to the building above, if there is one.
 */
#include "game/city/BillboardSpawner.h"

#include "engine/scene/Engine.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"

namespace sm {

void BillboardSpawner::Describe(Fields<BillboardSpawner>& f) {
    f.Field("_billboards", &BillboardSpawner::_billboards);
}

void BillboardSpawner::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_billboards", _billboards, "billboard template");
}

void BillboardSpawner::OnStart() {
    // Range leaves out its upper bound, so the draw is 1 to 9, and 5 to 9 go on.
    Random& random = GetRandom();
    // Five chances in nine.
    if (random.Range(1, 10) < 5 || _billboards.empty())
        return;
    GameObject* sign = _billboards[random.Range(0, static_cast<int>(_billboards.size()))].Get();
    if (!sign)
        return;
    const Transform& t = GetTransform();
    // Must be in place before Carry, which reads the sign's height to pick the part it stands on.
    GameObject& placed = GetScene().Instantiate(*sign, t.Position(), t.Rotation(), &GetTransform());
    // A sign under a building stands on it, and comes down with it.
    if (BuildingSpawner* building = GetGameObject().GetComponentInParent<BuildingSpawner>())
        building->Carry(placed);
}

} // namespace sm
