#include "content/Cars.h"

#include "content/CityAtlas.h"
#include "content/MeshBuilder.h"
#include "content/Paint.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace sm {

namespace {

constexpr std::array kLooks = {CarLook::Sedan, CarLook::Taxi,   CarLook::Van,
                               CarLook::Bus,   CarLook::Pickup, CarLook::Flyer};
constexpr std::array<std::string_view, kLooks.size()> kLookNames = {"sedan", "taxi",   "van",
                                                                    "bus",   "pickup", "flyer"};

/// How far trim stands off the shell: enough that depth testing never mixes the two.
constexpr float kLift = 0.012f;
constexpr int kWheelSegments = 16;

/// A side profile in the car's (z, y) plane: z forward, y up.
using Profile = std::vector<Vec2>;

Profile Rect(float z0, float z1, float y0, float y1) {
    return {{z0, y0}, {z1, y0}, {z1, y1}, {z0, y1}};
}

const Color kGlassTint{1, 1, 1, 1};
const Color kAmber{1.0f, 0.62f, 0.2f, 1};
const Color kTyre{0.55f, 0.55f, 0.58f, 1}; // on the dark swatch: near black rubber
const Color kHubLight{1, 1, 1, 1};
const Color kHubDark{0.45f, 0.46f, 0.5f, 1};

/// The body's paint and what is laid on it, with the shading every car shares: darker
/// towards the road, so a car sits on the street instead of floating over it.
class Painter {
public:
    Painter(Color paint, float bottom) : paint_(paint), bottom_(bottom) {}

    Color Paint() const { return paint_; }

    /// A convex profile pushed out to both sides, from x = -halfWidth to +halfWidth.
    void Prism(const Profile& p, float halfWidth, const Color& color,
               AtlasSlot slot = AtlasSlot::TrimWhite) {
        Extrude(p, -halfWidth, halfWidth, color, slot);
    }

    /// A box of the shell, from `lo` to `hi`.
    void Block(const Vec3& lo, const Vec3& hi, const Color& color,
               AtlasSlot slot = AtlasSlot::TrimWhite) {
        Extrude(Rect(lo.z, hi.z, lo.y, hi.y), lo.x, hi.x, color, slot);
    }

    /// A flat convex shape on both flanks, standing off x = +-halfWidth.
    void Flanks(const Profile& p, float halfWidth, AtlasSlot slot, const Color& color,
                int subMesh = kCarTrimSubMesh) {
        RequireConvex(p);
        for (float side : {-1.0f, 1.0f}) {
            std::vector<MeshVertex> decal;
            for (const Vec2& q : p)
                decal.push_back(
                    {{side * (halfWidth + kLift), q.y, q.x}, Region(slot).Center(), color});
            b_.Polygon(decal, {side, 0, 0}, subMesh);
        }
    }

    /// A rectangle on a face looking along z (`facing` +1 the front, -1 the back), x from
    /// x0 to x1 and y from y0 to y1; `mirrored` repeats it on the other side of the middle.
    void Face(float z, float facing, float x0, float x1, float y0, float y1, AtlasSlot slot,
              const Color& color, bool mirrored = false, int subMesh = kCarTrimSubMesh) {
        for (int copy = 0; copy < (mirrored ? 2 : 1); ++copy) {
            float m = copy == 0 ? 1.0f : -1.0f;
            float zz = z + facing * kLift;
            const MeshVertex quad[4] = {
                Flat({m * x0, y0, zz}, slot, color), Flat({m * x1, y0, zz}, slot, color),
                Flat({m * x1, y1, zz}, slot, color), Flat({m * x0, y1, zz}, slot, color)};
            b_.Polygon(quad, {0, 0, facing}, subMesh);
        }
    }

    /// A pane on a sloping edge of a profile, from `a` to `b` (z, y), inset from both ends
    /// by `inset` (a fraction of the edge) and `halfWidth` across.
    void Slope(Vec2 a, Vec2 b, float inset, float halfWidth, AtlasSlot slot) {
        Vec2 d = b - a;
        Vec2 outward = glm::normalize(Vec2(d.y, -d.x));
        Vec2 p0 = a + d * inset + outward * kLift, p1 = b - d * inset + outward * kLift;
        const MeshVertex quad[4] = {Flat({-halfWidth, p0.y, p0.x}, slot, kGlassTint),
                                    Flat({halfWidth, p0.y, p0.x}, slot, kGlassTint),
                                    Flat({halfWidth, p1.y, p1.x}, slot, kGlassTint),
                                    Flat({-halfWidth, p1.y, p1.x}, slot, kGlassTint)};
        b_.Polygon(quad, {0, outward.y, outward.x}, kCarTrimSubMesh);
    }

