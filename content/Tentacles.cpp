/*
 * Turns a "tentacles" generator call into one template: nested, jointed arms round a hub, the
 * meshes they wear and the clip that moves them. Arguments become a TentacleSpec, which is checked
 * before anything is built from it; the meshes are then handed over by name and the object tree is
 * written as JSON that refers to those names. TentaclePose is the single source of motion, giving
 * both the rotations the segments are placed with and the keys of the clip. The clip finds its
 * segments by path, so the object names and SegmentPath have to agree.
 */
#include "content/Tentacles.h"

#include "content/Paint.h"
#include "content/TemplateJson.h"
#include "engine/data/LevelData.h"
#include "engine/render/Primitives.h"
#include "engine/render/ResourceArgs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace sm {

namespace {

// With these counts a segment has 11 rings of 15 vertices and two suckers of 19, which makes 203
// vertices and 300 triangles.
constexpr int kSides = 14;
constexpr int kDomeRows = 3;
constexpr int kTubeRows = 4;
constexpr int kSuckersPerSegment = 2;
constexpr int kSuckerSides = 8;
/// Keys of the writhing clip per period; the swing between them is a straight line.
constexpr int kPoseKeys = 16;
/// The share of a swing by which each arm, and each segment down an arm, lags the one before.
constexpr float kArmLag = 0.37f;
constexpr float kSegmentLag = 0.09f;
/// The sideways swing (about the arm's own x) against the outward one.
constexpr float kSideSwing = 0.7f;
constexpr float kTwoPi = 2 * math::kPi;

using Generated = LevelData::GeneratedTemplate;

// Positions, normals and colours run in parallel, one entry each per vertex. Add keeps them in
// step and returns the index that Triangle takes, so a triangle can be added only after its
// corners.
struct Vertices {
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;

    uint32_t Add(const Vec3& p, const Vec3& n, const Color& c) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
        return uint32_t(positions.size() - 1);
    }
    /// A triangle wound to face `outward` (the engine's clockwise front faces).
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
        // Only the sign of the dot product counts, so `outward` may be rough and of any length,
        // and callers may give the corners in either order.
        const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (glm::dot(n, outward) < 0)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
};

/// The skin's colour where its normal looks along `n`: pale towards the inner side (-x),
/// darker in bands towards the segment's ends so the joints read, mottled.
Color Skin(const TentacleSpec& spec, const Vec3& n, float along, float y) {
    // The pale side fades in from n.x = -0.15 and is full at -0.75; a normal with n.x = -0.45
    // gives 0.5.
    const float inner = std::clamp((-n.x - 0.15f) / 0.6f, 0.0f, 1.0f);
    // The factor is 1 halfway down the segment and 0.82 at its ends. The round ends lie outside
    // 0..1 and are clamped, so they keep 0.82 and two segments match in this band where they meet.
    const float band = 0.82f + 0.18f * std::sin(math::kPi * std::clamp(along, 0.0f, 1.0f));
    const float mottle = 0.9f + 0.2f * paint::Noise(Vec2(n.z * 3 + 7, y * 1.3f), 11);
    const Color skin = spec.tint * (band * mottle);
    Color c = paint::Mix(skin, spec.underside, inner * 0.85f);
    c.a = 1;
    return c;
}

/// One ring of the lathed profile: height, radius and the profile's normal (radial, up).
struct Row {
    float y, r;
    Vec2 normal;
};

// Lists the rings from the upper pole down: a half sphere of radius r0 centred on the origin, the
// tube, then a half sphere of radius r1 centred on -length. The tube loop leaves out both its
// ends, since the half spheres' widest rings already stand there.
std::vector<Row> Profile(float length, float r0, float r1) {
    std::vector<Row> rows;
    for (int i = 0; i <= kDomeRows; ++i) {
        const float phi = math::kPi / 2 * (1 - float(i) / kDomeRows);
        rows.push_back({r0 * std::sin(phi), r0 * std::cos(phi), {std::cos(phi), std::sin(phi)}});
    }
    const Vec2 side = glm::normalize(Vec2(length, r0 - r1));
    for (int i = 1; i < kTubeRows; ++i) {
        const float t = float(i) / kTubeRows;
        rows.push_back({-length * t, r0 + (r1 - r0) * t, side});
    }
    for (int i = 0; i <= kDomeRows; ++i) {
        const float phi = -math::kPi / 2 * float(i) / kDomeRows;
        rows.push_back(
            {-length + r1 * std::sin(phi), r1 * std::cos(phi), {std::cos(phi), std::sin(phi)}});
    }
    return rows;
}

