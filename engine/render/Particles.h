#pragma once
// Particle effects: plain simulation plus a camera-facing quad mesh, so each effect draws in
// one call. The emitter's pose comes in as a matrix at every update; random draws come from
// the caller's sm::Random in a fixed order per particle (lifetime, speed, size, rotation,
// colour, then the shape's position and direction), so runs repeat.
//
// World collision is a hook: the caller supplies a segment cast (the physics layer's ray
// cast), and the emitter bounces particles off what it reports and records collision events.

#include "engine/core/Random.h"
#include "engine/render/CameraView.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sm {

/// A constant (min == max) or a uniform random value in [min, max].
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Sample(Random& random) const { return min == max ? min : random.Range(min, max); }
};

/// A constant colour or one picked between two at random.
struct ColorRange {
    Color a = Color::White(), b = Color::White();
    ColorRange() = default;
    ColorRange(const Color& c) : a(c), b(c) {}
    ColorRange(const Color& lo, const Color& hi) : a(lo), b(hi) {}
    Color Sample(Random& random) const;
};

/// Piecewise-linear value over normalised life 0..1 (keys sorted by time). Empty = 1.
struct Curve {
    std::vector<std::pair<float, float>> keys;
    float Evaluate(float t) const;
};

/// Piecewise-linear colour over normalised life 0..1. Empty = white.
struct Gradient {
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
};

struct Burst {
    float time = 0; ///< seconds into each cycle of the effect
    int count = 0;
    int cycles = 1;       ///< repetitions of the burst per cycle of the effect
    float interval = 0.1; ///< seconds between repetitions
};

enum class EmitterShapeType { Sphere, Cone, Box };

/// Shapes are in the emitter's space: a cone opens along +z from a disc of `radius`.
struct EmitterShape {
    EmitterShapeType type = EmitterShapeType::Sphere;
    float radius = 1;
    float angle = 25; ///< cone half-angle, degrees
    Vec3 boxSize{1};
    bool fromShell = false; ///< sphere: emit from the surface only
};

enum class SimulationSpace {
    Local, ///< particles move with the emitter
    World, ///< particles stay where they were emitted
};

struct SegmentHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    uint64_t collider = 0; ///< whatever the cast uses to name what was hit
};

/// Casts the segment from -> to against the world; the nearest hit or nothing.
using SegmentCast = std::function<std::optional<SegmentHit>(const Vec3& from, const Vec3& to)>;

struct ParticleCollision {
    bool enabled = false;
    float bounce = 0.4f;       ///< kept share of the speed into the surface
    float dampen = 0.2f;       ///< share of the speed along the surface lost
    float lifetimeLoss = 0.0f; ///< share of the total lifetime lost per hit
    bool sendEvents = true;
    size_t maxEvents = 64;       ///< events kept between two TakeCollisionEvents calls
    uint32_t collidesWith = ~0u; ///< layers (bit per layer) for the caller's cast to hit
};

struct ParticleCollisionEvent {
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 velocity{0}; ///< before the bounce
    uint64_t collider = 0;
};

struct ParticleSettings {
    float duration = 1; ///< seconds per cycle
    bool looping = false;
    FloatRange startLifetime{1};
    FloatRange startSpeed{3};
    FloatRange startSize{0.5f};
    FloatRange startRotation{0};   ///< degrees about the view axis
    FloatRange angularVelocity{0}; ///< degrees per second
    ColorRange startColor;
    Vec3 gravity{0, -9.81f, 0};
    float gravityModifier = 0;
    float drag = 0; ///< share of velocity lost per second
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    EmitterShape shape;
    SimulationSpace space = SimulationSpace::World;
    Gradient colorOverLifetime;
    Curve sizeOverLifetime;
    /// Seconds of motion a sprite is drawn long: above 0 each sprite is stretched along its
    /// velocity as the camera sees it, by that speed times this (wind streaks, rain, spray),
    /// and its rotation is ignored. 0 draws round sprites.
    float velocityStretch = 0;
    int maxParticles = 1000;
    ParticleCollision collision;
};

struct Particle {
    Vec3 position{0}; ///< in the simulation space
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0; ///< degrees
    float angularVelocity = 0;
    Color color;
};

class ParticleEmitter {
public:
    /// `material` defaults to the soft round "Particle" sprite with additive blending.
    explicit ParticleEmitter(ParticleSettings settings = {},
                             std::shared_ptr<Material> material = nullptr);

    ParticleSettings& Settings() { return settings_; }
    const ParticleSettings& Settings() const { return settings_; }

    /// Starts (or restarts) a cycle at time 0; particles already alive stay.
    void Play();
    /// Ends emission; live particles play out. With `clear` they vanish at once.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emitting, or still showing particles after Stop or the end of the cycle.
    bool IsPlaying() const { return playing_ || !particles_.empty(); }
    bool IsEmitting() const { return playing_; }
    /// Seconds into the current cycle.
    float Time() const { return time_; }
    /// Jumps within the cycle (clamped to 0..duration); bursts before it do not fire again.
    void SetTime(float seconds);

    /// Emits `count` particles now, whether playing or not.
    void Emit(int count, const Mat4& emitterWorld, Random& random);
    /// Advances by dt: emission (rate and bursts), motion, ageing and, when enabled and a
    /// cast is given, collision. Non-finite or negative dt is ignored.
    void Update(float dt, const Mat4& emitterWorld, Random& random, const SegmentCast& cast = {});

    std::span<const Particle> Particles() const { return particles_; }
    size_t ParticleCount() const { return particles_.size(); }
    /// Collision events since the last call (oldest first).
    std::vector<ParticleCollisionEvent> TakeCollisionEvents();

    /// Rebuilds the quad mesh (world space) facing `camera`; alpha-blended effects are sorted
    /// back to front.
    void BuildMesh(const CameraView& camera, const Mat4& emitterWorld);
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    /// Its blend decides whether BuildMesh sorts; nullptr is ignored.
    void SetMaterial(std::shared_ptr<Material> material) {
        if (material)
            material_ = std::move(material);
    }
    /// The whole effect as one draw item (the mesh is already in world space).
    DrawItem Item(int layer = 0) const { return {mesh_, 0, material_, Mat4(1), layer, false}; }

private:
    void EmitOne(const Mat4& emitterWorld, Random& random);
    /// The half-axes of a sprite drawn along its world `velocity`; false when the sprite is
    /// drawn round (no stretch set, or no motion across the view).
    bool Stretch(const Vec3& velocity, const Vec3& forward, float half, Vec3& along,
                 Vec3& across) const;
    void EmitDue(float from, float to, const Mat4& emitterWorld, Random& random);
    void Collide(Particle& p, const Vec3& from, const Mat4& toWorld, const Mat4& toLocal,
                 const SegmentCast& cast);

    ParticleSettings settings_;
    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<Particle> particles_;
    std::vector<ParticleCollisionEvent> events_;
    float time_ = 0;
    float emitDebt_ = 0;
    bool playing_ = false;
};

} // namespace sm
