#pragma once
// The monster's jointed model, made at load time: one mesh per part, each built about the
// joint it turns on, so that level data hangs them on child objects and the monster's
// animation poses them. Chunky and faceted like the toy city, painted by vertex colour:
// a dark green hide over a pale belly, bone-coloured spikes, claws and teeth.
//
// Frame: the monster faces +z, y up. The torso's joint is the hips, 6 units over the ground
// between the feet; the head's is the neck, the jaw's its hinge, a leg's the hip, knee and
// ankle in turn; a tail segment's is where it meets the body or the segment before.
//
//   "MonsterHead": {"kind": "mesh", "generator": "monsterPart", "part": "head"}

#include "engine/render/Mesh.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sm {

enum class MonsterPart { Torso, Head, Jaw, Arm, Thigh, Shin, Foot, Tail };

/// Sub-meshes of the head: the hide, and the eyes that shine in a material of their own.
constexpr int kMonsterHideSubMesh = 0;
constexpr int kMonsterEyesSubMesh = 1;

/// The level-data names: "torso", "head", "jaw", "arm", "thigh", "shin", "foot", "tail".
std::optional<MonsterPart> ParseMonsterPart(std::string_view name);
std::string MonsterPartList();

/// Every part has two sub-meshes (the second is empty but on the head).
std::shared_ptr<Mesh> MakeMonsterPart(MonsterPart part);

} // namespace sm
