#pragma once
// The gravity beam: held on the side-on city, it pulls the loose bodies in a short tube along
// the depth axis around it towards itself at a fixed speed, so that rubble and cars gather
// where the beam is. It breaks nothing.
//
// Level data (one object in the scene; the look below it):
//   {"type": "GravityBeam", "_gravityBeam": "Core", "_audio": "GravityBeamHum",
//    "_selectableLayers": ["Default", "Pieces", "Cars"]}

#include "game/weapons/HeldBeam.h"

namespace sm {

class GravityBeam : public HeldBeam {
public:
    static constexpr const char* kTypeName = "GravityBeam";
    /// The tube: a sphere of this radius swept along +z from kTubeStart behind the beam.
    static constexpr float kTubeRadius = 2;
    static constexpr float kTubeStart = -6;
    static constexpr float kTubeLength = 10;
    /// Hits one pull examines at most.
    static constexpr size_t kMaxHits = 200;
    /// Speed of every pulled body, straight towards the beam.
    static constexpr float kPullSpeed = 5;
    static constexpr Traits kTraits{5, true, 0.005f, Color(0.2f, 0, 0.2f, 1), 0.1f};

    /// The scene's gravity beam.
    static inline Ref<GravityBeam> Instance;

    LayerMask _selectableLayers{0};

    GravityBeam() : HeldBeam(kTraits) {}

    static void Describe(Fields<GravityBeam>& f) {
        DescribeBeam(f, "_gravityBeam");
        f.Field("_selectableLayers", &GravityBeam::_selectableLayers);
    }
    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;

    /// Switches the beam on at exactly `pos`.
    void Activate(const Vec3& pos) { HeldBeam::Activate(pos); }
    void ActivateAt(const Vec3& at) override { Activate(at); }
    void FireBeam() override;
};

} // namespace sm
