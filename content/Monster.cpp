/*
 * Sculpts the monster's parts as faceted meshes from two shapes, ellipsoids and cones, with all
 * colour held in the vertices. A request goes through the kParts table to a part function, which
 * adds shapes to a fresh Sculpt; that turns the facets outward and passes them to a MeshBuilder,
 * whose Build yields the mesh. Shapes overlap and are never welded or cut, so faces buried inside
 * a neighbour stay in the mesh. Coordinates are relative to the part's own joint, so moving a
 * joint means shifting every position in its function.
 */
#include "content/Monster.h"

#include "content/MeshBuilder.h"
#include "content/Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sm {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using paint::Rgb;

const Color kHide = Rgb(0x2f6d3b);
const Color kBelly = Rgb(0xb9d07c);
const Color kBone = Rgb(0xe9e0c0);
const Color kMouth = Rgb(0x7c2632);
const Color kEyes = Rgb(0xffd84a);

/// The dark hide covers what looks this way; the belly colour what looks the other way.
struct Paint {
    Color back = kHide;
    Color belly = kBelly;
    // In the part's frame, not the shape's: up and to the rear, as the monster faces +z. Tilting a
    // shape does not turn the pattern with it.
    Vec3 dorsal = Vec3(0, 1, -0.6f);
};

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1);
}

// A little change of shade from facet to facet reads as scales.
Color Speckle(const Color& c, int i, int j) {
    // The products are signed, so i may go up to 29 and j to 110 before they overflow; the shapes
    // here stay well below. The factor runs from 0.93 to 1.074 and depends on the indices alone,
    // so a rebuilt part looks the same.
    const uint32_t h = uint32_t(i * 73856093) ^ uint32_t(j * 19349663);
    const float k = 0.93f + float(h % 13) * 0.012f;
    return Color(c.r * k, c.g * k, c.b * k, 1);
}

class Sculpt {
public:
    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside,
                  const Color& colour, int subMesh = kMonsterHideSubMesh) {
        const MeshVertex v[3] = {{a, Vec2(0), colour}, {b, Vec2(0), colour}, {c, Vec2(0), colour}};
        // The corners may come in either order, since Polygon winds them to face away from
        // `inside`. That point must lie behind the facet's plane, or the facet is turned inward.
        builder_.Polygon(v, (a + b + c) / 3.0f - inside, subMesh);
    }

    /// A faceted ellipsoid turned by `turn` about its centre.
    void Blob(const Vec3& centre, const Vec3& radii, const Paint& paint, const Quat& turn,
              int segments = 10, int rings = 7, int subMesh = kMonsterHideSubMesh) {
        auto unit = [&](int ring, int seg) {
            const float theta = kPi * float(ring) / float(rings);
            const float phi = 2 * kPi * float(seg) / float(segments);
            return Vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
        };
        // Scaled before it is turned, so the radii run along the ellipsoid's own axes.
        auto at = [&](const Vec3& u) { return centre + turn * (u * radii); };
        const Vec3 dorsal = math::Normalized(paint.dorsal);
        for (int ring = 0; ring < rings; ++ring)
            for (int seg = 0; seg < segments; ++seg) {
                const Vec3 u00 = unit(ring, seg), u01 = unit(ring, seg + 1);
                const Vec3 u10 = unit(ring + 1, seg), u11 = unit(ring + 1, seg + 1);
                const Vec3 mid = turn * math::Normalized(u00 + u01 + u10 + u11);
                // An even mix where the facet looks square to the dorsal direction; pure back
                // colour from a dot product of 0.625 up, pure belly from -0.625 down.
                const float t = std::clamp(glm::dot(mid, dorsal) * 0.8f + 0.5f, 0.0f, 1.0f);
                const Color c = Speckle(Mix(paint.belly, paint.back, t), ring, seg);
                // At the poles a ring shrinks to a point, so one triangle of the pair would have
                // no area: this one in the first ring, the other in the last. That leaves 2 *
                // segments * (rings - 1) triangles, 120 for 10 by 7.
                if (ring > 0)
                    Triangle(at(u00), at(u01), at(u11), centre, c, subMesh);
                if (ring + 1 < rings)
                    Triangle(at(u00), at(u11), at(u10), centre, c, subMesh);
            }
    }

    /// A cone from a round base at `base` to `tip`: spikes, horns, claws and teeth.
    void Spike(const Vec3& base, const Vec3& tip, float radius, const Color& colour,
               int segments = 5) {
        const Vec3 axis = math::Normalized(tip - base);
        // A near-vertical axis is crossed with x instead of y, since the cross product of almost
        // parallel vectors has no dependable direction. `base` and `tip` must differ for there to
        // be an axis.
        const Vec3 side = math::Normalized(
            glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
        const Vec3 other = glm::cross(axis, side);
        auto rim = [&](int i) {
            const float a = 2 * kPi * float(i) / float(segments);
            return base + (side * std::cos(a) + other * std::sin(a)) * radius;
        };
        const Vec3 inside = base + (tip - base) * 0.25f;
        for (int i = 0; i < segments; ++i) {
            Triangle(rim(i), rim(i + 1), tip, inside, Speckle(colour, i, 7));
            // The base disc takes the tip as its inside, so it faces away from the point.
            Triangle(rim(i), rim(i + 1), base, tip, Speckle(colour, i, 3));
        }
    }

    std::shared_ptr<Mesh> Build(std::string name) { return builder_.Build(std::move(name)); }

private:
    // Two sub-meshes even where no eyes are added, so the indices mean the same on all parts.
    MeshBuilder builder_{2};
};

