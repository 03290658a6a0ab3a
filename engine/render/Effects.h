#pragma once
// Renderers whose geometry changes every frame: particle effects, lines and trails. Their
// meshes are made in world space, facing the camera that draws; the simulation runs at the
// end of every frame whether or not anything is drawn, so runs with and without drawing
// agree.
//
// ParticleSystem (settings by the names of ParticleSettings, RenderFields.h for the forms):
//   {"type": "ParticleSystem", "playOnAwake": true, "duration": 1, "looping": false,
//    "startLifetime": [0.5, 1], "startSpeed": 3, "startSize": 0.5, "startRotation": 0,
//    "angularVelocity": 0, "startColor": "#ffffff", "gravityModifier": 0, "drag": 0,
//    "rateOverTime": 10, "bursts": [...], "shape": {...}, "simulationSpace": "World",
//    "colorOverLifetime": [...], "sizeOverLifetime": [...], "maxParticles": 1000,
//    "collision": {...}, "materials": ["Spark"]}
//   Without a material it draws the soft round additive sprite of the "Particle" shader.
//   With collision on, particles bounce off what the world cast (RenderSystem) reports; in
//   the frame they hit, the object hit gets OnParticleCollision(the effect's object) and
//   the effect's object gets OnParticleCollision(the object hit), once per pair and frame.
//   Each hit's record names the collider met and its object (GetCollisionEvents).
//   "destroyWhenDone": true destroys the effect's object once it has played out (emission
//   over, every particle gone), for effects made anew rather than pooled.
// LineRenderer: {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 5, 0]],
//   "useWorldSpace": true, "startWidth": 0.1, "endWidth": 0.1, "startColor": ...,
//   "endColor": ..., "materials": [...]}
// TrailRenderer: {"type": "TrailRenderer", "time": 0.5, "minVertexDistance": 0.1,
//   "emitting": true, "startWidth": 0.1, "endWidth": 0.1, "startColor": ..., "endColor": ...}
//   (start = at the head, end = at the tail)
// Lines and trails default to an unlit, alpha-blended, two-sided material.

#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/Strips.h"

#include <vector>

namespace sm {

/// One particle's hit, as the component reports it.
struct ParticleCollisionRecord {
    Vec3 intersection{0};
    Vec3 normal{0};
    Vec3 velocity{0}; ///< before the bounce
    Ref<GameObject> other;
    /// The collider met, on `other`; none when the world cast names objects only.
    Ref<Component> collider;
};

class ParticleSystem final : public RendererComponent {
public:
    static constexpr const char* kTypeName = "ParticleSystem";

    static void Describe(Fields<ParticleSystem>& f);

    bool playOnAwake = true;
    bool destroyWhenDone = false;

    ParticleSettings& Settings() { return emitter_.Settings(); }
    const ParticleSettings& Settings() const { return emitter_.Settings(); }

    /// Starts a cycle from time 0 (particles alive stay).
    void Play() {
        emitter_.Play();
        played_ = true;
    }
    /// Ends emission; with `clear` the particles vanish at once.
    void Stop(bool clear = false) { emitter_.Stop(clear); }
    void Clear() { emitter_.Clear(); }
    /// Emits `count` particles now, at the object's pose.
    void Emit(int count);
    bool IsPlaying() const { return emitter_.IsPlaying(); }
    bool IsEmitting() const { return emitter_.IsEmitting(); }
    float Time() const { return emitter_.Time(); }
    void SetTime(float seconds) { emitter_.SetTime(seconds); }
    size_t ParticleCount() const { return emitter_.ParticleCount(); }

    /// This frame's hits on `other` (replaces what `out` held); returns how many.
    int GetCollisionEvents(const GameObject& other,
                           std::vector<ParticleCollisionRecord>& out) const;
    /// Every hit of this frame, in the order they happened.
    const std::vector<ParticleCollisionRecord>& CollisionEvents() const { return hits_; }

    Bounds WorldBounds() const override;
    void OnCreate() override;
    void OnEnable() override;

protected:
    void Items(std::vector<DrawItem>& out) const override;
    bool Changed() const override { return true; }
    bool Animated() const override { return true; }
    void Advance(float dt, RenderSystem& system) override;
    void FaceCamera(const CameraView& camera) override;

private:
    ParticleEmitter emitter_;
    std::vector<ParticleCollisionRecord> hits_;
    bool played_ = false;
};

class LineRenderer final : public RendererComponent {
public:
    static constexpr const char* kTypeName = "LineRenderer";

    static void Describe(Fields<LineRenderer>& f);

    /// Points, world-space flag and widths and colours from start to end.
    LineStrip& Strip() { return strip_; }
    const LineStrip& Strip() const { return strip_; }

    int PositionCount() const { return int(strip_.points.size()); }
    /// New points are at the origin.
    void SetPositionCount(int count);
    /// Ignored outside 0..PositionCount() - 1.
    void SetPosition(int index, const Vec3& position);
    Vec3 GetPosition(int index) const;
    void SetWidth(float start, float end);

    Bounds WorldBounds() const override;
    void OnCreate() override;

protected:
    void Items(std::vector<DrawItem>& out) const override;
    bool Changed() const override { return true; }
    void FaceCamera(const CameraView& camera) override;

private:
    LineStrip strip_;
};

class TrailRenderer final : public RendererComponent {
public:
    static constexpr const char* kTypeName = "TrailRenderer";

    static void Describe(Fields<TrailRenderer>& f);

    /// Lifetime of points, spacing, emitting flag, widths and colours from head to tail.
    TrailStrip& Strip() { return strip_; }
    const TrailStrip& Strip() const { return strip_; }
    /// Forgets every point left behind (a trail carried through a portal).
    void Clear() { strip_.Clear(); }

    Bounds WorldBounds() const override { return strip_.GetBounds(); }
    void OnCreate() override;

protected:
    void Items(std::vector<DrawItem>& out) const override;
    bool Changed() const override { return true; }
    bool Animated() const override { return true; }
    void Advance(float dt, RenderSystem& system) override;
    void FaceCamera(const CameraView& camera) override;

private:
    TrailStrip strip_;
};

} // namespace sm
