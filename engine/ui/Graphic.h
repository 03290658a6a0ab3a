#pragma once
// What every drawn element shares: a tint, whether the pointer can hit it, and how it adds
// its triangles to the frame's draw list.

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"
#include "engine/ui/DrawList.h"

#include <array>
#include <cmath>
#include <memory>
#include <span>

namespace sm {

class GameObject;
class UiAtlas;
class RectTransform;
class UiFonts;

/// One element as the layout pass placed it. Valid only during the pass that made it.
struct UiNode {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr; ///< null for an object without one (nothing to draw)
    Mat4 toScreen{1};              ///< element space to screen pixels
    UiRect local;                  ///< its rectangle in element space
    bool clipped = false;
    UiRect clip;           ///< screen pixels, when clipped
    float canvasScale = 1; ///< pixels per canvas unit

    Vec2 ToScreen(Vec2 p) const { return Vec2(toScreen * Vec4(p, 0, 1)); }
    /// Screen pixels per element unit along y (what text is rasterised for).
    float PixelScale() const { return glm::length(Vec3(toScreen[1])); }
    /// No turn or shear: edges stay on the pixel grid.
    bool AxisAligned() const {
        return std::abs(toScreen[0][1]) < 1e-5f && std::abs(toScreen[1][0]) < 1e-5f;
    }
};

/// Appends screen-space triangles to a draw list, opening a new batch whenever the texture
/// or the clip rectangle changes. Sprites are drawn from their copies in the atlas when they
/// have one.
class UiMesher {
public:
    UiMesher(UiDrawList& list, UiAtlas& atlas, UiFonts& fonts)
        : list_(list), atlas_(atlas), fonts_(fonts) {}

    void SetClip(bool clipped, const UiRect& clip) {
        clipped_ = clipped;
        clip_ = clip;
    }
    /// A star-shaped polygon as a fan around its first point; positions in screen pixels,
    /// uvs in the texture's own 0..1 range. A null texture draws untextured (the uvs are then
    /// ignored).
    void AddFan(const std::shared_ptr<const Sprite>& texture, std::span<const Vec2> positions,
                std::span<const Vec2> uvs, const Color& color);
    void AddQuad(const std::shared_ptr<const Sprite>& texture, const std::array<Vec2, 4>& positions,
                 const std::array<Vec2, 4>& uvs, const Color& color) {
        AddFan(texture, positions, uvs, color);
    }

    UiAtlas& Atlas() { return atlas_; }
    UiFonts& Fonts() { return fonts_; }

private:
    /// The part of the bound texture that shows `texture`; `bound` is set to what is bound.
    UiRect Window(const std::shared_ptr<const Sprite>& texture, const Sprite*& bound);

    UiDrawList& list_;
    UiAtlas& atlas_;
    UiFonts& fonts_;
    bool clipped_ = false;
    UiRect clip_;
    const Sprite* lastSprite_ = nullptr; // within one pass only
    uint64_t lastVersion_ = 0;
    bool lastPacked_ = false;
    UiRect lastWindow_;
};

class UiGraphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";

    Color _color = Color::White();
    bool _raycastTarget = true;

    template <class T> static void DescribeGraphic(Fields<T>& f) {
        f.Field("_color", &UiGraphic::_color);
        f.Field("_raycastTarget", &UiGraphic::_raycastTarget);
    }

    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    /// A factor set by the control that owns the graphic (a button's pressed tint), kept apart
    /// from the colour that game code and animations set.
    void SetStateTint(const Color& c) { stateTint_ = c; }
    Color StateTint() const { return stateTint_; }
    Color DrawColor() const { return _color * stateTint_; }

    /// Adds its triangles for the element as laid out.
    virtual void Build(UiMesher& mesher, const UiNode& node) = 0;
    /// Whether a screen point falls on it: inside its rectangle, and inside its clip.
    bool HitTest(Vec2 screen, const UiNode& node) const;

private:
    Color stateTint_ = Color::White();
};

} // namespace sm