    /// The dark arch behind a wheel on both flanks.
    void Arch(float z, float radius, float halfWidth, float y) {
        Profile arch;
        for (int i = 0; i <= 8; ++i) {
            float a = float(i) * float(M_PI) / 8;
            arch.push_back({z + std::cos(a) * radius, y + std::sin(a) * radius});
        }
        Flanks(arch, halfWidth, AtlasSlot::Dark, {1, 1, 1, 1});
    }

    /// A closed round pad, axle vertical, for a flying car: a metal cap over a ring and an
    /// underside glowing in `glow`.
    void Pad(const Vec3& centre, float radius, float height, const Color& glow) {
        for (int i = 0; i < kWheelSegments; ++i) {
            float a0 = float(i) * 2 * float(M_PI) / kWheelSegments;
            float a1 = float(i + 1) * 2 * float(M_PI) / kWheelSegments;
            Vec3 p0 = centre + Vec3(std::cos(a0), 0, std::sin(a0)) * radius;
            Vec3 p1 = centre + Vec3(std::cos(a1), 0, std::sin(a1)) * radius;
            Vec3 up(0, height, 0);
            Vec3 ring(0, height * 0.55f, 0);
            const MeshVertex lower[4] = {
                Flat(p0, AtlasSlot::Lit, glow), Flat(p1, AtlasSlot::Lit, glow),
                Flat(p1 + ring, AtlasSlot::Lit, glow), Flat(p0 + ring, AtlasSlot::Lit, glow)};
            const MeshVertex upper[4] = {Flat(p0 + ring, AtlasSlot::Metal, Color::White()),
                                         Flat(p1 + ring, AtlasSlot::Metal, Color::White()),
                                         Flat(p1 + up, AtlasSlot::Metal, Color::White()),
                                         Flat(p0 + up, AtlasSlot::Metal, Color::White())};
            b_.Polygon(lower, (p0 + p1) * 0.5f - centre, kCarShellSubMesh);
            b_.Polygon(upper, (p0 + p1) * 0.5f - centre, kCarShellSubMesh);
            b_.Triangle(centre + up, p0 + up, p1 + up, {0, 1, 0}, Region(AtlasSlot::Metal),
                        Color::White(), kCarShellSubMesh);
            b_.Triangle(centre, p0, p1, {0, -1, 0}, Region(AtlasSlot::Lit), glow, kCarShellSubMesh);
        }
    }

    std::shared_ptr<Mesh> Build(const std::string& name) { return b_.Build(name); }

private:
    /// A closed prism: the profile's two caps at x0 and x1 and the faces between them.
    void Extrude(const Profile& p, float x0, float x1, const Color& color, AtlasSlot slot) {
        RequireConvex(p);
        const AtlasRegion& r = Region(slot);
        for (float x : {x0, x1}) {
            std::vector<MeshVertex> cap;
            for (const Vec2& q : p)
                cap.push_back(V({x, q.y, q.x}, r, color));
            b_.Polygon(cap, {x == x0 ? -1.0f : 1.0f, 0, 0}, kCarShellSubMesh);
        }
        Vec2 centre = Centroid(p);
        for (size_t i = 0; i < p.size(); ++i) {
            Vec2 a = p[i], c = p[(i + 1) % p.size()];
            Vec2 mid = (a + c) * 0.5f - centre;
            const MeshVertex quad[4] = {V({x0, a.y, a.x}, r, color), V({x1, a.y, a.x}, r, color),
                                        V({x1, c.y, c.x}, r, color), V({x0, c.y, c.x}, r, color)};
            b_.Polygon(quad, {0, mid.y, mid.x}, kCarShellSubMesh);
        }
    }

    static Vec2 Centroid(const Profile& p) {
        Vec2 c(0);
        for (const Vec2& q : p)
            c += q;
        return c / float(p.size());
    }