// Sweeps the profile round the y axis and appends the result to `v`. The last vertex of each ring
// repeats the first, so the triangles can use s + 1 without wrapping round.
void Lathe(Vertices& v, const TentacleSpec& spec, float length, float r0, float r1) {
    const std::vector<Row> rows = Profile(length, r0, r1);
    const auto first = uint32_t(v.positions.size());
    for (const Row& row : rows)
        for (int s = 0; s <= kSides; ++s) {
            const float a = kTwoPi * float(s) / kSides;
            const Vec3 radial(std::cos(a), 0, std::sin(a));
            const Vec3 n = glm::normalize(radial * row.normal.x + Vec3(0, row.normal.y, 0));
            v.Add(radial * row.r + Vec3(0, row.y, 0), n, Skin(spec, n, -row.y / length, row.y));
        }
    // Counting from `first` keeps the indices right when `v` already holds other vertices.
    auto at = [&](size_t row, int s) { return first + uint32_t(row * (kSides + 1) + size_t(s)); };
    for (size_t row = 0; row + 1 < rows.size(); ++row)
        for (int s = 0; s < kSides; ++s) {
            const Vec3 out = v.normals[at(row, s)] + v.normals[at(row + 1, s + 1)];
            // At the poles a quad folds into one triangle: the other one has no area.
            if (row > 0)
                v.Triangle(at(row, s), at(row, s + 1), at(row + 1, s + 1), out);
            if (row + 2 < rows.size())
                v.Triangle(at(row, s), at(row + 1, s + 1), at(row + 1, s), out);
        }
}

/// A raised ring with a hollow in the middle, on the inner side at height `y`.
void Sucker(Vertices& v, const TentacleSpec& spec, float y, float surface) {
    const Vec3 n(-1, 0, 0);
    const float size = surface * 0.38f;
    const Vec3 centre(-surface * 0.96f, y, 0);
    const Color rim = spec.underside * 1.12f, hollow = spec.underside * 0.55f;
    const uint32_t middle = v.Add(centre + n * (size * 0.05f), n, hollow);
    std::vector<uint32_t> ring, skirt;
    for (int s = 0; s <= kSuckerSides; ++s) {
        const float a = kTwoPi * float(s) / kSuckerSides;
        const Vec3 d(0, std::cos(a), std::sin(a));
        ring.push_back(v.Add(centre + n * (size * 0.3f) + d * size, glm::normalize(n + d * 0.5f),
                             Color(rim.r, rim.g, rim.b, 1)));
        skirt.push_back(v.Add(centre - n * (size * 0.2f) + d * (size * 1.35f),
                              glm::normalize(n + d), Color(rim.r, rim.g, rim.b, 1) * 0.9f));
    }
    // Each step adds one triangle of the hollow's fan and two of the slope from rim to skirt. Both
    // circles hold a ninth, repeated vertex, which closes them at s + 1.
    for (int s = 0; s < kSuckerSides; ++s) {
        v.Triangle(middle, ring[size_t(s)], ring[size_t(s) + 1], n);
        const Vec3 out = v.normals[skirt[size_t(s)]];
        v.Triangle(ring[size_t(s)], skirt[size_t(s)], skirt[size_t(s) + 1], out);
        v.Triangle(ring[size_t(s)], skirt[size_t(s) + 1], ring[size_t(s) + 1], out);
    }
}

std::string Number(int i) {
    return std::to_string(i);
}

/// The path from the bundle to segment `segment` of arm `arm`.
std::string SegmentPath(int arm, int segment) {
    std::string path = "Arm" + Number(arm);
    for (int k = 0; k <= segment; ++k)
        path += "/S" + Number(k);
    return path;
}

// The height counts both round ends, as the mesh has them: length 3 and radius 1 give 5, from y =
// 1 down to y = -4.
Json Capsule(float length, float radius, bool trigger) {
    return {{"type", "CapsuleCollider"},
            {"center", templates::Vec(Vec3(0, -length / 2, 0))},
            {"radius", radius},
            {"height", length + 2 * radius},
            {"direction", 1},
            {"isTrigger", trigger}};
}

/// Segment `k` of arm `arm` and, hanging from it, the rest of the arm.
Json Segment(const TentacleSpec& spec, const std::vector<std::string>& meshes,
             const std::string& material, int arm, int k) {
    const float length = spec.SegmentLength();
    // One radius has to serve a tapering tube, so it is taken halfway down and cut by a tenth.
    // With the default spec the first segment gets 0.9 x 1.048, about 0.94, and its grip about
    // 1.29.
    const float solid = 0.9f * spec.RadiusAt((float(k) + 0.5f) / float(spec.segments));
    Json children = {
        {{"name", "Grip"},
         {"components", {Capsule(length, solid + spec.grip, true), {{"type", "TentacleGrip"}}}}}};
    if (k + 1 < spec.segments) {
        Json next = Segment(spec, meshes, material, arm, k + 1);
        // Set by the parent, because the first segment stays at its arm's origin while later ones
        // hang one segment length below the one before. Being nested, each also takes on the turns
        // of those above it.
        next["position"] = templates::Vec(Vec3(0, -length, 0));
        children.push_back(next);
    }
    return {{"name", "S" + Number(k)},
            {"rotation", templates::Vec(TentaclePose(spec, arm, k, 0))},
            // A body of its own: the animation moves it as a whole, where a collider moved
            // inside a shared body would have that body rebuilt at every step.
            {"components",
             {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
              {{"type", "MeshFilter"}, {"mesh", meshes[size_t(k)]}},
              {{"type", "MeshRenderer"}, {"materials", {material}}},
              Capsule(length, solid, false)}},
            {"children", children}};
}

