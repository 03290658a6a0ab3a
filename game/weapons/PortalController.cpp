/*
 * Places the scene's two portals in turn, one for each call.
 */
#include "game/weapons/PortalController.h"

namespace sm {

void PortalController::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(_portal.size() == 2 && _portal[0] && _portal[1] && _portal[0] != _portal[1],
                "_portal", "the scene's two portals (two different Portals)");
}

void PortalController::ActivatePortal(const Vec3& pos) {
    if (_portalIndex >= 0 && _portalIndex < int(_portal.size()))
        if (Portal* portal = _portal[size_t(_portalIndex)].Get())
            portal->EnablePortal(pos);
    // Moves on even if no portal was placed: 0 becomes 1, and 1 + 1 exceeds 1, so 1 becomes 0.
    _portalIndex = _portalIndex + 1 > 1 ? 0 : _portalIndex + 1;
}

} // namespace sm