    /// The fan that draws a polygon is only right for a convex one; a profile typed wrong
    /// would quietly fold over itself.
    static void RequireConvex(const Profile& p) {
        float sign = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
            float turn = paint::Cross2(b - a, c - b);
            if (std::abs(turn) < 1e-6f)
                throw std::logic_error("a car profile with three corners on a line");
            if (sign != 0 && turn * sign < 0)
                throw std::logic_error("a car profile that is not convex");
            sign = turn;
        }
    }

    /// A shell vertex: painted, and darker the nearer it is to the road.
    MeshVertex V(const Vec3& p, const AtlasRegion& r, const Color& color) const {
        float t = math::Clamp01((p.y - bottom_) / 0.6f);
        float shade = 0.5f + 0.5f * t * t * (3 - 2 * t);
        return {p, r.Center(), Color(color.r * shade, color.g * shade, color.b * shade, color.a)};
    }

    static MeshVertex Flat(const Vec3& p, AtlasSlot slot, const Color& color) {
        return {p, Region(slot).Center(), color};
    }

    MeshBuilder b_{3};
    Color paint_;
    float bottom_;
};

/// Proportions the looks share: where the wheels are and how big the car is.
struct Chassis {
    float length, width, top;
    float wheelRadius, wheelWidth;
    float frontAxle, rearAxle; ///< z of the axles
    float bottom;              ///< the lowest y of the body's box
};

/// Wheels, their arches and the dark floor pan between them.
void Running(Painter& p, const Chassis& c) {
    float hw = c.width / 2;
    for (float z : {c.frontAxle, c.rearAxle})
        p.Arch(z, c.wheelRadius * 1.18f, hw, c.wheelRadius);
    p.Block({-hw + 0.12f, c.bottom - 0.1f, c.rearAxle - 0.2f},
            {hw - 0.12f, c.bottom + 0.02f, c.frontAxle + 0.2f}, {0.2f, 0.2f, 0.22f, 1},
            AtlasSlot::Dark);
}

/// Head and tail lights on the ends, and marker lamps on the flanks so the side view shows
/// which way a car drives.
void Lamps(Painter& p, const Chassis& c, float y0, float y1) {
    float hz = c.length / 2, hw = c.width / 2;
    const int lamp = kCarLampSubMesh;
    p.Face(hz, 1, hw - 0.4f, hw - 0.1f, y0, y1, AtlasSlot::Lit, Color::White(), true, lamp);
    p.Face(-hz, -1, hw - 0.1f, hw - 0.35f, y0, y1, AtlasSlot::SignalRed, Color::White(), true,
           lamp);
    p.Flanks({{hz - 0.2f, y0}, {hz - 0.02f, y0}, {hz - 0.02f, y1}, {hz - 0.2f, y1}}, hw,
             AtlasSlot::Lit, kAmber, lamp);
    p.Flanks({{-hz + 0.02f, y0}, {-hz + 0.2f, y0}, {-hz + 0.2f, y1}, {-hz + 0.02f, y1}}, hw,
             AtlasSlot::SignalRed, Color::White(), lamp);
}

/// A thin dark seam on the flanks: doors, panels.
void Seam(Painter& p, float z, float y0, float y1, float halfWidth) {
    p.Flanks({{z - 0.02f, y0}, {z + 0.02f, y0}, {z + 0.02f, y1}, {z - 0.02f, y1}}, halfWidth,
             AtlasSlot::Dark, Color::White());
}