/// The looping clip that writhes every segment, and the one state that plays it.
Json Controller(const TentacleSpec& spec) {
    Json curves = Json::array();
    for (int arm = 0; arm < spec.arms; ++arm)
        for (int k = 0; k < spec.segments; ++k) {
            Json keys = Json::array();
            // Both ends are included, giving 17 keys. The last, at a full period, repeats the
            // first pose, so the loop closes without a jerk.
            for (int i = 0; i <= kPoseKeys; ++i) {
                const float t = spec.period * float(i) / kPoseKeys;
                keys.push_back(
                    {{"time", t}, {"value", templates::Vec(TentaclePose(spec, arm, k, t))}});
            }
            curves.push_back(
                {{"path", SegmentPath(arm, k)}, {"property", "rotation"}, {"keys", keys}});
        }
    return {{"generator", "controller"},
            {"clips", {{"Writhe", {{"length", spec.period}, {"loop", true}, {"curves", curves}}}}},
            {"states", {{"Writhe", {{"clip", "Writhe"}}}}},
            {"default", "Writhe"}};
}

// Arguments left out keep the defaults of TentacleSpec. Ranges of single values are dealt with as
// they are read; FindTentacleFault waits until the end because it compares values with each other,
// such as the radius with length and segments.
TentacleSpec ReadSpec(GeneratorArgs& a) {
    TentacleSpec spec;
    spec.arms = a.Count("arms", spec.arms, 1, 16);
    spec.segments = a.Count("segments", spec.segments, 2, 16);
    spec.length = a.Positive("length", spec.length);
    spec.radius = a.Positive("radius", spec.radius);
    spec.taper = a.Positive("taper", spec.taper);
    spec.spread = a.Get("spread", spec.spread);
    spec.tint = a.Get("tint", spec.tint);
    spec.underside = a.Get("underside", spec.underside);
    spec.splay = a.Get("splay", spec.splay);
    spec.curl = a.Get("curl", spec.curl);
    spec.sway = a.Get("sway", spec.sway);
    spec.period = a.Positive("period", spec.period);
    spec.grip = a.Get("grip", spec.grip);
    if (std::optional<TentacleFault> fault = FindTentacleFault(spec)) {
        // Puts the error at the argument the fault names.
        LoadContext::Scope at(a.Ctx(), fault->key);
        a.Ctx().Fail(fault->expected);
    }
    return spec;
}

// The spec is read before any mesh is made, so a faulty one is reported as a load error at its
// argument and does not reach the exception in MakeTentacleSegment.
Generated BundleTemplate(GeneratorArgs& a) {
    Generated out;
    const std::string name = a.Name();
    const std::string material = templates::Name(a, "material", true);
    const TentacleSpec spec = ReadSpec(a);
    std::vector<std::string> meshes;
    // One mesh per place along the arm, shared by the arms: the default 6 arms of 8 segments need
    // 8 segment meshes for 48 segments.
    for (int k = 0; k < spec.segments; ++k)
        meshes.push_back(
            templates::AddMesh(out, name + "/Segment" + Number(k), MakeTentacleSegment(spec, k)));
    // The width across two opposite arm roots, measured to their outer skin: 2 x (1.8 + 1.1) = 5.8
    // by default.
    const float hubSize = 2 * (spec.spread + spec.radius);
    Json children = {{{"name", "Hub"},
                      {"position", templates::Vec(Vec3(0, spec.radius * 0.4f, 0))},
                      {"scale", templates::Vec(Vec3(hubSize, spec.radius * 2.2f, hubSize))},
                      {"components",
                       {{{"type", "MeshFilter"},
                         {"mesh", templates::AddMesh(out, name + "/Hub",
                                                     MakeSphere(0.5f, 20, 10, spec.tint * 0.6f))}},
                        {{"type", "MeshRenderer"}, {"materials", {material}}}}}}};
    for (int arm = 0; arm < spec.arms; ++arm) {
        // The same turn places the arm and rotates it, which is what makes its +x point away from
        // the hub and its suckers face inwards. Arm 2 of 6 stands at 120 degrees.
        const Quat turn = math::AngleAxis(360.0f * float(arm) / float(spec.arms), Vec3(0, 1, 0));
        Json root = Segment(spec, meshes, material, arm, 0);
        children.push_back({{"name", "Arm" + Number(arm)},
                            {"position", templates::Vec(turn * Vec3(spec.spread, 0, 0))},
                            {"rotation", templates::Vec(math::ToEuler(turn))},
                            {"children", {root}}});
    }
    out.object = {{"name", name},
                  {"components", {{{"type", "Animator"}, {"_controller", Controller(spec)}}}},
                  {"children", children}};
    return out;
}

} // namespace

