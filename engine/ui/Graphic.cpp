/*
 * Turns polygons into vertices, indices and batches, and tests whether a screen point hits an
 * element. AddFan asks Window which texture to bind and which part of it to use, joins the last
 * batch if texture and clip match, and remaps the uvs into that part.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Atlas.h"
#include "engine/ui/RectTransform.h"

namespace sm {

UiRect UiMesher::Window(const std::shared_ptr<const Sprite>& texture, const Sprite*& bound) {
    const Sprite* atlas = atlas_.Texture().get();
    bound = atlas;
    // Both corners are the same point, so the window has no size and every uv lands on white.
    if (!texture)
        return {atlas_.WhiteUv(), atlas_.WhiteUv()};
    if (texture.get() == atlas)
        return {{0, 0}, {1, 1}};
    // Consecutive quads mostly share their sprite (the nine parts of a sliced image).
    if (texture.get() != lastSprite_ || texture->Version() != lastVersion_) {
        lastSprite_ = texture.get();
        lastVersion_ = texture->Version();
        auto packed = atlas_.SpriteUv(texture);
        lastPacked_ = packed.has_value();
        lastWindow_ = packed.value_or(UiRect{{0, 0}, {1, 1}});
    }
    if (!lastPacked_)
        bound = texture.get();
    return lastWindow_;
}

void UiMesher::AddFan(const std::shared_ptr<const Sprite>& texture, std::span<const Vec2> positions,
                      std::span<const Vec2> uvs, const Color& color) {
    if (positions.size() < 3 || color.a <= 0)
        return;
    // Where the texture's 0..1 lies in what is bound: the atlas's white block, the sprite's
    // copy in the atlas, or all of the sprite's own texture.
    const Sprite* bound = nullptr;
    UiRect window = Window(texture, bound);
    // Only the last batch is considered, because joining an earlier one would change the painting
    // order.
    bool same = !list_.batches.empty() && list_.batches.back().texture.get() == bound &&
                list_.batches.back().clipped == clipped_ &&
                (!clipped_ || list_.batches.back().clip == clip_);
    if (!same)
        list_.batches.push_back(
            UiBatch{bound == atlas_.Texture().get() ? atlas_.Texture() : texture,
                    static_cast<uint32_t>(list_.indices.size()), 0, clipped_, clip_});
    auto first = static_cast<uint32_t>(list_.vertices.size());
    // `uvs` must be as long as `positions`, even without a texture. A uv of 0.5 in a window from
    // 0.25 to 0.5 becomes 0.375.
    for (size_t i = 0; i < positions.size(); ++i)
        list_.vertices.push_back(
            UiVertex{positions[i], window.min + uvs[i] * window.Size(), color});
    // Four positions give triangles (0, 1, 2) and (0, 2, 3), six indices.
    for (uint32_t i = 1; i + 1 < positions.size(); ++i) {
        list_.indices.push_back(first);
        list_.indices.push_back(first + i);
        list_.indices.push_back(first + i + 1);
    }
    list_.batches.back().indexCount += static_cast<uint32_t>(3 * (positions.size() - 2));
}

// The clip is compared in screen pixels, the rectangle in element space, so turned elements are
// tested by their real outline.
bool UiGraphic::HitTest(Vec2 screen, const UiNode& node) const {
    if (node.clipped && !node.clip.Contains(screen))
        return false;
    return node.rect && node.local.Contains(ScreenToElement(node.toScreen, screen));
}

} // namespace sm
