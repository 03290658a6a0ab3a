#pragma once
// A volcano: a cone grows out of the ground at the tapped point while the camera rumbles, lava
// runs down its flanks, it throws a few fireballs that drop onto the city, waits, then sinks
// back into the ground and returns to the pool once out of sight. A small state machine runs
// at every fixed step; the state is recomputed at the start of each step from three counts:
// fireballs thrown, the cone's height and the lava time left.
//
// The lava is drawn by the cone's material (shader "Flow"): the y of its vector "_FlowPos" is
// how far down the flanks it has run. The volcano moves it on its renderer's own copy.

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "game/input/WeaponBase.h"
#include "game/weapons/Fireball.h"

#include <memory>

namespace sm {

class Volcano : public WeaponBase {
public:
    static constexpr const char* kTypeName = "Volcano";
    static constexpr const char* kFlowPos = "_FlowPos";
    /// Side-on, the cone stands this high and this far back, at the tapped x.
    static constexpr float kSideOnHeight = 14.2f;
    static constexpr float kSideOnDepth = 23;
    /// Seconds of lava flow and of waiting before the sinking, in each eruption.
    static constexpr float kFlowTime = 2;
    static constexpr float kWaitToSink = 3;
    /// Fireballs fall at z = 0 from this height, at a whole x in [kDropLeft, kDropRight).
    static constexpr float kDropHeight = 50;
    static constexpr int kDropLeft = -13;
    static constexpr int kDropRight = 13;
    /// The cone counts as risen this far below its full height scale.
    static constexpr float kRisenMargin = 0.1f;

    enum class VolcanoState { Rise = 0, Flow = 1, Fire = 2, Sink = 3 };

    Ref<ParticleSystem> _fireballSystem;
    /// The crater's plume: it smokes from the first use until the cone starts to sink.
    Ref<ParticleSystem> _smoke;
    int _ballsToFire = 3;
    Ref<Transform> _volcanoMesh;
    float _yScale = 1.4f;
    float _flowEnd = -15;
    float _fireBallTimer = 0.5f;
    Ref<Fireball> _fireBall;
    ClipPtr _rise;
    ClipPtr _fire;

    Ref<RendererComponent> _rend;
    VolcanoState _state = VolcanoState::Rise;
    float _flowTimer = kFlowTime;
    float _waitToSink = kWaitToSink;
    float _fireBallTimerVar = 0;
    int _ballsFireCurrent = 0;

    static void Describe(Fields<Volcano>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnFixedUpdate() override;

    /// A new eruption from the start: flat cone, no fireballs, full lava and waiting times,
    /// the lava back at the crater.
    void Initialise() override;
    void CheckState();
    /// The y of "_FlowPos" on the cone's own material.
    float FlowPos() const;

protected:
    void FireWeapon2D(InputProcess& inputProcess) override;
    void FireWeapon3D(InputProcess& inputProcess) override;

private:
    void Rise(float dt);
    void Flow(float dt);
    void Fire(float dt);
    void Sink(float dt);
    void ThrowFireball();
    float Height() const;
    void SetHeight(float h);

    std::shared_ptr<Material> _mat;
    /// "_FlowPos" as the level data gave it: where each eruption's lava starts.
    Vec4 _flowStart{0};
};

} // namespace sm
