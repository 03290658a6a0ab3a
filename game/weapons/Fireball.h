#pragma once
// A fireball thrown by the volcano: a plain falling rigid body that breaks whatever it strikes
// through the city's own physics. After a few seconds of free fall it turns kinematic and sinks
// slowly, and it goes back to the pool once no camera sees it any more. Its first contact in a
// use plays a small pooled burst and a thud; that is all it adds to the physics.

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/frame/Recyclable.h"
#include "game/weapons/ParticleGroup.h"

namespace sm {

class Fireball : public Recyclable {
public:
    static constexpr const char* kTypeName = "Fireball";
    /// Seconds of free fall in each use.
    static constexpr float kAliveTime = 5;
    /// Units a second it sinks once its fall is over.
    static constexpr float kSinkSpeed = 1;

    /// Played where it first strikes something: a pooled effect.
    Ref<Recyclable> _impactEffect;
    ClipPtr _impactSound;

    float _aliveTime = kAliveTime;
    float _originalAliveTime = kAliveTime;
    Ref<Rigidbody> _rb;
    Ref<RendererComponent> _rend;
    bool _struck = false;

    static void Describe(Fields<Fireball>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void Initialise() override;

private:
    void Sink(float dt);
    ParticleGroup _particles;
};

} // namespace sm