Quat Tilt(float degreesAboutX) {
    return math::AngleAxis(degreesAboutX, Vec3(1, 0, 0));
}

/// A row of spikes along a line on the back, tallest in the middle.
void Ridge(Sculpt& s, const Vec3& from, const Vec3& to, const Vec3& lean, int count, float height,
           float radius) {
    for (int i = 0; i < count; ++i) {
        // Spikes stand at the middles of equal steps: four sit at t = 0.125, 0.375, 0.625 and
        // 0.875, sized about 0.72, 0.97, 0.97 and 0.72. `lean` should have length 1, as it scales
        // the height.
        const float t = (float(i) + 0.5f) / float(count);
        const float size = 0.55f + 0.45f * std::sin(kPi * t);
        const Vec3 base = from + (to - from) * t;
        s.Spike(base, base + lean * (height * size), radius * size, kBone);
    }
}

void Torso(Sculpt& s) {
    const Paint hide;
    s.Blob(Vec3(0, 2.8f, 0), Vec3(2.7f, 4.0f, 2.5f), hide, Tilt(14), 12, 8);
    // Narrower than the hide but further forward, reaching about z 2.8 against 2.5 before the
    // tilt, so it shows as a pale patch in front.
    s.Blob(Vec3(0, 2.4f, 1.1f), Vec3(2.1f, 3.2f, 1.7f), Paint{kBelly, kBelly, Vec3(0, 1, 0)},
           Tilt(14), 10, 7);
    // Hips and a thick neck into the head.
    s.Blob(Vec3(0, 0.2f, -0.3f), Vec3(2.9f, 1.8f, 2.4f), hide, Tilt(0), 12, 6);
    s.Blob(Vec3(0, 6.2f, 1.3f), Vec3(1.7f, 1.6f, 1.7f), hide, Tilt(30), 10, 6);
    Ridge(s, Vec3(0, 0.6f, -2.3f), Vec3(0, 7.2f, 0.3f), math::Normalized(Vec3(0, 0.45f, -1)), 7,
          1.8f, 0.55f);
}

void Head(Sculpt& s) {
    const Paint hide;
    s.Blob(Vec3(0, 1.4f, 0.9f), Vec3(2.2f, 1.9f, 2.3f), hide, Tilt(0), 12, 8);
    s.Blob(Vec3(0, 0.9f, 3.0f), Vec3(1.6f, 1.0f, 1.9f), hide, Tilt(-6), 10, 6);
    // Brows over the eyes, and the eyes, which shine.
    for (float side : {-1.0f, 1.0f}) {
        s.Blob(Vec3(side * 1.15f, 2.35f, 2.2f), Vec3(0.75f, 0.35f, 0.6f), hide, Tilt(-10), 8, 4);
        s.Blob(Vec3(side * 1.3f, 1.95f, 2.45f), Vec3(0.38f, 0.3f, 0.3f), Paint{kEyes, kEyes},
               Tilt(0), 8, 5, kMonsterEyesSubMesh);
        s.Spike(Vec3(side * 1.2f, 2.7f, 0.3f), Vec3(side * 1.9f, 4.3f, -1.3f), 0.45f, kBone);
    }
    Ridge(s, Vec3(0, 3.1f, 1.4f), Vec3(0, 1.6f, -1.5f), math::Normalized(Vec3(0, 1, -0.7f)), 4,
          1.2f, 0.35f);
    // The upper teeth along the snout's lower edge.
    for (int i = 0; i < 5; ++i) {
        const float z = 1.9f + float(i) * 0.55f;
        // The rows close in with the snout, from x 1.15 at z 1.9 to x 0.67 at z 4.1.
        const float x = 1.15f - float(i) * 0.12f;
        for (float side : {-1.0f, 1.0f})
            s.Spike(Vec3(side * x, 0.15f, z), Vec3(side * x, -0.45f, z + 0.1f), 0.16f, kBone, 4);
    }
}

