/*
 * Turns an image element into textured, tinted geometry for the mesher. Build refits the sprite to
 * the canvas scale, then emits one quad, a grid of up to nine, a cut quad or a fan, depending on
 * the type and the sprite's border. Shapes are worked out in the element's own units with y
 * pointing up, and node.ToScreen converts each corner last. A null sprite is passed along as a
 * null texture.
 */
#include "engine/ui/UiImage.h"

#include "engine/ui/VectorIcon.h"

#include <cmath>
#include <vector>

namespace sm {

namespace {

/// A rectangle of the element with its own part of the texture.
void AddRect(UiMesher& mesher, const UiNode& node, const std::shared_ptr<const Sprite>& texture,
             const UiRect& r, const UiRect& uv, const Color& color) {
    mesher.AddQuad(texture,
                   {node.ToScreen(r.min), node.ToScreen({r.min.x, r.max.y}), node.ToScreen(r.max),
                    node.ToScreen({r.max.x, r.min.y})},
                   {uv.min, Vec2(uv.min.x, uv.max.y), uv.max, Vec2(uv.max.x, uv.min.y)}, color);
}

constexpr UiRect kFullUv{{0, 0}, {1, 1}};

/// Where a ray from the centre of the square [-1, 1]² at `degrees` leaves it.
Vec2 SquareEdge(float degrees) {
    // Dividing by the larger component pushes the direction out to the edge: 45 degrees gives the
    // corner (1, 1), 30 degrees about (1, 0.58). Sine and cosine are never both zero, so neither
    // is the divisor.
    Vec2 d(std::cos(degrees * math::kDeg2Rad), std::sin(degrees * math::kDeg2Rad));
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

} // namespace

void UiImage::Describe(Fields<UiImage>& f) {
    DescribeGraphic(f);
    f.Field("_sprite", &UiImage::_sprite);
    f.Enum("_type", &UiImage::_type,
           {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}});
    f.Enum("_fillMethod", &UiImage::_fillMethod,
           {{"Horizontal", FillMethod::Horizontal},
            {"Vertical", FillMethod::Vertical},
            {"Radial", FillMethod::Radial}});
    f.Field("_fillOrigin", &UiImage::_fillOrigin);
    f.Field("_fillClockwise", &UiImage::_fillClockwise);
    f.Field("_fillAmount", &UiImage::_fillAmount);
}

void UiImage::SetFillAmount(float amount) {
    _fillAmount = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

void UiImage::Build(UiMesher& mesher, const UiNode& node) {
    // An icon follows the canvas scale (not the element's own, which animations change).
    if (_sprite)
        FitSpriteToScale(*_sprite, node.canvasScale);
    std::shared_ptr<const Sprite> sprite = _sprite;
    if (_type == Type::Filled) {
        float amount = FillAmount();
        // An empty fill adds no geometry at all.
        if (amount <= 0)
            return;
        if (_fillMethod == FillMethod::Radial)
            BuildRadialFill(mesher, node, sprite, amount);
        else
            BuildLinearFill(mesher, node, sprite, amount);
    } else if (_type == Type::Sliced && sprite && sprite->Border() != Vec4(0)) {
        BuildSliced(mesher, node, sprite);
    } else {
        AddRect(mesher, node, sprite, node.local, kFullUv, DrawColor());
    }
}

void UiImage::BuildSliced(UiMesher& mesher, const UiNode& node,
                          const std::shared_ptr<const Sprite>& s) {
    const UiRect& r = node.local;
    Vec4 b = s->Border();
    // The border (left, bottom, right, top) is in element units, so it becomes pixels and then a
    // share of the texture: 10 units at 2 pixels per unit on an 80 pixel wide sprite is 0.25.
    Vec4 uvb = b * s->PixelsPerUnit() / Vec4(s->Width(), s->Height(), s->Width(), s->Height());
    // A rectangle smaller than its borders shrinks them in proportion.
    Vec2 size = r.Size();
    // Borders of 20 and 20 in a width of 30 give 0.75: 15 each and an empty middle column, which
    // the loop below skips.
    float kx = b.x + b.z > size.x ? size.x / (b.x + b.z) : 1.0f;
    float ky = b.y + b.w > size.y ? size.y / (b.y + b.w) : 1.0f;
    float xs[4] = {r.min.x, r.min.x + b.x * kx, r.max.x - b.z * kx, r.max.x};
    float ys[4] = {r.min.y, r.min.y + b.y * ky, r.max.y - b.w * ky, r.max.y};
    float us[4] = {0, uvb.x, 1 - uvb.z, 1};
    float vs[4] = {0, uvb.y, 1 - uvb.w, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                AddRect(mesher, node, s, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}},
                        {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}, DrawColor());
}

void UiImage::BuildLinearFill(UiMesher& mesher, const UiNode& node,
                              const std::shared_ptr<const Sprite>& s, float amount) {
    int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
    UiRect r = node.local, uv = kFullUv;
    float extent = r.Size()[axis] * amount;
    // With a width of 200, an amount of 0.25 and origin 1, the last 50 units stay and the uv
    // starts at 0.75, so the picture is uncovered, not squeezed. Any origin but 1 acts as 0.
    if (_fillOrigin == 1) {
        r.min[axis] = r.max[axis] - extent;
        uv.min[axis] = 1 - amount;
    } else {
        r.max[axis] = r.min[axis] + extent;
        uv.max[axis] = amount;
    }
    AddRect(mesher, node, s, r, uv, DrawColor());
}

void UiImage::BuildRadialFill(UiMesher& mesher, const UiNode& node,
                              const std::shared_ptr<const Sprite>& s, float amount) {
    static constexpr float kOriginDegrees[4] = {-90, 0, 90, 180}; // bottom, right, top, left
    // The double remainder brings negative origins into range: -1 becomes 3.
    float start = kOriginDegrees[((_fillOrigin % 4) + 4) % 4];
    float turn = _fillClockwise ? -1.0f : 1.0f;
    float sweep = amount * 360.0f;
    std::vector<float> angles{start};
    // Corners of the square lie at 45 + 90k degrees; take those the sweep passes.
    float k = (start - 45.0f) / 90.0f;
    // The first corner strictly past the start. Clockwise from the bottom, k is -1.5 and the
    // corner -135; an amount of 0.25 ends at -180, so the rim is -90, -135, -180.
    float corner = 45.0f + 90.0f * (turn > 0 ? std::floor(k + 1) : std::ceil(k - 1));
    for (; (corner - start) * turn < sweep; corner += 90.0f * turn)
        angles.push_back(corner);
    angles.push_back(start + turn * sweep);

    Vec2 center = node.local.Center(), half = node.local.Size() * 0.5f;
    std::vector<Vec2> positions{node.ToScreen(center)}, uvs{Vec2(0.5f)};
    for (float a : angles) {
        Vec2 p = SquareEdge(a);
        positions.push_back(node.ToScreen(center + p * half));
        uvs.push_back((p + 1.0f) * 0.5f);
    }
    mesher.AddFan(s, positions, uvs, DrawColor());
}

} // namespace sm