/// A saloon: low bonnet and boot, a glasshouse in the middle. The taxi is the same car.
Chassis Saloon(Painter& p, bool taxi, uint32_t seed) {
    Chassis c{4.3f, 1.8f, 1.5f, 0.36f, 0.26f, 1.35f, -1.35f, 0.3f};
    float hw = c.width / 2, cw = hw - 0.1f;
    p.Prism({{-2.05f, 0.3f},
             {2.0f, 0.3f},
             {2.15f, 0.45f},
             {2.15f, 0.74f},
             {1.95f, 0.9f},
             {-1.95f, 0.93f},
             {-2.15f, 0.8f},
             {-2.15f, 0.42f}},
            hw, p.Paint());
    Vec2 cabin[4] = {{-1.5f, 0.9f}, {1.05f, 0.9f}, {0.4f, 1.5f}, {-1.2f, 1.5f}};
    p.Prism({cabin[0], cabin[1], cabin[2], cabin[3]}, cw, p.Paint());
    p.Flanks({{0.35f, 0.96f}, {0.93f, 0.96f}, {0.39f, 1.44f}, {0.35f, 1.44f}}, cw, AtlasSlot::Glass,
             kGlassTint);
    p.Flanks({{-1.36f, 0.96f}, {0.25f, 0.96f}, {0.25f, 1.44f}, {-1.16f, 1.44f}}, cw,
             AtlasSlot::Glass, kGlassTint);
    p.Slope(cabin[1], cabin[2], 0.08f, cw - 0.08f, AtlasSlot::Glass);
    p.Slope(cabin[3], cabin[0], 0.1f, cw - 0.1f, AtlasSlot::Glass);
    Seam(p, 0.3f, 0.38f, 0.9f, hw);
    Seam(p, -0.95f, 0.38f, 0.9f, hw);
    Lamps(p, c, 0.55f, 0.7f);
    if (taxi) {
        c.top = 1.72f;
        // The roof sign, lit at night, and the chequered band.
        p.Block({-0.32f, 1.5f, -0.55f}, {0.32f, 1.72f, -0.2f}, {1, 0.95f, 0.6f, 1}, AtlasSlot::Lit);
        for (int i = 0; i < 12; ++i) {
            float z = -1.9f + float(i) * 0.32f;
            for (int row = 0; row < 2; ++row) {
                bool dark = (i + row) % 2 == 0;
                float y = 0.74f + float(row) * 0.07f;
                p.Flanks(Rect(z, z + 0.32f, y, y + 0.07f), hw,
                         dark ? AtlasSlot::Dark : AtlasSlot::TrimWhite, Color::White());
            }
        }
    } else if (paint::Hash(int(seed), 1, 5) < 0.5f) {
        // A roof rack on some of them.
        for (float x : {-0.55f, 0.55f})
            p.Block({x - 0.04f, 1.5f, -1.0f}, {x + 0.04f, 1.58f, 0.25f}, Color::White(),
                    AtlasSlot::Metal);
    }
    Running(p, c);
    return c;
}

/// A delivery van: short bonnet, one tall box behind a raked windscreen.
Chassis DeliveryVan(Painter& p, uint32_t seed) {
    Chassis c{4.8f, 1.9f, 2.2f, 0.38f, 0.28f, 1.6f, -1.55f, 0.3f};
    float hw = c.width / 2;
    // The bonnet meets the windscreen in a hollow: two prisms, the upper a little narrower
    // so that their faces never lie on each other.
    Vec2 screenLo{1.65f, 1.22f}, screenHi{1.15f, 2.12f};
    float uw = hw - 0.03f;
    p.Prism({{-2.35f, 0.3f},
             {2.3f, 0.3f},
             {2.4f, 0.48f},
             {2.4f, 0.98f},
             screenLo,
             {-2.4f, 1.22f},
             {-2.4f, 0.42f}},
            hw, p.Paint());
    p.Prism({{-2.4f, 1.22f}, screenLo, screenHi, {-2.28f, 2.2f}, {-2.4f, 2.08f}}, uw, p.Paint());
    p.Flanks({{0.55f, 1.3f}, {1.55f, 1.3f}, {1.11f, 2.0f}, {0.55f, 2.0f}}, uw, AtlasSlot::Glass,
             kGlassTint);
    p.Slope(screenLo, screenHi, 0.07f, uw - 0.08f, AtlasSlot::Glass);
    p.Face(-2.4f, -1, -0.85f, -0.05f, 1.25f, 1.9f, AtlasSlot::Glass, kGlassTint, true);
    for (float z : {0.45f, -0.4f}) {
        Seam(p, z, 0.4f, 1.22f, hw);
        Seam(p, z, 1.22f, 2.05f, uw);
    }
    // A company stripe, in one of a few colours.
    const Color stripes[] = {
        {0.2f, 0.5f, 0.85f, 1}, {0.9f, 0.35f, 0.2f, 1}, {0.25f, 0.65f, 0.35f, 1}};
    Color stripe = stripes[uint32_t(paint::Hash(int(seed), 2, 9) * 3) % 3];
    p.Flanks(Rect(-2.2f, 0.35f, 0.9f, 1.16f), hw, AtlasSlot::TrimWhite, stripe);
    Lamps(p, c, 0.62f, 0.82f);
    Running(p, c);
    return c;
}

