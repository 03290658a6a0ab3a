/*
 * Turns a row of points into a ribbon of triangles that faces a camera, for two sources: a line
 * with given points and a trail that follows a moving head. Both style their points through Styled
 * and pass them to BuildStrip, which replaces everything their mesh held. The vertices are in
 * world space and turned towards one camera, so the mesh has to be built again for another camera
 * or after this one moves. A trail's BuildMesh only reads the points and clock that Update left,
 * so Update comes first in a frame.
 */
#include "engine/render/Strips.h"

#include <algorithm>
#include <cmath>

namespace sm {

void BuildStrip(std::span<const StripPoint> points, const CameraView& camera, Mesh& mesh) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    // A single point gives no direction to build along, so n becomes 0 and the setters below still
    // run with empty arrays, which clears the old ribbon.
    size_t n = points.size() >= 2 ? points.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = points[i].position;
        // The direction runs from the previous to the next point, clamped at the ends: of 4
        // points, point 0 uses 1 - 0, point 2 uses 3 - 1 and point 3 uses 3 - 2. Segments share
        // the two vertices at a joint, so no gap opens there.
        Vec3 tangent = math::Normalized(points[std::min(i + 1, n - 1)].position -
                                        points[i > 0 ? i - 1 : 0].position);
        Vec3 towardsCamera =
            camera.IsOrthographic() ? -camera.Forward() : math::Normalized(camera.position - p);
        Vec3 side = math::Normalized(glm::cross(tangent, towardsCamera));
        // The side also vanishes when the neighbouring points coincide and there is no tangent.
        // The exact comparison relies on math::Normalized giving zero for a vector without length.
        if (side == Vec3(0)) // looking straight down the strip
            side = camera.Up();
        Vec3 offset = side * (points[i].width * 0.5f);
        positions.push_back(p - offset);
        positions.push_back(p + offset);
        for (int k = 0; k < 2; ++k) {
            normals.push_back(towardsCamera);
            uvs.push_back({points[i].u, float(k)});
            colors.push_back(points[i].color);
        }
        if (i + 1 < n) {
            // Point i owns vertices 2i and 2i + 1. For i = 1, a is 2 and the triangles 2,3,5 and
            // 2,5,4 join points 1 and 2.
            auto a = uint32_t(2 * i);
            for (uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u})
                indices.push_back(a + k);
        }
    }
    mesh.SetPositions(std::move(positions));
    mesh.SetNormals(std::move(normals));
    mesh.SetUvs(std::move(uvs));
    mesh.SetColors(std::move(colors));
    mesh.SetIndices(std::move(indices));
}

std::shared_ptr<Material> MakeStripMaterial(BlendMode blend) {
    auto m = std::make_shared<Material>("Unlit", blend);
    m->SetCull(CullMode::Off);
    return m;
}

namespace {

std::shared_ptr<Mesh> MakeStripMesh(const char* name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetDynamic(true);
    return mesh;
}

// Points grown by half the widest part of the ribbon.
template <class Points, class Position>
Bounds PaddedBounds(const Points& points, const StripStyle& style, Position position) {
    if (points.empty())
        return {};
    // Starting from the first point keeps the world origin out of the box.
    Bounds b{position(points.front()), Vec3(0)};
    for (const auto& p : points)
        b.Encapsulate(position(p));
    // The width runs between the two ends, so the larger one bounds it: widths 0.2 and 0.6 grow
    // the box by 0.3 each way.
    b.extents += Vec3(0.5f * std::max(style.startWidth, style.endWidth));
    return b;
}

StripPoint Styled(const Vec3& position, float t, const StripStyle& s) {
    return {position, math::Lerp(s.startWidth, s.endWidth, t),
            math::Lerp(s.startColor, s.endColor, t), t};
}

} // namespace

LineStrip::LineStrip(std::shared_ptr<Material> material)
    : material_(material ? std::move(material) : MakeStripMaterial()),
      mesh_(MakeStripMesh("Line")) {}

void LineStrip::BuildMesh(const CameraView& camera, const Mat4& world) {
    std::vector<Vec3> at(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        at[i] = useWorldSpace ? points[i] : math::TransformPoint(world, points[i]);
    // Lengths are measured after the transform, so a scaled matrix counts. Points at 0, 1 and 4 on
    // an axis get 0, 0.25 and 1 of the way; if they all coincide, total is 0 and each takes the
    // start style.
    std::vector<float> along(at.size(), 0.0f);
    for (size_t i = 1; i < at.size(); ++i)
        along[i] = along[i - 1] + glm::length(at[i] - at[i - 1]);
    float total = along.empty() ? 0.0f : along.back();
    std::vector<StripPoint> strip;
    for (size_t i = 0; i < at.size(); ++i)
        strip.push_back(Styled(at[i], total > 0 ? along[i] / total : 0.0f, style));
    BuildStrip(strip, camera, *mesh_);
}

Bounds LineStrip::GetBounds(const Mat4& world) const {
    if (points.empty())
        return {math::TransformPoint(world, Vec3(0)), Vec3(0)};
    // The style's width is not scaled by `world`, just as BuildMesh applies it after moving the
    // points.
    return PaddedBounds(points, style, [&](const Vec3& p) {
        return useWorldSpace ? p : math::TransformPoint(world, p);
    });
}

TrailStrip::TrailStrip(std::shared_ptr<Material> material)
    : material_(material ? std::move(material) : MakeStripMaterial()),
      mesh_(MakeStripMesh("Trail")) {}

void TrailStrip::Update(float dt, const Vec3& position) {
    if (std::isfinite(dt) && dt > 0)
        now_ += dt;
    // Old points go before the emitting check, so a trail that has stopped emitting still shrinks
    // away.
    std::erase_if(points_, [&](const TimedPoint& p) { return now_ - p.born > time; });
    if (!emitting || !math::IsFinite(position))
        return;
    // The newest point rides on the head until the head is far enough from the point
    // before it; then it stays behind and a new head point starts.
    bool leaveBehind =
        points_.size() < 2 ||
        glm::length(position - points_[points_.size() - 2].position) >= minVertexDistance;
    // With a minimum of 0.1 and a point left at 0, a head at 0.06 and then 0.09 overwrites itself;
    // at 0.12 the point at 0.09 stays and a third is added.
    if (leaveBehind)
        points_.push_back({position, now_});
    else
        points_.back() = {position, now_};
}

void TrailStrip::Clear() {
    points_.clear();
}

void TrailStrip::BuildMesh(const CameraView& camera) {
    std::vector<StripPoint> strip;
    // Keeps the division below defined when `time` is 0.
    float life = std::max(time, 1e-3f);
    // Walks from newest to oldest, so the head gets the start style.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        strip.push_back(Styled(it->position, math::Clamp01((now_ - it->born) / life), style));
    BuildStrip(strip, camera, *mesh_);
}

Bounds TrailStrip::GetBounds() const {
    return PaddedBounds(points_, style, [](const TimedPoint& p) { return p.position; });
}

} // namespace sm
