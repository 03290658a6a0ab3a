#pragma once
// An image: a sprite (or a plain colour) over its element's rectangle, tinted.
//
// "Simple" stretches the sprite over the rectangle; "Sliced" keeps the sprite's border
// unstretched (rounded buttons of any size); "Filled" shows only a part of it: a share
// `_fillAmount` (0..1) of the rectangle from one side (horizontal, vertical) or swept around
// its centre (radial, a full turn for 1). The radial sweep starts at the origin's side
// (0 bottom, 1 right, 2 top, 3 left) and turns clockwise unless told otherwise; horizontal
// fills grow from the left (origin 0) or the right (1), vertical ones from the bottom (0) or
// the top (1). Angles are measured on the rectangle squashed to a square, so a quarter of
// the turn always covers a quarter of the rectangle.

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace sm {

class UiImage final : public UiGraphic {
public:
    static constexpr const char* kTypeName = "Image";

    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial };

    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1;

    static void Describe(Fields<UiImage>& f);

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Type GetType() const { return _type; }
    void SetType(Type t) { _type = t; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    /// Always within 0..1, whatever level data or code gave it.
    float FillAmount() const { return math::Clamp01(_fillAmount); }
    /// Clamped into 0..1 (a NaN counts as 0).
    void SetFillAmount(float amount);

    void Build(UiMesher& mesher, const UiNode& node) override;

private:
    void BuildSliced(UiMesher& mesher, const UiNode& node, const std::shared_ptr<const Sprite>& s);
    void BuildLinearFill(UiMesher& mesher, const UiNode& node,
                         const std::shared_ptr<const Sprite>& s, float amount);
    void BuildRadialFill(UiMesher& mesher, const UiNode& node,
                         const std::shared_ptr<const Sprite>& s, float amount);
};

} // namespace sm