/// A city bus: long, and tall against a car but well under a shop's storey (about 3), so
/// that its roof passes below the awnings' tops; a band of windows, a lit route sign.
Chassis CityBus(Painter& p, uint32_t) {
    Chassis c{6.4f, 2.0f, 2.4f, 0.42f, 0.32f, 2.2f, -2.0f, 0.32f};
    float hw = c.width / 2;
    p.Prism({{-3.15f, 0.32f},
             {3.15f, 0.32f},
             {3.2f, 0.47f},
             {3.2f, 2.2f},
             {3.0f, 2.38f},
             {-3.0f, 2.4f},
             {-3.2f, 2.24f},
             {-3.2f, 0.47f}},
            hw, p.Paint());
    for (int i = 0; i < 5; ++i) {
        float z0 = -2.95f + float(i) * 1.1f;
        p.Flanks(Rect(z0, z0 + 0.98f, 1.2f, 2.0f), hw, AtlasSlot::Glass, kGlassTint);
    }
    p.Flanks(Rect(2.55f, 3.05f, 0.47f, 2.0f), hw, AtlasSlot::DarkGlass, Color::White()); // door
    p.Flanks(Rect(-3.1f, 3.1f, 0.58f, 0.74f), hw, AtlasSlot::TrimWhite, Color::White());
    p.Face(3.2f, 1, -0.85f, 0.85f, 1.05f, 1.95f, AtlasSlot::Glass, kGlassTint);
    p.Face(3.2f, 1, -0.7f, 0.7f, 2.03f, 2.22f, AtlasSlot::Lit, kAmber);
    p.Flanks(Rect(2.0f, 3.0f, 2.05f, 2.25f), hw, AtlasSlot::Lit, kAmber); // route number
    Lamps(p, c, 0.6f, 0.85f);
    Running(p, c);
    return c;
}

/// A pick-up: cab at the front, an open bed behind with something in it now and then.
Chassis PickUp(Painter& p, uint32_t seed) {
    Chassis c{5.0f, 1.9f, 1.8f, 0.4f, 0.3f, 1.65f, -1.6f, 0.35f};
    float hw = c.width / 2;
    p.Prism({{-2.45f, 0.35f},
             {2.4f, 0.35f},
             {2.5f, 0.5f},
             {2.5f, 0.92f},
             {2.3f, 1.05f},
             {-2.5f, 1.05f},
             {-2.5f, 0.45f}},
            hw, p.Paint());
    Vec2 screenLo{0.85f, 1.05f}, screenHi{0.35f, 1.78f};
    p.Prism({{-0.55f, 1.05f}, screenLo, screenHi, {-0.55f, 1.8f}}, hw - 0.04f, p.Paint());
    p.Flanks({{-0.42f, 1.12f}, {0.74f, 1.12f}, {0.34f, 1.7f}, {-0.42f, 1.7f}}, hw - 0.04f,
             AtlasSlot::Glass, kGlassTint);
    p.Slope(screenLo, screenHi, 0.08f, hw - 0.12f, AtlasSlot::Glass);
    // The bed's walls and tailgate.
    for (float side : {-1.0f, 1.0f})
        p.Block({side > 0 ? hw - 0.08f : -hw, 1.05f, -2.5f},
                {side > 0 ? hw : -hw + 0.08f, 1.4f, -0.65f}, p.Paint());
    p.Block({-hw + 0.09f, 1.05f, -2.49f}, {hw - 0.09f, 1.4f, -2.41f}, p.Paint());
    if (paint::Hash(int(seed), 3, 7) < 0.6f)
        p.Block({-0.5f, 1.05f, -1.9f}, {0.45f, 1.6f, -1.05f}, Color::White(), AtlasSlot::Wood);
    Seam(p, -0.6f, 0.42f, 1.05f, hw);
    Lamps(p, c, 0.6f, 0.8f);
    Running(p, c);
    return c;
}

