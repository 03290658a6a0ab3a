/*
 * Simulates particles on the CPU and turns them into one mesh of camera-facing quads. Update()
 * first moves, collides and removes the live particles, then emits new ones from the rate and the
 * bursts while the effect plays. BuildMesh() reads the result for one camera and must run again
 * for another view or after another update. Particles live in world or emitter space depending on
 * the settings, so the emitter matrix is applied either at emission or when colliding and drawing.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sm {

Color ColorRange::Sample(Random& random) const {
    // Equal ends use up no random number, as in FloatRange, so turning a constant into a range
    // shifts the later draws of a seeded run.
    return a == b ? a : math::Lerp(a, b, random.Value());
}

namespace {

// Finds the first key at or after t and mixes it with the one before; outside the keys the end
// values hold. With keys (0, 0), (0.5, 1), (1, 0), t = 0.75 lies halfway between the last two and
// gives 0.5. Two keys at the same time make a step.
template <class T, class Mix>
T EvaluateKeys(const std::vector<std::pair<float, T>>& keys, float t, const T& none, Mix mix) {
    if (keys.empty())
        return none;
    if (t <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            return mix(v0, v1, t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f);
        }
    }
    return keys.back().second;
}

} // namespace

float Curve::Evaluate(float t) const {
    return EvaluateKeys<float>(keys, t, 1.0f,
                               [](float a, float b, float k) { return math::Lerp(a, b, k); });
}

Color Gradient::Evaluate(float t) const {
    return EvaluateKeys<Color>(
        keys, t, Color::White(),
        [](const Color& a, const Color& b, float k) { return math::Lerp(a, b, k); });
}

ParticleEmitter::ParticleEmitter(ParticleSettings settings, std::shared_ptr<Material> material)
    : settings_(std::move(settings)), material_(std::move(material)),
      mesh_(std::make_shared<Mesh>("Particles")) {
    if (!material_) {
        material_ = std::make_shared<Material>("Particle", BlendMode::Additive);
        material_->SetCull(CullMode::Off);
    }
    mesh_->SetDynamic(true);
}

void ParticleEmitter::Play() {
    playing_ = true;
    time_ = 0;
    // Dropping the leftover fraction makes a restarted effect emit on the same schedule as a fresh
    // one.
    emitDebt_ = 0;
}

void ParticleEmitter::SetTime(float seconds) {
    if (std::isfinite(seconds))
        time_ = math::Clamp(seconds, 0.0f, std::max(settings_.duration, 1e-3f));
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear)
        Clear();
}

std::vector<ParticleCollisionEvent> ParticleEmitter::TakeCollisionEvents() {
    return std::exchange(events_, {});
}

void ParticleEmitter::Emit(int count, const Mat4& emitterWorld, Random& random) {
    // Particles over the cap are dropped, not postponed: Update() has already taken them off the
    // debt.
    for (int i = 0; i < count && int(particles_.size()) < settings_.maxParticles; ++i)
        EmitOne(emitterWorld, random);
}

void ParticleEmitter::EmitOne(const Mat4& emitterWorld, Random& random) {
    const ParticleSettings& s = settings_;
    Particle p;
    // The floor keeps age / lifetime in BuildMesh() from dividing by zero.
    p.lifetime = std::max(s.startLifetime.Sample(random), 1e-3f);
    float speed = s.startSpeed.Sample(random);
    p.size = s.startSize.Sample(random);
    p.rotation = s.startRotation.Sample(random);
    p.angularVelocity = s.angularVelocity.Sample(random);
    p.color = s.startColor.Sample(random);

    const EmitterShape& shape = s.shape;
    Vec3 position(0), direction(0, 0, 1);
    switch (shape.type) {
    case EmitterShapeType::Sphere:
        if (shape.fromShell) {
            direction = random.OnUnitSphere();
            position = direction * shape.radius;
        } else {
            position = random.InsideUnitSphere() * shape.radius;
            direction = math::Normalized(position);
            // A point at the exact centre has no outward direction, so one is drawn for it.
            if (direction == Vec3(0))
                direction = random.OnUnitSphere();
        }
        break;
    case EmitterShapeType::Cone: {
        Vec2 disc = random.InsideUnitCircle();
        // The same disc point sets both position and lean: the centre goes straight along +z and
        // the rim leans by the full angle. The clamp stays short of 90 degrees, where the tangent
        // grows without bound.
        float spread = std::tan(math::Clamp(shape.angle, 0.0f, 89.0f) * math::kDeg2Rad);
        position = Vec3(disc * shape.radius, 0);
        direction = glm::normalize(Vec3(disc * spread, 1));
        break;
    }
    case EmitterShapeType::Box:
        position =
            Vec3(random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f)) *
            shape.boxSize;
        break;
    }
    if (s.space == SimulationSpace::World) {
        p.position = math::TransformPoint(emitterWorld, position);
        // Normalised again so that a scaled emitter does not change the start speed.
        direction = math::Normalized(math::TransformVector(emitterWorld, direction));
    } else {
        p.position = position;
    }
    p.velocity = direction * speed;
    particles_.push_back(p);
}

void ParticleEmitter::EmitDue(float from, float to, const Mat4& emitterWorld, Random& random) {
    for (const Burst& b : settings_.bursts) {
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
            float t = b.time + float(c) * b.interval;
            // The range includes its start but not its end, so a burst on the border of two steps
            // fires once. Time 0.5 with 3 cycles and interval 0.1 fires at 0.5, 0.6 and 0.7.
            if (t >= from && t < to)
                Emit(b.count, emitterWorld, random);
        }
    }
}

void ParticleEmitter::Update(float dt, const Mat4& emitterWorld, Random& random,
                             const SegmentCast& cast) {
    if (!std::isfinite(dt) || dt <= 0)
        return;
    const ParticleSettings& s = settings_;
    bool local = s.space == SimulationSpace::Local;
    Mat4 toLocal = local ? glm::inverse(emitterWorld) : Mat4(1);
    Vec3 gravity = s.gravity * s.gravityModifier;
    // Gravity is given in world space; turned into the emitter's space it still pulls the same way
    // when the emitter is rotated.
    if (local)
        gravity = math::TransformVector(toLocal, gravity);
    // Drag 2 over a step of 0.1 s keeps 0.8 of the velocity. The floor at 0 stops particles in a
    // long step instead of reversing them.
    float keep = std::max(0.0f, 1.0f - s.drag * dt);
    bool collide = s.collision.enabled && cast;

    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        Vec3 from = p.position;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        if (collide && p.age < p.lifetime)
            Collide(p, from, emitterWorld, toLocal, cast);
    }
    // Comes after the collisions because a hit can add to the age and end the particle in this
    // same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_)
        return;
    float duration = std::max(s.duration, 1e-3f);
    float start = time_;
    time_ += dt;
    // Carries the fraction of a particle between steps. At rate 10 and dt 0.016 each step adds
    // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += std::max(s.rateOverTime, 0.0f) * dt;
    int due = int(emitDebt_);
    emitDebt_ -= float(due);
    Emit(due, emitterWorld, random);
    if (time_ < duration) {
        EmitDue(start, time_, emitterWorld, random);
        return;
    }
    // The step crosses the end of the cycle. With duration 1, going from 0.95 by 0.1 fires the
    // bursts in 0.95 to 1 here and, when looping, those in 0 to 0.05 after the wrap.
    EmitDue(start, duration, emitterWorld, random);
    if (!s.looping) {
        playing_ = false;
        time_ = duration;
        return;
    }
    time_ = std::fmod(time_ - duration, duration);
    EmitDue(0, time_, emitterWorld, random);
}

void ParticleEmitter::Collide(Particle& p, const Vec3& from, const Mat4& toWorld,
                              const Mat4& toLocal, const SegmentCast& cast) {
    bool local = settings_.space == SimulationSpace::Local;
    Vec3 a = local ? math::TransformPoint(toWorld, from) : from;
    Vec3 b = local ? math::TransformPoint(toWorld, p.position) : p.position;
    std::optional<SegmentHit> hit = cast(a, b);
    if (!hit)
        return;
    const ParticleCollision& c = settings_.collision;
    Vec3 n = math::Normalized(hit->normal);
    Vec3 velocity = local ? math::TransformVector(toWorld, p.velocity) : p.velocity;
    // Once the list is full new events are lost until TakeCollisionEvents() empties it; the bounce
    // happens regardless.
    if (c.sendEvents && events_.size() < c.maxEvents)
        events_.push_back({hit->point, n, velocity, hit->collider});
    Vec3 normalPart = n * glm::dot(velocity, n);
    // Velocity (3, -4, 0) on a floor with dampen 0.2 and bounce 0.4 splits into 3 along and 4 into
    // the surface, and leaves as (2.4, 1.6, 0).
    Vec3 bounced = (velocity - normalPart) * (1.0f - c.dampen) - normalPart * c.bounce;
    Vec3 rest = hit->point + n * 0.01f; // just off the surface, so the next step starts free
    p.position = local ? math::TransformPoint(toLocal, rest) : rest;
    p.velocity = local ? math::TransformVector(toLocal, bounced) : bounced;
    p.age += p.lifetime * c.lifetimeLoss;
}

bool ParticleEmitter::Stretch(const Vec3& velocity, const Vec3& forward, float half, Vec3& along,
                              Vec3& across) const {
    if (settings_.velocityStretch <= 0)
        return false;
    // Only motion across the view can stretch a sprite; one flying straight at the camera is drawn
    // round.
    const Vec3 seen = velocity - forward * glm::dot(velocity, forward);
    const float speed = glm::length(seen);
    if (speed < 1e-4f)
        return false;
    const Vec3 axis = seen / speed;
    // Half-length, growing from the round size: half 0.1, speed 10 and stretch 0.05 give 0.35, a
    // sprite 0.7 long and 0.2 wide.
    along = axis * (half + 0.5f * speed * settings_.velocityStretch);
    across = glm::cross(forward, axis) * half;
    return true;
}

void ParticleEmitter::BuildMesh(const CameraView& camera, const Mat4& emitterWorld) {
    bool local = settings_.space == SimulationSpace::Local;
    struct Sprite {
        Vec3 center;
        float depth;
        const Particle* p;
    };
    std::vector<Sprite> sprites;
    sprites.reserve(particles_.size());
    Vec3 forward = camera.Forward();
    for (const Particle& p : particles_) {
        Vec3 c = local ? math::TransformPoint(emitterWorld, p.position) : p.position;
        sprites.push_back({c, glm::dot(c - camera.position, forward), &p});
    }
    // Alpha blending depends on draw order, so the farthest sprites go first; adding light gives
    // the same sum in any order.
    if (material_->Blend() == BlendMode::Alpha)
        std::sort(sprites.begin(), sprites.end(),
                  [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });

    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    positions.reserve(sprites.size() * 4);
    Vec3 right = camera.Right(), up = camera.Up(), towardsCamera = -forward;
    const Vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const Sprite& s : sprites) {
        const Particle& p = *s.p;
        float life = math::Clamp01(p.age / p.lifetime);
        float half = 0.5f * p.size * settings_.sizeOverLifetime.Evaluate(life);
        Color color = p.color * settings_.colorOverLifetime.Evaluate(life);
        Vec3 r, u;
        if (!Stretch(local ? math::TransformVector(emitterWorld, p.velocity) : p.velocity, forward,
                     half, r, u)) {
            float angle = p.rotation * math::kDeg2Rad;
            r = (right * std::cos(angle) + up * std::sin(angle)) * half;
            u = (up * std::cos(angle) - right * std::sin(angle)) * half;
        }
        auto base = uint32_t(positions.size());
        for (const Vec2& k : corners) {
            Vec3 side = r * k.x + u * k.y;
            positions.push_back(s.center + side);
            // Leaning out to the corners, the normals round the flat sprite into a puff for
            // the materials that take the scene's light.
            normals.push_back(math::Normalized(towardsCamera + math::Normalized(side) * 0.8f));
            uvs.push_back(k * 0.5f + 0.5f);
            colors.push_back(color);
        }
        // Two triangles share the diagonal from corner 0 to 2. The second sprite has base 4 and
        // gets 4, 5, 6 and 4, 6, 7.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
    mesh_->SetPositions(std::move(positions));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetUvs(std::move(uvs));
    mesh_->SetColors(std::move(colors));
    mesh_->SetIndices(std::move(indices));
}

} // namespace sm
