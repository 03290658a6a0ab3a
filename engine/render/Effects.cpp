/*
 * Puts particle emitters, lines and trails into the scene as renderer components whose geometry is
 * rebuilt to face a camera. Advance() carries particles and trails forward in time, FaceCamera()
 * builds the mesh for one view, and Items() offers that mesh with the component's material. The
 * items carry an identity matrix, because placement in the world is settled before or while the
 * mesh is built. Particle hits leave the emitter as packed handles, which Advance() turns into
 * object references.
 */
#include "engine/render/Effects.h"

#include "engine/render/RenderFields.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace sm {

namespace {

// What was hit travels through the emitter's collision events as a handle: the collider's
// when the world names it, else the object's.
uint64_t Pack(const RenderSystem::WorldHit& hit) {
    // Without a collider the object is read, so callers must pass a hit that has one. The
    // generation fills the high half and the index the low one: generation 2 and index 5 pack to
    // 0x0000000200000005.
    ObjectId id = hit.collider ? hit.collider->Id() : hit.object->Id();
    return uint64_t(id.generation) << 32 | id.index;
}

ParticleCollisionRecord Unpack(const ParticleCollisionEvent& e) {
    ObjectId id{uint32_t(e.collider & 0xffffffffu), uint32_t(e.collider >> 32)};
    Object* hit = HandleTable::Resolve(id);
    ParticleCollisionRecord record{e.point, e.normal, e.velocity, {}, {}};
    if (auto* collider = dynamic_cast<Component*>(hit)) {
        record.collider = Ref<Component>(collider);
        record.other = Ref<GameObject>(&collider->GetGameObject());
    } else {
        // dynamic_cast keeps null as null, so a handle that no longer resolves gives a record
        // without an object that still has its point, normal and velocity.
        record.other = Ref<GameObject>(dynamic_cast<GameObject*>(hit));
    }
    return record;
}

} // namespace

// ---- ParticleSystem -------------------------------------------------------------------------

void ParticleSystem::Describe(Fields<ParticleSystem>& f) {
    RendererComponent::Describe(f);
    f.Field("playOnAwake", &ParticleSystem::playOnAwake);
    f.Field("destroyWhenDone", &ParticleSystem::destroyWhenDone);
    // Binds a field to a member of the emitter's settings rather than of the component. The
    // accessor returns a reference, so the field reaches the setting itself, and it captures
    // `member` by value because that parameter is gone once `setting` returns.
    auto setting = [&f](const char* name, auto member) {
        FieldAt(
            f, name, [member](auto& ps) -> auto& { return ps.Settings().*member; });
    };
    setting("duration", &ParticleSettings::duration);
    setting("looping", &ParticleSettings::looping);
    setting("startLifetime", &ParticleSettings::startLifetime);
    setting("startSpeed", &ParticleSettings::startSpeed);
    setting("startSize", &ParticleSettings::startSize);
    setting("startRotation", &ParticleSettings::startRotation);
    setting("angularVelocity", &ParticleSettings::angularVelocity);
    setting("startColor", &ParticleSettings::startColor);
    setting("gravity", &ParticleSettings::gravity);
    setting("gravityModifier", &ParticleSettings::gravityModifier);
    setting("drag", &ParticleSettings::drag);
    setting("rateOverTime", &ParticleSettings::rateOverTime);
    setting("bursts", &ParticleSettings::bursts);
    setting("shape", &ParticleSettings::shape);
    setting("simulationSpace", &ParticleSettings::space);
    setting("colorOverLifetime", &ParticleSettings::colorOverLifetime);
    setting("sizeOverLifetime", &ParticleSettings::sizeOverLifetime);
    setting("velocityStretch", &ParticleSettings::velocityStretch);
    setting("maxParticles", &ParticleSettings::maxParticles);
    setting("collision", &ParticleSettings::collision);
}

void ParticleSystem::OnCreate() {
    // Materials already set are kept; only a component without any takes the emitter's own.
    // Items() adds nothing when there is no material.
    if (SharedMaterials().empty())
        SetSharedMaterial(emitter_.GetMaterial());
}

