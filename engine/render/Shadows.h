#pragma once
// Fitting the directional light's shadow map to what the camera shows.

#include "engine/core/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Renderer.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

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

// The shadow map's view, before anything is drawn into it.
struct ShadowView {
    Mat4 lightMatrix{1};
    std::vector<size_t> casters; ///< items inside the light's view
};

/// The light's view over the opaque items the camera sees (`visible`) within the settings'
/// shadow distance, and every opaque caster on the camera's layers inside it. Nothing when
/// no such receiver is in view.
std::optional<ShadowView> FitShadow(const CameraView& camera, std::span<const DrawItem> items,
                                    const std::vector<size_t>& visible,
                                    const DirectionalLight& light, const RenderSettings& settings);

} // namespace sm