// Returns the first fault found, or nothing. The tests are written as !(good) so that a NaN, for
// which comparisons are false, counts as a fault too.
std::optional<TentacleFault> FindTentacleFault(const TentacleSpec& spec) {
    if (!(spec.taper <= 1))
        return TentacleFault{"taper", "a taper of at most 1 (the tip no fatter than the root)"};
    // Keeps the two round ends of a segment from reaching each other. By default 2.2 is below 24 /
    // 8 = 3; 11 segments would give about 2.18 and be refused.
    if (!(spec.radius * 2 < spec.SegmentLength()))
        return TentacleFault{
            "radius",
            "segments longer than the root is thick (length / segments above 2 x radius)"};
    if (!(spec.spread >= 0))
        return TentacleFault{"spread", "a spread of 0 or more"};
    if (!(spec.grip >= 0))
        return TentacleFault{"grip", "a grip of 0 or more"};
    const std::pair<const char*, float> angles[] = {
        {"splay", spec.splay}, {"curl", spec.curl}, {"sway", spec.sway}};
    for (const auto& [key, angle] : angles)
        if (!(std::abs(angle) <= 90))
            return TentacleFault{key, "an angle from -90 to 90 degrees"};
    return std::nullopt;
}

std::shared_ptr<Mesh> MakeTentacleSegment(const TentacleSpec& spec, int index) {
    if (std::optional<TentacleFault> fault = FindTentacleFault(spec))
        throw std::invalid_argument(fault->expected);
    if (index < 0 || index >= spec.segments)
        throw std::invalid_argument("a segment of the arm");
    const float n = float(spec.segments), length = spec.SegmentLength();
    // The lower radius of one segment is the upper radius of the next. Their round ends therefore
    // share a centre and a size at the joint, and it stays closed however far it bends.
    const float r0 = spec.RadiusAt(float(index) / n), r1 = spec.RadiusAt(float(index + 1) / n);
    Vertices v;
    Lathe(v, spec, length, r0, r1);
    for (int i = 0; i < kSuckersPerSegment; ++i) {
        // The half step puts suckers at 0.25 and 0.75 of the segment, so the gap across a joint is
        // the same half segment as the gap within one.
        const float t = (float(i) + 0.5f) / kSuckersPerSegment;
        Sucker(v, spec, -length * t, r0 + (r1 - r0) * t);
    }
    auto mesh = std::make_shared<Mesh>("TentacleSegment");
    // Taken before the positions are moved out of `v`.
    const size_t count = v.positions.size();
    mesh->SetPositions(std::move(v.positions));
    mesh->SetNormals(std::move(v.normals));
    // One shared texture point for the whole mesh leaves the pattern to the vertex colours.
    mesh->SetUvs(std::vector<Vec2>(count, Vec2(0.5f)));
    mesh->SetColors(std::move(v.colors));
    mesh->SetIndices(std::move(v.indices));
    return mesh;
}

Vec3 TentaclePose(const TentacleSpec& spec, int arm, int segment, float time) {
    // Grows from 1 / segments at the root to 1 at the tip, never 0, so even the first segment
    // sways a little.
    const float w = float(segment + 1) / float(spec.segments);
    const float phase =
        kTwoPi * (time / spec.period - kArmLag * float(arm) - kSegmentLag * float(segment));
    // With the defaults the first segment bends 22 - 16 / 64 = 21.75 degrees outwards, the fourth
    // 4 inwards and the last 16 inwards, before any sway.
    const float bend = (segment == 0 ? spec.splay : 0) - spec.curl * w * w;
    // Positive turns about z swing a hanging segment outwards (+x), towards the arm's side.
    return {kSideSwing * spec.sway * w * std::sin(phase + 1.3f), 0,
            bend + spec.sway * w * std::sin(phase)};
}

// The listed names are the ones BundleTemplate and ReadSpec look up, so a new argument has to be
// added in both places.
void RegisterTentacleTemplates(LevelData& data) {
    data.RegisterTemplateGenerator("tentacles", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx,
                        {"material", "arms", "segments", "length", "radius", "taper", "spread",
                         "tint", "underside", "splay", "curl", "sway", "period", "grip"});
        return BundleTemplate(a);
    });
}

} // namespace sm
