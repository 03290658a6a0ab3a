#pragma once
// Each city layout is seen from its own place: side-on layouts through the orthographic
// camera at their street's height, the grid city from above through a perspective camera.
// The camera drag is bounded by the layout's own volume. Sits on a layout's ground, which the
// city controller switches on for the city it builds.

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
        f.Field("cameraBounds", &LayoutCamera::cameraBounds);
        f.Field("dragLayers", &LayoutCamera::dragLayers);
    }

    void OnEnable() override;
};

} // namespace sm
