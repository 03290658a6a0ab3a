/*
 * Builds the meshes of a billboard that flips through pictures, one mesh per frame.
 * BillboardFrames checks its arguments, shuffles the picture slots by the seed, then lays the same
 * Sign and one picture quad into a fresh MeshBuilder for each frame. Sign and the picture are both
 * placed from one post height, which keeps the picture centred in its border.
 */
#include "content/Billboards.h"

#include "content/CityAtlas.h"
#include "content/MeshBuilder.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace sm {

namespace {

/// The sign around the panel; the same for every frame.
void Sign(MeshBuilder& b, Vec2 size, float post) {
    const Color white = Color::White();
    const AtlasRegion& metal = Region(AtlasSlot::Metal);
    float spread = size.x * 0.3f;
    for (float x : {-spread, spread})
        b.Box({x, post * 0.5f, 0.12f}, {0.14f, post, 0.14f}, metal, white, kSideFaces);
    // The frame's front face lies at z = 0, the border at -0.02 and the picture at -0.04: with two
    // of them in one plane they would flicker.
    Vec3 centre(0, post + size.y * 0.5f + 0.1f, 0.08f);
    b.Box(centre, {size.x + 0.2f, size.y + 0.2f, 0.16f}, Region(AtlasSlot::Dark), white);
    // A white border in front of the dark frame, the picture in front of that.
    b.Quad({-size.x * 0.5f - 0.06f, post + 0.04f, -0.02f}, {size.x + 0.12f, 0, 0},
           {0, size.y + 0.12f, 0}, Region(AtlasSlot::TrimWhite), white);
    // Lamps on arms over the panel, brighter than white so they glow.
    float top = post + size.y + 0.2f;
    for (float x : {-spread, spread}) {
        b.Box({x, top + 0.05f, -0.15f}, {0.05f, 0.05f, 0.45f}, metal, white, kAllFaces);
        b.Box({x, top + 0.02f, -0.4f}, {0.22f, 0.08f, 0.12f}, Region(AtlasSlot::Lit),
              {1.6f, 1.45f, 1.1f}, kAllFaces);
    }
}

} // namespace

std::vector<std::shared_ptr<Mesh>> BillboardFrames(int frames, uint32_t seed, Vec2 size) {
    if (frames < kMinBillboardFrames || frames > kMaxBillboardFrames)
        throw std::invalid_argument("a billboard has " + std::to_string(kMinBillboardFrames) +
                                    " to " + std::to_string(kMaxBillboardFrames) + " frames, not " +
                                    std::to_string(frames));
    // Negated as a whole so that a NaN side is refused too.
    if (!(size.x >= 0.5f && size.y >= 0.5f && size.x <= kMaxBillboardSide &&
          size.y <= kMaxBillboardSide))
        throw std::invalid_argument("a billboard's panel sides must be from 0.5 to 20");
    int pictures[kBillboardPictureCount];
    // Counts up from the first picture, so the picture slots must follow one another in AtlasSlot.
    std::iota(std::begin(pictures), std::end(pictures), int(AtlasSlot::BillboardCola));
    Random random(seed);
    // Swapping only reorders the slots, so the entries the frames take from the front all differ.
    for (int i = kBillboardPictureCount; i > 1; --i)
        std::swap(pictures[i - 1], pictures[random.Range(0, i)]);

    // A panel 3 high stands on posts of 1.8; one 1 high would get 0.6 and is raised to 0.8.
    float post = std::max(0.8f, size.y * 0.6f);
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int f = 0; f < frames; ++f) {
        MeshBuilder b;
        Sign(b, size, post);
        b.Quad({-size.x * 0.5f, post + 0.1f, -0.04f}, {size.x, 0, 0}, {0, size.y, 0},
               Region(AtlasSlot(pictures[f])), Color::White());
        meshes.push_back(b.Build("billboard frame " + std::to_string(f)));
    }
    return meshes;
}

} // namespace sm
