/*
 * Builds one mesh holding a grid of street lamps, centred on the origin in x and z.
 * MakeStreetLamps checks the row's settings, works out the count and positions, and calls Lamp for
 * each place, which adds a post, an arm towards -z, a head and its halos to the shared
 * MeshBuilder. The metal, the glowing glass and the halos go to separate sub-meshes, so that each
 * can be drawn in its own way.
 */
#include "content/StreetLamps.h"

#include "content/MeshBuilder.h"

#include <cmath>
#include <stdexcept>

namespace sm {

namespace {

constexpr float kPost = 0.12f;
constexpr Vec3 kHead{0.5f, 0.14f, 0.34f};

/// A sprite around the head, upright, facing along `normal` (its uv spans it 0..1, which the
/// sprite shader rounds into a soft disc).
void Halo(MeshBuilder& b, const Vec3& centre, const Vec3& across, const Vec3& normal, float size,
          const Color& color) {
    Vec3 r = across * (size * 0.5f), u(0, size * 0.5f, 0);
    const MeshVertex quad[4] = {{centre - r - u, {0, 0}, color},
                                {centre + r - u, {1, 0}, color},
                                {centre + r + u, {1, 1}, color},
                                {centre - r + u, {0, 1}, color}};
    b.Polygon(quad, normal, kLampHaloSubMesh);
}

void Lamp(MeshBuilder& b, float x, float z, const StreetLampRow& row) {
    const Color white = Color::White();
    const AtlasRegion& metal = Region(AtlasSlot::Metal);
    b.Box({x, row.height * 0.5f, z}, {kPost, row.height, kPost}, metal, white,
          kSideFaces | kFaceTop);
    b.Box({x, 0.2f, z}, {kPost * 2, 0.4f, kPost * 2}, metal, white, kSideFaces | kFaceTop);
    b.Box({x, row.height - 0.04f, z - row.reach * 0.5f}, {0.08f, 0.08f, row.reach}, metal, white,
          kAllFaces);
    // The head hangs from the arm: its top lies at height - 0.08, which is the arm's underside.
    Vec3 head{x, row.height - 0.08f - kHead.y * 0.5f, z - row.reach};
    b.Box(head + Vec3(0, kHead.y * 0.25f, 0), {kHead.x, kHead.y * 0.5f, kHead.z}, metal, white,
          kAllFaces);
    // The glowing glass: the lower half of the head.
    b.Box(head - Vec3(0, kHead.y * 0.25f, 0), {kHead.x * 0.9f, kHead.y * 0.5f, kHead.z * 0.9f},
          Region(AtlasSlot::Lit), white, kSideFaces | kFaceBottom, Quat(1, 0, 0, 0),
          kLampHeadSubMesh);
    Vec3 glow = head - Vec3(0, 0.1f, 0);
    // Two upright sprites cross at right angles, so the glow shows from the front as well as from
    // the side.
    Halo(b, glow, {1, 0, 0}, {0, 0, -1}, row.halo, row.haloColor);
    Halo(b, glow, {0, 0, 1}, {1, 0, 0}, row.halo, row.haloColor);
}

} // namespace

int StreetLampCount(const StreetLampRow& row) {
    // The 1e-4 keeps the last lamp when the division lands just below a whole number. Length 30 at
    // spacing 10 gives 4 lamps, length 25 gives 3. The spacing must be above zero.
    return int(std::floor(row.length / row.spacing + 1e-4f)) + 1;
}

std::shared_ptr<Mesh> MakeStreetLamps(const StreetLampRow& row) {
    auto within = [](const char* what, float v, float lo, float hi) {
        if (!(v >= lo && v <= hi))
            throw std::invalid_argument(std::string("a lamp row's ") + what + " must be from " +
                                        std::to_string(lo) + " to " + std::to_string(hi));
    };
    within("length", row.length, 1, 1000);
    within("spacing", row.spacing, 1, row.length);
    within("height", row.height, 1, 20);
    within("rows", float(row.rows), 1, 20);
    MeshBuilder b(3);
    int n = StreetLampCount(row);
    // With length 25 and spacing 10, `used` is 20 and the lamps stand at -10, 0 and 10, leaving
    // 2.5 free at each end.
    float used = float(n - 1) * row.spacing;
    for (int r = 0; r < row.rows; ++r)
        for (int i = 0; i < n; ++i)
            Lamp(b, -used * 0.5f + float(i) * row.spacing,
                 (float(r) - float(row.rows - 1) * 0.5f) * row.rowSpacing, row);
    return b.Build("street lamps");
}

} // namespace sm
