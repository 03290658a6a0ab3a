#pragma once
// Fitting the directional light's shadow map to what the camera shows.

#include "engine/core/Math.h"
#include "engine/render/CameraView.h"

#include <array>
#include <optional>
#include <span>

namespace sm {

/// The eight corners of the camera's view volume cut at `distance` (or the far plane if
/// nearer), in world space.
std::array<Vec3, 8> FrustumCorners(const CameraView& camera, float distance);

/// World -> GL clip matrix of an orthographic light looking along `direction` (where the
/// light travels) that covers the `receivers` box and reaches back towards the light far
/// enough to hold every caster box whose shadow could fall on them. Nothing when there is
/// nothing to cover or the direction is zero.
std::optional<Mat4> FitDirectionalShadow(const Vec3& direction, const Bounds& receivers,
                                         std::span<const Bounds> casters);

} // namespace sm
