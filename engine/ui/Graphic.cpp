#include "engine/ui/Graphic.h"

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace sm {

void UiMesher::AddFan(const std::shared_ptr<const Sprite>& texture, std::span<const Vec2> positions,
                      std::span<const Vec2> uvs, const Color& color) {
    if (positions.size() < 3 || color.a <= 0)
        return;
    std::shared_ptr<const Sprite> tex = texture ? texture : atlas_.Texture();
    bool same = !list_.batches.empty() && list_.batches.back().texture == tex &&
                list_.batches.back().clipped == clipped_ &&
                (!clipped_ || list_.batches.back().clip == clip_);
    if (!same)
        list_.batches.push_back(
            UiBatch{tex, static_cast<uint32_t>(list_.indices.size()), 0, clipped_, clip_});
    auto first = static_cast<uint32_t>(list_.vertices.size());
    Vec2 white = atlas_.WhiteUv();
    for (size_t i = 0; i < positions.size(); ++i)
        list_.vertices.push_back(UiVertex{positions[i], texture ? uvs[i] : white, color});
    for (uint32_t i = 1; i + 1 < positions.size(); ++i) {
        list_.indices.insert(list_.indices.end(), {first, first + i, first + i + 1});
        list_.batches.back().indexCount += 3;
    }
}

bool UiGraphic::HitTest(Vec2 screen, const UiNode& node) const {
    if (node.clipped && !node.clip.Contains(screen))
        return false;
    return node.rect && node.local.Contains(ScreenToElement(node.toScreen, screen));
}

} // namespace sm
