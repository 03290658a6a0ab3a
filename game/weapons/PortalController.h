#pragma once
// The scene's pair of portals: each shot places the next one, portal 0, portal 1, portal 0 ...
// A portal placed again simply moves.

#include "game/weapons/Portal.h"

#include <vector>

namespace sm {

class PortalController : public Component {
public:
    static constexpr const char* kTypeName = "PortalController";

    /// The scene's controller, set when it is created.
    static inline Ref<PortalController> Controller;

    std::vector<Ref<Portal>> _portal;
    /// Which portal the next shot places.
    int _portalIndex = 0;

    static void Describe(Fields<PortalController>& f) {
        f.Field("_portal", &PortalController::_portal);
    }
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override { Controller = Ref<PortalController>(this); }
    /// Places the next portal at the world point `pos`.
    void ActivatePortal(const Vec3& pos);
};

} // namespace sm