void ParticleSystem::OnEnable() {
    RendererComponent::OnEnable();
    // This runs at every enabling, so switching the component off and on calls Play() again.
    if (playOnAwake)
        Play();
}

void ParticleSystem::Emit(int count) {
    RenderSystem* system = RenderSystem::Of(GetScene());
    // Uses the same random source as Advance() where the scene has a RenderSystem; GetRandom()
    // stands in where it has none.
    emitter_.Emit(count, GetTransform().LocalToWorld(),
                  system ? system->EffectsRandom() : GetRandom());
}

int ParticleSystem::GetCollisionEvents(const GameObject& other,
                                       std::vector<ParticleCollisionRecord>& out) const {
    // Emptied first, so the count returned is that of the matches alone. The hits are those of the
    // latest Advance(), which starts its list afresh.
    out.clear();
    for (const ParticleCollisionRecord& hit : hits_)
        if (hit.other.Get() == &other)
            out.push_back(hit);
    return int(out.size());
}

Bounds ParticleSystem::WorldBounds() const {
    Mat4 world = GetTransform().LocalToWorld();
    // Particles simulated in local space are stored relative to the object and must pass through
    // its transform; the others are in world space already.
    bool local = Settings().space == SimulationSpace::Local;
    auto particles = emitter_.Particles();
    // front() below needs at least one particle, so an empty emitter is a point at the object's
    // position.
    if (particles.empty())
        return {GetTransform().Position(), Vec3(0)};
    auto centre = [&](const Particle& p) {
        return local ? math::TransformPoint(world, p.position) : p.position;
    };
    Bounds b{centre(particles.front()), Vec3(0)};
    float largest = 0;
    for (const Particle& p : particles) {
        b.Encapsulate(centre(p));
        largest = std::max(largest, p.size);
    }
    // Sizes over life scale the start size: grow by the largest factor the curve reaches.
    float grow = 1;
    // Starting from 1 means a curve that only shrinks particles leaves the box at their start size
    // instead of tightening it.
    for (const auto& [t, k] : Settings().sizeOverLifetime.keys)
        grow = std::max(grow, k);
    // The box so far holds centres only, so each side moves out by half the largest particle: size
    // 2 and a curve peaking at 1.5 add 0.5 * 2 * 1.5 = 1.5.
    b.extents += Vec3(0.5f * largest * grow);
    return b;
}

void ParticleSystem::Items(std::vector<DrawItem>& out) const {
    if (std::shared_ptr<Material> material = SharedMaterial())
        out.push_back({emitter_.GetMesh(), 0, material, Mat4(1), GetGameObject().Layer(), false});
}

void ParticleSystem::Advance(float dt, RenderSystem& system) {
    // Cleared before the step, so a hit is kept until the next Advance() and no longer.
    hits_.clear();
    const ParticleCollision& collision = Settings().collision;
    // Stays empty when collision is off or the system has no world cast; Update() is then handed
    // an empty function.
    SegmentCast cast;
    if (collision.enabled && system.GetWorldCast()) {
        const RenderSystem::WorldCast& world = system.GetWorldCast();
        LayerMask mask{collision.collidesWith};
        // Holds the system's cast by reference, as it is made anew for each step. A hit without an
        // object counts as no hit, since Pack() needs one to name.
        cast = [&world, mask](const Vec3& from, const Vec3& to) -> std::optional<SegmentHit> {
            std::optional<RenderSystem::WorldHit> hit = world(from, to, mask);
            if (!hit || !hit->object)
                return std::nullopt;
            return SegmentHit{hit->point, hit->normal, Pack(*hit)};
        };
    }
    emitter_.Update(dt, GetTransform().LocalToWorld(), system.EffectsRandom(), cast);
    for (const ParticleCollisionEvent& e : emitter_.TakeCollisionEvents())
        hits_.push_back(Unpack(e));
    // Queued once per step however many particles hit; the details wait in hits_ for
    // GetCollisionEvents().
    if (!hits_.empty())
        system.QueueParticleHits(*this);
    // Without the played_ test, an effect still waiting for its first Play() would be destroyed
    // here. The whole object goes, not just this component, so this stays the last step.
    if (destroyWhenDone && played_ && !emitter_.IsPlaying())
        GetScene().Destroy(GetGameObject());
}

