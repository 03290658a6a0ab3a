#pragma once
// Billboards that flip through pictures: every frame is the same sign (two posts, a framed
// panel, two lamps) whose panel shows another of the atlas's pictures.

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sm {

constexpr int kMinBillboardFrames = 3;
constexpr int kMaxBillboardFrames = 6;
constexpr float kMaxBillboardSide = 20.0f;

/// `frames` meshes of one sign whose panel is `size` (width, height), facing -z, origin at
/// the foot of its posts. The seed picks which pictures show and in which order; no picture
/// shows twice. Throws std::invalid_argument for a frame count outside 3..6 or a panel side
/// outside 0.5..20.
std::vector<std::shared_ptr<Mesh>> BillboardFrames(int frames, uint32_t seed, Vec2 size);

} // namespace sm