void Jaw(Sculpt& s) {
    // Dorsal points down here, so the hide colour covers the underside.
    s.Blob(Vec3(0, -0.4f, 1.7f), Vec3(1.35f, 0.55f, 1.9f), Paint{kHide, kBelly, Vec3(0, -1, 0)},
           Tilt(4), 10, 6);
    s.Blob(Vec3(0, 0.02f, 1.9f), Vec3(1.0f, 0.12f, 1.5f), Paint{kMouth, kMouth}, Tilt(4), 8, 3);
    for (int i = 0; i < 4; ++i) {
        const float z = 1.0f + float(i) * 0.6f;
        const float x = 1.05f - float(i) * 0.13f;
        for (float side : {-1.0f, 1.0f})
            s.Spike(Vec3(side * x, 0.0f, z), Vec3(side * x, 0.5f, z + 0.1f), 0.15f, kBone, 4);
    }
}

void Arm(Sculpt& s) {
    const Paint hide;
    s.Blob(Vec3(0, -0.8f, 0.4f), Vec3(0.55f, 1.1f, 0.55f), hide, Tilt(25), 8, 5);
    s.Blob(Vec3(0, -1.7f, 1.3f), Vec3(0.45f, 0.45f, 0.95f), hide, Tilt(-10), 8, 5);
    for (float x : {-0.25f, 0.0f, 0.25f})
        s.Spike(Vec3(x, -1.8f, 2.1f), Vec3(x * 1.4f, -2.3f, 2.7f), 0.13f, kBone, 4);
}

void Thigh(Sculpt& s) {
    // The top reaches about 0.7 above the joint, which keeps the hip covered as the leg swings.
    s.Blob(Vec3(0, -1.4f, 0.3f), Vec3(1.35f, 2.1f, 1.6f), Paint{}, Tilt(-12), 10, 7);
}

void Shin(Sculpt& s) {
    s.Blob(Vec3(0, -1.25f, -0.25f), Vec3(0.85f, 1.7f, 0.85f), Paint{}, Tilt(10), 8, 6);
}

void Foot(Sculpt& s) {
    s.Blob(Vec3(0, -0.4f, 0.5f), Vec3(1.0f, 0.45f, 1.5f), Paint{kHide, kBelly, Vec3(0, 1, 0)},
           Tilt(0), 10, 5);
    for (float x : {-0.6f, 0.0f, 0.6f})
        s.Spike(Vec3(x, -0.45f, 1.7f), Vec3(x * 1.2f, -0.75f, 2.5f), 0.22f, kBone, 4);
}

// Tapering down and back from its joint, with spikes along its top.
void Tail(Sculpt& s) {
    constexpr int kLinks = 4;
    for (int i = 0; i < kLinks; ++i) {
        // Needs at least two links, or this divides by zero. Centres are 1.3 apart and
        // half-lengths 1.2, so neighbours overlap while the radius falls from 1.5 to 0.9.
        const float t = float(i) / float(kLinks - 1);
        const float r = 1.5f - 0.6f * t;
        s.Blob(Vec3(0, -0.6f * t, -1.3f * float(i) - 0.6f), Vec3(r, r * 0.9f, 1.2f), Paint{},
               Tilt(-8), 10, 6);
    }
    Ridge(s, Vec3(0, 1.2f, -0.4f), Vec3(0, 0.3f, -4.6f), math::Normalized(Vec3(0, 1, -0.5f)), 4,
          1.0f, 0.35f);
}

struct PartMaker {
    MonsterPart part;
    std::string_view name;
    void (*make)(Sculpt&);
};

// Parsing, listing and making all read this table, so a new part needs its row here.
constexpr PartMaker kParts[] = {
    {MonsterPart::Torso, "torso", Torso}, {MonsterPart::Head, "head", Head},
    {MonsterPart::Jaw, "jaw", Jaw},       {MonsterPart::Arm, "arm", Arm},
    {MonsterPart::Thigh, "thigh", Thigh}, {MonsterPart::Shin, "shin", Shin},
    {MonsterPart::Foot, "foot", Foot},    {MonsterPart::Tail, "tail", Tail},
};

} // namespace

std::optional<MonsterPart> ParseMonsterPart(std::string_view name) {
    // The match is exact, case included: "Head" gives nullopt.
    for (const PartMaker& p : kParts)
        if (p.name == name)
            return p.part;
    return std::nullopt;
}

std::string MonsterPartList() {
    std::string list;
    for (const PartMaker& p : kParts)
        list += (list.empty() ? "" : ", ") + std::string(p.name);
    return list;
}

std::shared_ptr<Mesh> MakeMonsterPart(MonsterPart part) {
    Sculpt s;
    // A part without a row comes out as an empty mesh, not an error.
    for (const PartMaker& p : kParts)
        if (p.part == part)
            p.make(s);
    return s.Build("");
}

} // namespace sm