void ParticleSystem::FaceCamera(const CameraView& camera) {
    // Handed over before the mesh is built, so the emitter works with the material that Items()
    // will draw it with.
    emitter_.SetMaterial(SharedMaterial());
    emitter_.BuildMesh(camera, GetTransform().LocalToWorld());
}

// ---- LineRenderer ---------------------------------------------------------------------------

namespace {

/// The style fields shared by lines and trails.
template <class T> void DescribeStyle(Fields<T>& f) {
    // Reached through Strip(), which both renderers offer, so one template serves them.
    FieldAt(
        f, "startWidth", [](auto& r) -> auto& { return r.Strip().style.startWidth; });
    FieldAt(
        f, "endWidth", [](auto& r) -> auto& { return r.Strip().style.endWidth; });
    FieldAt(
        f, "startColor", [](auto& r) -> auto& { return r.Strip().style.startColor; });
    FieldAt(
        f, "endColor", [](auto& r) -> auto& { return r.Strip().style.endColor; });
}

} // namespace

void LineRenderer::Describe(Fields<LineRenderer>& f) {
    RendererComponent::Describe(f);
    FieldAt(
        f, "positions", [](auto& r) -> auto& { return r.Strip().points; });
    FieldAt(
        f, "useWorldSpace", [](auto& r) -> auto& { return r.Strip().useWorldSpace; });
    DescribeStyle(f);
}

void LineRenderer::OnCreate() {
    if (SharedMaterials().empty())
        SetSharedMaterial(strip_.GetMaterial());
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count becomes 0; cast to size_t unclamped, -1 would ask for a huge list. Growing
    // adds points at the origin, shrinking drops the last ones.
    strip_.points.resize(size_t(std::max(count, 0)), Vec3(0));
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
    // An index out of range is ignored and does not lengthen the line, so SetPositionCount() has
    // to come first.
    if (index >= 0 && index < PositionCount())
        strip_.points[size_t(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? strip_.points[size_t(index)] : Vec3(0);
}

void LineRenderer::SetWidth(float start, float end) {
    strip_.style.startWidth = start;
    strip_.style.endWidth = end;
}

Bounds LineRenderer::WorldBounds() const {
    return strip_.GetBounds(GetTransform().LocalToWorld());
}

void LineRenderer::Items(std::vector<DrawItem>& out) const {
    if (std::shared_ptr<Material> material = SharedMaterial())
        out.push_back({strip_.GetMesh(), 0, material, Mat4(1), GetGameObject().Layer(), false});
}

void LineRenderer::FaceCamera(const CameraView& camera) {
    // The transform goes along because the points may be relative to the object, depending on
    // useWorldSpace.
    strip_.BuildMesh(camera, GetTransform().LocalToWorld());
}

// ---- TrailRenderer --------------------------------------------------------------------------

void TrailRenderer::Describe(Fields<TrailRenderer>& f) {
    RendererComponent::Describe(f);
    FieldAt(
        f, "time", [](auto& r) -> auto& { return r.Strip().time; });
    FieldAt(
        f, "minVertexDistance", [](auto& r) -> auto& { return r.Strip().minVertexDistance; });
    FieldAt(
        f, "emitting", [](auto& r) -> auto& { return r.Strip().emitting; });
    DescribeStyle(f);
}

void TrailRenderer::OnCreate() {
    if (SharedMaterials().empty())
        SetSharedMaterial(strip_.GetMaterial());
}

void TrailRenderer::Items(std::vector<DrawItem>& out) const {
    if (std::shared_ptr<Material> material = SharedMaterial())
        out.push_back({strip_.GetMesh(), 0, material, Mat4(1), GetGameObject().Layer(), false});
}

void TrailRenderer::Advance(float dt, RenderSystem&) {
    // The trail is fed the object's world position at each step, which is why FaceCamera() passes
    // no transform to BuildMesh() as a line does.
    strip_.Update(dt, GetTransform().Position());
}

void TrailRenderer::FaceCamera(const CameraView& camera) {
    strip_.BuildMesh(camera);
}

} // namespace sm