/// A flying car: a car's body, cabin, glass and lamps, with four hover pads in place of its
/// wheels, their rings glowing, and a glowing strip along its sills; it keeps a car's height,
/// so that side-on it reads as a car in the air and not as a board.
Chassis FlyingCar(Painter& p, uint32_t seed) {
    constexpr float kHover = 1.3f; ///< the body's underside over the road
    constexpr float kPadDrop = 0.26f;
    const float h = kHover;
    Chassis c{4.2f, 1.8f, h + 1.3f, 0, 0, 1.3f, -1.3f, h - kPadDrop};
    float hw = c.width / 2, cw = hw - 0.1f;
    p.Prism({{-1.95f, h},
             {1.8f, h},
             {2.1f, h + 0.22f},
             {2.1f, h + 0.5f},
             {1.85f, h + 0.7f},
             {-1.9f, h + 0.76f},
             {-2.1f, h + 0.6f},
             {-2.1f, h + 0.18f}},
            hw, p.Paint());
    Vec2 cabin[4] = {{-1.45f, h + 0.74f}, {0.95f, h + 0.72f}, {0.3f, h + 1.3f}, {-1.1f, h + 1.3f}};
    p.Prism({cabin[0], cabin[1], cabin[2], cabin[3]}, cw, p.Paint());
    p.Flanks({{0.2f, h + 0.8f}, {0.84f, h + 0.8f}, {0.3f, h + 1.24f}, {0.2f, h + 1.24f}}, cw,
             AtlasSlot::Glass, kGlassTint);
    p.Flanks({{-1.32f, h + 0.8f}, {0.1f, h + 0.8f}, {0.1f, h + 1.24f}, {-1.05f, h + 1.24f}}, cw,
             AtlasSlot::Glass, kGlassTint);
    p.Slope(cabin[1], cabin[2], 0.08f, cw - 0.08f, AtlasSlot::Glass);
    p.Slope(cabin[3], cabin[0], 0.1f, cw - 0.1f, AtlasSlot::Glass);
    Seam(p, 0.15f, h + 0.08f, h + 0.72f, hw);
    // A small fin, and the glow's colour chosen by the seed.
    p.Block({-0.04f, h + 0.74f, -2.0f}, {0.04f, h + 1.05f, -1.6f}, p.Paint());
    Color glow =
        paint::Hash(int(seed), 4, 3) < 0.5f ? Color(0.55f, 0.95f, 1, 1) : Color(1, 0.55f, 0.95f, 1);
    p.Flanks(Rect(-1.8f, 1.75f, h + 0.05f, h + 0.13f), hw, AtlasSlot::Lit, glow);
    for (float z : {c.frontAxle, c.rearAxle})
        for (float x : {-hw + 0.4f, hw - 0.4f})
            p.Pad({x, h - kPadDrop, z}, 0.34f, kPadDrop, glow);
    Lamps(p, c, h + 0.34f, h + 0.5f);
    return c;
}

Color LookPaint(CarLook look) {
    switch (look) {
    case CarLook::Taxi:
        return {1.0f, 0.8f, 0.15f, 1};
    case CarLook::Bus:
        return {0.85f, 0.22f, 0.18f, 1};
    case CarLook::Flyer:
        return {0.88f, 0.9f, 0.95f, 1};
    default:
        return {0.96f, 0.96f, 0.94f, 1};
    }
}

Chassis Draw(Painter& p, const CarSpec& s) {
    switch (s.look) {
    case CarLook::Sedan:
        return Saloon(p, false, s.seed);
    case CarLook::Taxi:
        return Saloon(p, true, s.seed);
    case CarLook::Van:
        return DeliveryVan(p, s.seed);
    case CarLook::Bus:
        return CityBus(p, s.seed);
    case CarLook::Pickup:
        return PickUp(p, s.seed);
    case CarLook::Flyer:
        break;
    }
    return FlyingCar(p, s.seed);
}

void Require(bool ok, const char* what) {
    if (!ok)
        throw std::invalid_argument(what);
}

} // namespace

std::span<const CarLook> AllCarLooks() {
    return kLooks;
}

std::string_view CarLookName(CarLook look) {
    return kLookNames[size_t(look)];
}

std::optional<CarLook> ParseCarLook(std::string_view name) {
    for (size_t i = 0; i < kLooks.size(); ++i)
        if (kLookNames[i] == name)
            return kLooks[i];
    return std::nullopt;
}

std::string CarLookList() {
    std::string list;
    for (std::string_view n : kLookNames)
        list += (list.empty() ? "" : ", ") + std::string(n);
    return list;
}

