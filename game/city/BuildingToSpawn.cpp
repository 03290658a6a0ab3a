#include "game/city/BuildingToSpawn.h"

namespace sm {

void BuildingToSpawn::Describe(Fields<BuildingToSpawn>& f) {
    f.Field("_dimensions", &BuildingToSpawn::_dimensions);
}

void BuildingToSpawn::CheckLoaded(LoadContext& ctx) const {
    if (_dimensions.x < 0 || _dimensions.y < 0) {
        LoadContext::Scope s(ctx, "_dimensions");
        ctx.Fail("half-sizes of 0 or more");
    }
}

} // namespace sm
