/*
 * Fits an orthographic light projection around the part of the scene that can show shadows, and
 * picks the items to draw into the shadow map. FitShadow intersects the bounds of the visible
 * opaque items with the camera's view up to the shadow distance, and FitDirectionalShadow turns
 * that box and the possible casters into a matrix. The matrix then culls the casters. An empty
 * result means there is nothing to shadow.
 */
#include "engine/render/Shadows.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <algorithm>

namespace sm {

namespace {

struct LightBox {
    // Starts inside out, so the first point added sets both ends.
    Vec3 lo{1e30f};
    Vec3 hi{-1e30f};
    void Add(const Vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Empty() const { return lo.x > hi.x; }
};

LightBox InLightSpace(const Mat4& lightView, const Bounds& b) {
    LightBox box;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: i = 5 gives +x, -y, +z. Eight corners are needed because
        // the box is turned in light space.
        Vec3 corner = b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        box.Add(math::TransformPoint(lightView, corner));
    }
    return box;
}

} // namespace

// Corners 0 to 3 lie on the near plane and 4 to 7 at the given distance, or at the far clip if
// that is closer.
std::array<Vec3, 8> FrustumCorners(const CameraView& camera, float distance) {
    float far = std::min(distance, camera.farClip);
    std::array<Vec3, 8> corners;
    const PixelRect& v = camera.viewport;
    const Vec2 screen[4] = {
        {v.x, v.y}, {v.x + v.width, v.y}, {v.x, v.y + v.height}, {v.x + v.width, v.y + v.height}};
    for (int i = 0; i < 4; ++i) {
        corners[size_t(i)] = camera.ScreenToWorldPoint(Vec3(screen[i], camera.nearClip));
        corners[size_t(i) + 4] = camera.ScreenToWorldPoint(Vec3(screen[i], far));
    }
    return corners;
}

std::optional<Mat4> FitDirectionalShadow(const Vec3& direction, const Bounds& receivers,
                                         std::span<const Bounds> casters) {
    Vec3 d = math::Normalized(direction);
    if (d == Vec3(0) || receivers.extents == Vec3(0))
        return std::nullopt;
    // An up vector nearly parallel to the light would leave the rotation undefined, so steep light
    // uses forward instead.
    Quat rotation = math::LookRotation(d, std::abs(d.y) < 0.99f ? math::Up() : math::Forward());
    Mat4 lightView = glm::mat4_cast(glm::conjugate(rotation));
    LightBox area = InLightSpace(lightView, receivers);
    float nearZ = area.lo.z;
    // Casters stretch the box only towards the light, never sideways, so the map's width and
    // height stay with the receivers. With receivers at z 10 to 30, an overlapping caster at 2 to
    // 5 moves nearZ to 2, and the margin makes the range 1.5 to 30.5.
    for (const Bounds& c : casters) {
        LightBox b = InLightSpace(lightView, c);
        bool overlaps = b.lo.x <= area.hi.x && b.hi.x >= area.lo.x && b.lo.y <= area.hi.y &&
                        b.hi.y >= area.lo.y && b.lo.z <= area.hi.z;
        if (overlaps)
            nearZ = std::min(nearZ, b.lo.z);
    }
    float margin = 0.5f;
    Mat4 projection = glm::orthoLH_NO(area.lo.x, area.hi.x, area.lo.y, area.hi.y, nearZ - margin,
                                      area.hi.z + margin);
    return projection * lightView;
}

std::optional<ShadowView> FitShadow(const CameraView& camera, std::span<const DrawItem> items,
                                    const std::vector<size_t>& visible,
                                    const DirectionalLight& light, const RenderSettings& settings) {
    std::optional<Bounds> receivers;
    for (size_t i : visible) {
        if (items[i].material->IsTransparent())
            continue;
        Bounds b = WorldBounds(items[i]);
        if (receivers)
            receivers->Encapsulate(b);
        else
            receivers = b;
    }
    if (!receivers)
        return std::nullopt;
    // Only what lies within the shadow distance of the camera receives shadows.
    auto corners = FrustumCorners(camera, settings.shadowDistance);
    Bounds slice = Bounds::FromMinMax(corners[0], corners[0]);
    for (const Vec3& c : corners)
        slice.Encapsulate(c);
    Vec3 lo = glm::max(receivers->Min(), slice.Min());
    Vec3 hi = glm::min(receivers->Max(), slice.Max());
    // Crossed limits on one axis are enough to show that the boxes do not meet.
    if (glm::any(glm::greaterThan(lo, hi)))
        return std::nullopt;

    std::vector<size_t> casters;
    std::vector<Bounds> casterBounds;
    // Goes through all items, not just the visible ones, since something off screen can still
    // throw its shadow into view.
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (!item.castShadows || !OnCameraLayers(item, camera.cullingMask) ||
            item.material->IsTransparent())
            continue;
        casters.push_back(i);
        casterBounds.push_back(WorldBounds(item));
    }
    std::optional<Mat4> fit =
        FitDirectionalShadow(light.direction, Bounds::FromMinMax(lo, hi), casterBounds);
    if (!fit)
        return std::nullopt;
    ShadowView view{*fit, {}};
    Frustum lightFrustum = Frustum::FromClipMatrix(*fit);
    // casters and casterBounds run in step, so k finds both; the view receives indices into items.
    for (size_t k = 0; k < casters.size(); ++k)
        if (lightFrustum.Intersects(casterBounds[k]))
            view.casters.push_back(casters[k]);
    return view;
}

} // namespace sm
