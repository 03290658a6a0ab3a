#include "game/city/BuildingToSpawn.h"

namespace sm {

void BuildingToSpawn::Describe(Fields<BuildingToSpawn>& f) {
    f.Field("_dimensions", &BuildingToSpawn::_dimensions);
}

void BuildingToSpawn::CheckLoaded(LoadContext& ctx) const {
    // The strip's overlap test finds nothing with a box of no size (nor with one too large
    // for the physics to measure), and would take spot after spot for ever.
    auto within = [](float v) { return v >= 0.1f && v <= 25; };
    if (!within(_dimensions.x) || !within(_dimensions.y)) {
        LoadContext::Scope s(ctx, "_dimensions");
        ctx.Fail("half-sizes from 0.1 to 25 units");
    }
}

} // namespace sm
