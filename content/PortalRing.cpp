#include "content/PortalRing.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace sm {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
/// How far the soft edges reach past the rim, in rim widths.
constexpr float kHalo = 0.8f;
/// Points along each arm of the swirl.
constexpr int kArmSteps = 24;

class RingMesh {
public:
    uint32_t Add(Vec2 p, const Color& c) {
        positions_.emplace_back(p.x, p.y, 0);
        colors_.push_back(c);
        return uint32_t(positions_.size() - 1);
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        indices_.insert(indices_.end(), {a, b, c, a, c, d});
    }
    /// A band between two circles, each with its own colour, in `segments` steps.
    void Band(float r0, const Color& c0, float r1, const Color& c1, int segments) {
        uint32_t first = 0;
        for (int i = 0; i <= segments; ++i) {
            float a = kTau * float(i) / float(segments);
            Vec2 dir(std::cos(a), std::sin(a));
            uint32_t inner = Add(dir * r0, c0);
            Add(dir * r1, c1);
            if (i > 0)
                Quad(first, first + 1, inner + 1, inner);
            first = inner;
        }
    }
    /// One arm: a strip curling in from radius `r` at angle `start`, thinning to the centre.
    void Arm(float r, float start, float twist, float width, const Color& color) {
        uint32_t previous = 0;
        for (int i = 0; i <= kArmSteps; ++i) {
            float t = float(i) / kArmSteps; // 0 at the rim, 1 at the centre
            float radius = r * (1 - t);
            float a = start + kTau * twist * t;
            Vec2 dir(std::cos(a), std::sin(a));
            Vec2 side(-dir.y, dir.x);
            float half = width * (1 - t) * 0.5f;
            Color c = color;
            c.a *= 1 - t * t;
            uint32_t left = Add(dir * radius - side * half, c);
            Add(dir * radius + side * half, c);
            if (i > 0)
                Quad(previous, previous + 1, left + 1, left);
            previous = left;
        }
    }
    std::shared_ptr<Mesh> Build() {
        auto mesh = std::make_shared<Mesh>();
        std::vector<Vec3> normals(positions_.size(), Vec3(0, 0, -1));
        std::vector<Vec2> uvs(positions_.size(), Vec2(0.5f));
        mesh->SetPositions(std::move(positions_));
        mesh->SetNormals(std::move(normals));
        mesh->SetUvs(std::move(uvs));
        mesh->SetColors(std::move(colors_));
        mesh->SetIndices(std::move(indices_));
        return mesh;
    }

private:
    std::vector<Vec3> positions_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
};

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

} // namespace

std::shared_ptr<Mesh> MakePortalRing(const PortalRingSpec& s) {
    if (!(s.radius > 0 && s.width > 0 && s.width < s.radius))
        throw std::invalid_argument("a rim width above 0 and below the radius");
    if (s.arms < 1 || s.arms > 16 || s.segments < 8 || s.segments > 256)
        throw std::invalid_argument("1 to 16 arms and 8 to 256 segments");
    RingMesh m;
    const float inner = s.radius - s.width;
    const float middle = s.radius - s.width * 0.45f;
    // A faint veil inside the ring, so the swirl reads as a surface, not loose strokes.
    m.Band(0, Faded(s.glow, 0.1f), inner * 0.85f, Faded(s.glow, 0.3f), s.segments);
    m.Band(inner * 0.85f, Faded(s.glow, 0.3f), inner, s.glow, s.segments);
    m.Band(inner, s.glow, middle, s.rim, s.segments);
    m.Band(middle, s.rim, s.radius, Faded(s.rim, 0.85f), s.segments);
    m.Band(s.radius, Faded(s.rim, 0.85f), s.radius + s.width * kHalo, Faded(s.rim, 0), s.segments);
    for (int i = 0; i < s.arms; ++i)
        m.Arm(inner, kTau * float(i) / float(s.arms), s.twist, s.width * 1.3f, Faded(s.glow, 0.8f));
    return m.Build();
}

} // namespace sm
