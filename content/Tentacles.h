#pragma once
// A bundle of giant tentacles made by code from a level-data call:
//
//   "TentacleBundle": {"generator": "tentacles", "material": "TentacleSkin",
//                      "arms": 6, "segments": 8, "length": 24, "radius": 1.1, "taper": 0.25,
//                      "spread": 1.8, "tint": "#3f8a4c", "underside": "#e3b7a0",
//                      "splay": 22, "curl": 16, "sway": 12, "period": 3.4, "grip": 0.35}
//
// becomes
//
//   TentacleBundle  an Animator whose one looping clip writhes every segment
//     Hub           the knot the arms grow from, a squat dark dome
//     Arm0..        one per arm, round the hub, turned so that its +x looks outwards
//       S0          the first segment hanging down from the arm: a tapered, round-ended
//                   tube with suckers on its inner side, a solid capsule round it, and a
//                   kinematic Rigidbody of its own, which the animation moves
//         Grip      a slightly fatter trigger capsule and a TentacleGrip, which breaks
//                   the storeys it enters
//         S1 ...    the next segment, hanging from the end of this one
//
// Each segment is bent outwards near the root ("splay" degrees at the first) and inwards
// towards the tip ("curl" degrees at the last, growing as the square of the way along), and
// swings by up to "sway" degrees, more towards the tip, one full swing in "period" seconds;
// every arm and every segment swings a little later than the one before, so that waves run
// down the arms. "material" is required.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <optional>

namespace sm {

class LevelData;

struct TentacleSpec {
    int arms = 6;
    int segments = 8;
    float length = 24;
    float radius = 1.1f;
    /// The tip's radius as a share of the root's.
    float taper = 0.25f;
    /// How far from the hub's centre the arms start.
    float spread = 1.8f;
    Color tint{0.25f, 0.54f, 0.3f, 1};
    Color underside{0.89f, 0.72f, 0.63f, 1};
    float splay = 22;
    float curl = 16;
    float sway = 12;
    float period = 3.4f;
    /// How much fatter a grip is than its segment's solid capsule.
    float grip = 0.35f;

    float SegmentLength() const { return length / float(segments); }
    /// The radius at a share `u` of the way from root (0) to tip (1).
    float RadiusAt(float u) const { return radius * (1 + (taper - 1) * u); }
};

/// What is wrong with a spec: the argument at fault and what it should be.
struct TentacleFault {
    const char* key;
    const char* expected;
};
std::optional<TentacleFault> FindTentacleFault(const TentacleSpec& spec);

/// Segment `index`'s mesh (std::invalid_argument for a spec with a fault): hanging down from its
/// origin by one segment length, round at both ends, skin on the outer side (+x) and suckers on the
/// inner side.
std::shared_ptr<Mesh> MakeTentacleSegment(const TentacleSpec& spec, int index);

/// The local Euler angles (degrees) of segment `segment` of arm `arm`, `time` seconds into the
/// writhing (which repeats every period).
Vec3 TentaclePose(const TentacleSpec& spec, int arm, int segment, float time);

void RegisterTentacleTemplates(LevelData& data);

} // namespace sm
