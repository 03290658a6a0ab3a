#pragma once
// The props the menu offers, made at load time on the city atlas: a wooden crate of boards
// with a framed edge and braces, a steel barrel with hoops and a bung, and a gas cylinder with
// a domed shoulder, a collar and a valve. Each mesh is centred on its origin, y up, so that the
// prop's box or capsule collider sits on it without an offset.
//
//   {"kind": "mesh", "generator": "crate", "size": 1.2}
//   {"kind": "mesh", "generator": "barrel", "radius": 0.45, "height": 1.2, "tint": "#3a6fb0"}
//   {"kind": "mesh", "generator": "gasTank", "radius": 0.3, "height": 1.3, "tint": "#d8342a"}

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

/// Throws std::invalid_argument for an edge outside 0.2..5.
std::shared_ptr<Mesh> MakeCrate(float size);
/// Throw std::invalid_argument for a radius outside 0.05..3, a height outside 0.2..6 or a
/// tint that is not finite.
std::shared_ptr<Mesh> MakeBarrel(float radius, float height, const Color& tint);
std::shared_ptr<Mesh> MakeGasTank(float radius, float height, const Color& tint);

} // namespace sm
