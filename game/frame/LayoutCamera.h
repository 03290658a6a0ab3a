#pragma once
// Each city layout is seen from its own place: side-on layouts through the orthographic
// camera at their street's height, the grid city from above through a perspective camera.
// The camera drag is bounded by the layout's own volume, and a layout that sees far gives the
// distance over which its view fades into the haze of the horizon. Sits on a layout's ground,
// which the city controller switches on for the city it builds.

#include "engine/physics/Collider.h"

namespace sm {

class LayoutCamera : public Component {
public:
    static constexpr const char* kTypeName = "LayoutCamera";

    bool orthographic = true;
    /// Vertical field of view in degrees, for a perspective view.
    float fieldOfView = 50;
    Vec3 position{0, 18.4f, -30};
    Quat rotation = math::Identity();
    /// The frame's centre off the view axis (Camera::lensShift): an upright perspective camera
    /// with its frame shifted down sees the city below the horizon with upright towers.
    Vec2 lensShift{0};
    /// From how far from the camera the view fades into the sky's horizon colour, and where it
    /// is gone; start and end alike (the side-on default): no fog.
    Vec2 fogRange{0};
    /// The volume the camera drag keeps the camera's x and z in over this layout.
    Ref<BoxCollider> cameraBounds;
    /// The layers the camera drag grabs over this layout; none: the drag's own. A side-on view
    /// can grab whatever stands in the street, since only the grabbed point's x counts there.
    LayerMask dragLayers{};

    static void Describe(Fields<LayoutCamera>& f) {
        f.Field("orthographic", &LayoutCamera::orthographic);
        f.Field("fieldOfView", &LayoutCamera::fieldOfView);
        f.Field("position", &LayoutCamera::position);
        f.Field("rotation", &LayoutCamera::rotation);
        f.Field("lensShift", &LayoutCamera::lensShift);
        f.Field("fogRange", &LayoutCamera::fogRange);
        f.Field("cameraBounds", &LayoutCamera::cameraBounds);
        f.Field("dragLayers", &LayoutCamera::dragLayers);
    }

    void CheckLoaded(LoadContext& ctx) const;
    void OnEnable() override;

    /// The global shader value the fog range is published in: (start, end, 0, 0).
    static constexpr const char* kFogRange = "_FogRange";
};

} // namespace sm
