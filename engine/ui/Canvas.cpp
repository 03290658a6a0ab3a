/*
 * Fits a canvas to the screen by deriving a scale, a centred rectangle and the object's transform
 * from the screen size, and registers the canvas with the UiSystem while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace sm {

void Canvas::Describe(Fields<Canvas>& f) {
    f.Field("_referenceResolution", &Canvas::_referenceResolution);
    f.Field("_matchWidthOrHeight", &Canvas::_matchWidthOrHeight);
    f.Field("_sortOrder", &Canvas::_sortOrder);
}

// With a 1920x1080 reference, a 3840x1080 screen and match 0.5, the logs are 1 and 0, so the scale
// is 2^0.5, about 1.41. Sizes below 1 are raised to 1 to keep the division and logarithm finite.
float Canvas::ScaleFor(IVec2 screen, Vec2 reference, float match) {
    Vec2 s = glm::max(Vec2(screen), Vec2(1));
    Vec2 r = glm::max(reference, Vec2(1));
    float logWidth = std::log2(s.x / r.x);
    float logHeight = std::log2(s.y / r.y);
    return std::exp2(math::Lerp(logWidth, logHeight, math::Clamp01(match)));
}

void Canvas::Place(IVec2 screen) {
    scale_ = ScaleFor(screen, _referenceResolution, _matchWidthOrHeight);
    Vec2 half = Vec2(glm::max(screen, IVec2(1))) / scale_ * 0.5f;
    rect_ = {-half, half};
    Transform& t = GetTransform();
    Vec3 position(Vec2(screen) * 0.5f, 0);
    // Each part is written only when it differs, so an unchanged screen leaves the transform
    // alone.
    if (t.Position() != position)
        t.SetPosition(position);
    if (t.LocalScale() != Vec3(scale_))
        t.SetLocalScale(Vec3(scale_));
    if (t.LocalRotation() != math::Identity())
        t.SetLocalRotation(math::Identity());
}

void Canvas::OnEnable() {
    if (auto* ui = GetScene().System<UiSystem>())
        ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = GetScene().System<UiSystem>())
        ui->RemoveCanvas(*this);
}

} // namespace sm