/// The model grown or shrunk about its origin, which stays on the road between the wheels.
void Scale(CarModel& m, float k) {
    for (const std::shared_ptr<Mesh>& mesh : {m.body, m.wheel}) {
        if (!mesh)
            continue;
        std::vector<Vec3> positions = mesh->Positions();
        for (Vec3& p : positions)
            p *= k;
        mesh->SetPositions(std::move(positions));
    }
    m.wheelRadius *= k;
    m.wheelWidth *= k;
    for (Vec3& c : m.wheelCentres)
        c *= k;
    m.colliderCenter *= k;
    m.colliderSize *= k;
}

CarModel MakeCar(const CarSpec& spec) {
    Require(math::IsFinite(Vec4(spec.tint.r, spec.tint.g, spec.tint.b, spec.tint.a)),
            "a car's tint must be finite");
    Require(spec.scale >= 0.1f && spec.scale <= 2, "a car's scale must be from 0.1 to 2");
    Color paint = LookPaint(spec.look);
    paint = Color(paint.r * spec.tint.r, paint.g * spec.tint.g, paint.b * spec.tint.b, 1);
    bool flying = spec.look == CarLook::Flyer;
    Painter painter(paint, flying ? 1.2f : 0.3f);
    Chassis c = Draw(painter, spec);

    CarModel m;
    m.body = painter.Build(std::string(CarLookName(spec.look)));
    m.flying = flying;
    // The box the street's rays and the explosions see: the body, not the wheels under it.
    m.colliderCenter = {0, (c.bottom + c.top) / 2, 0};
    m.colliderSize = {c.width, c.top - c.bottom, c.length};
    if (!flying) {
        m.wheel = MakeWheel(c.wheelRadius, c.wheelWidth);
        m.wheelRadius = c.wheelRadius;
        m.wheelWidth = c.wheelWidth;
        // The tyres stand a little proud of the flanks, as toy wheels do.
        float x = c.width / 2 - c.wheelWidth / 2 + 0.06f;
        for (float z : {c.frontAxle, c.rearAxle})
            for (float side : {-1.0f, 1.0f})
                m.wheelCentres.push_back({side * x, c.wheelRadius, z});
    }
    if (spec.scale != 1)
        Scale(m, spec.scale);
    return m;
}

std::shared_ptr<Mesh> MakeWheel(float radius, float width) {
    Require(radius > 0 && radius <= 2, "a wheel's radius must be above 0 and at most 2");
    Require(width > 0 && width <= 2, "a wheel's width must be above 0 and at most 2");
    MeshBuilder b;
    const AtlasRegion& tyre = Region(AtlasSlot::Dark);
    float hub = radius * 0.58f, hw = width / 2;
    auto at = [](float r, float a, float x) { return Vec3(x, std::cos(a) * r, std::sin(a) * r); };
    for (int i = 0; i < kWheelSegments; ++i) {
        float a0 = float(i) * 2 * float(M_PI) / kWheelSegments;
        float a1 = float(i + 1) * 2 * float(M_PI) / kWheelSegments;
        Vec3 out0 = at(radius, a0, 0), out1 = at(radius, a1, 0);
        const MeshVertex tread[4] = {{out0 - Vec3(hw, 0, 0), tyre.Center(), kTyre},
                                     {out0 + Vec3(hw, 0, 0), tyre.Center(), kTyre},
                                     {out1 + Vec3(hw, 0, 0), tyre.Center(), kTyre},
                                     {out1 - Vec3(hw, 0, 0), tyre.Center(), kTyre}};
        b.Polygon(tread, (out0 + out1) * 0.5f);
        for (float side : {-1.0f, 1.0f}) {
            float x = side * hw;
            const MeshVertex ring[4] = {{at(radius, a0, x), tyre.Center(), kTyre},
                                        {at(radius, a1, x), tyre.Center(), kTyre},
                                        {at(hub, a1, x), tyre.Center(), kTyre},
                                        {at(hub, a0, x), tyre.Center(), kTyre}};
            b.Polygon(ring, {side, 0, 0});
            // Spokes of two shades: a plain disc would hide that the wheel turns.
            b.Triangle(Vec3(x, 0, 0), at(hub, a0, x), at(hub, a1, x), {side, 0, 0},
                       Region(AtlasSlot::TrimWhite), i % 2 ? kHubDark : kHubLight);
        }
    }
    return b.Build("wheel");
}

} // namespace sm
