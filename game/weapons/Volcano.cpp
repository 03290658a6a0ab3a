/*
 * Runs an eruption as a chain of states in which no state names its successor: Rise raises the
 * cone's scale, Flow spends the lava time and Fire counts fireballs up, and CheckState reads those
 * values at the next step to move on. Sink then waits and lowers the whole object. Initialise
 * rewinds the values and the lava vector, and relies on OnCreate having read that vector before
 * any lava ran.
 */
#include "game/weapons/Volcano.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"

#include <algorithm>

namespace sm {

void Volcano::Describe(Fields<Volcano>& f) {
    WeaponBase::Describe(f);
    f.Field("_fireballSystem", &Volcano::_fireballSystem);
    f.Field("_smoke", &Volcano::_smoke);
    f.Field("_ballsToFire", &Volcano::_ballsToFire);
    f.Field("_volcanoMesh", &Volcano::_volcanoMesh);
    f.Field("_yScale", &Volcano::_yScale);
    f.Field("_flowEnd", &Volcano::_flowEnd);
    f.Field("_fireBallTimer", &Volcano::_fireBallTimer);
    f.Field("_fireBall", &Volcano::_fireBall);
    f.Field("_rise", &Volcano::_rise);
    f.Field("_fire", &Volcano::_fire);
}

void Volcano::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    ctx.Require(bool(_fireballSystem), "_fireballSystem",
                "the burst at the crater for each fireball (a particle effect inside it)");
    ctx.Require(bool(_smoke), "_smoke", "the crater's smoke (a particle effect inside it)");
    // The count is a divisor in Fire, and with 0 CheckState would go straight to Sink.
    ctx.Require(_ballsToFire >= 1 && _ballsToFire <= 100, "_ballsToFire",
                "from 1 to 100 fireballs an eruption");
    const Transform* cone = _volcanoMesh.Get();
    ctx.Require(cone != nullptr, "_volcanoMesh", "the cone (an object inside it)");
    if (cone) {
        const MeshRenderer* rend = cone->GetGameObject().GetComponent<MeshRenderer>();
        ctx.Require(rend && rend->SharedMaterial() &&
                        rend->SharedMaterial()->Properties().Has(kFlowPos),
                    "_volcanoMesh",
                    "a cone with a mesh renderer whose material has \"_FlowPos\" (a vector)");
    }
    // With a full height of 0.1 or less the flat cone would already count as risen, and Rise would
    // be skipped.
    ctx.Require(_yScale > kRisenMargin && _yScale <= 100, "_yScale",
                "a full height scale above 0.1 and at most 100");
    ctx.Require(_fireBallTimer >= 0 && _fireBallTimer <= 60, "_fireBallTimer",
                "from 0 to 60 seconds over which an eruption's fireballs are spread");
    ctx.Require(bool(_fireBall), "_fireBall", "the fireball (an object with a Fireball)");
    ctx.Require(bool(_rise), "_rise", "the rumble as it rises (a clip)");
    ctx.Require(bool(_fire), "_fire", "the sound of each fireball (a clip)");
}

void Volcano::OnCreate() {
    Transform* cone = _volcanoMesh.Get();
    RendererComponent* rend = cone ? cone->GetGameObject().GetComponent<MeshRenderer>() : nullptr;
    _rend = Ref<RendererComponent>(rend);
    if (!rend)
        return;
    _mat = rend->GetMaterial();
    if (_mat)
        _flowStart = _mat->Properties().GetVector(kFlowPos);
}

void Volcano::Initialise() {
    _ballsFireCurrent = 0;
    _state = VolcanoState::Rise;
    _flowTimer = kFlowTime;
    _waitToSink = kWaitToSink;
    _fireBallTimerVar = 0;
    SetHeight(0);
    if (_mat)
        _mat->SetVector(kFlowPos, _flowStart);
    if (ParticleSystem* smoke = _smoke.Get()) {
        smoke->Clear();
        smoke->Play();
    }
}

void Volcano::FireWeapon2D(InputProcess& inputProcess) {
    if (Camera* camera = inputProcess.GetCamera()) {
        const Vec3 p = camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0));
        GetTransform().SetPosition(Vec3(p.x, kSideOnHeight, kSideOnDepth));
    }
    AudioController::Play(_rise);
}

void Volcano::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit))
        GetTransform().SetPosition(hit.point);
    AudioController::Play(_rise);
}

float Volcano::Height() const {
    const Transform* cone = _volcanoMesh.Get();
    return cone ? cone->LocalScale().y : 0;
}

void Volcano::SetHeight(float h) {
    if (Transform* cone = _volcanoMesh.Get()) {
        Vec3 s = cone->LocalScale();
        cone->SetLocalScale(Vec3(s.x, h, s.z));
    }
}

float Volcano::FlowPos() const {
    return _mat ? _mat->Properties().GetVector(kFlowPos).y : 0;
}

// The fireball count is tested first, so sinking lasts once it is reached. With the default
// _yScale of 1.4 the cone counts as risen from 1.3; without a cone the height reads 0 and the
// state would stay at Rise.
void Volcano::CheckState() {
    if (_ballsFireCurrent >= _ballsToFire)
        _state = VolcanoState::Sink;
    else if (Height() < _yScale - kRisenMargin)
        _state = VolcanoState::Rise;
    else
        _state = _flowTimer > 0 ? VolcanoState::Flow : VolcanoState::Fire;
}

void Volcano::OnFixedUpdate() {
    CheckState();
    const float dt = GetTime().DeltaTime();
    switch (_state) {
    case VolcanoState::Rise:
        Rise(dt);
        break;
    case VolcanoState::Flow:
        Flow(dt);
        break;
    case VolcanoState::Fire:
        Fire(dt);
        break;
    case VolcanoState::Sink:
        Sink(dt);
        break;
    }
}

void Volcano::Rise(float dt) {
    const float h = Height();
    // The cone gains a share of the height still missing, so it nears _yScale without reaching it,
    // which is why kRisenMargin exists. With a step of 0.02 s the share is 0.01, and a height of
    // 1.4 is within 0.1 after 263 steps, about 5 s.
    SetHeight(h + (_yScale - h) * std::clamp(dt * 0.5f, 0.0f, 1.0f));
    // The rumble fades as the cone grows: with the default height from about 0.28 down to 0.02.
    ShakeManager::ShakeCamera(GetRandom(), (_yScale - Height()) / 5);
}

void Volcano::Flow(float dt) {
    if (_mat) {
        Vec4 flow = _mat->Properties().GetVector(kFlowPos);
        // The lava slows as it runs and stops short of _flowEnd when the time is up. From 0
        // towards -15 in steps of 0.02 s, two seconds leave 0.98 to the power 100, about 0.13, of
        // the way, so it ends near -13.
        flow.y += (_flowEnd - flow.y) * std::clamp(dt, 0.0f, 1.0f);
        _mat->SetVector(kFlowPos, flow);
    }
    // Counted down even without a material, so the eruption still moves on to Fire.
    _flowTimer -= dt;
}

void Volcano::Fire(float dt) {
    // The timer starts at 0 and the test is for below 0, so the first step here only counts down
    // and the second throws. By default the gap is 0.5 / 3, about 0.167 s, which at 0.02 s a step
    // means a fireball every 9 steps. After the last one CheckState turns to Sink without waiting
    // out the gap.
    if (_fireBallTimerVar < 0 && ++_ballsFireCurrent <= _ballsToFire) {
        _fireBallTimerVar = _fireBallTimer / float(_ballsToFire);
        ThrowFireball();
    }
    _fireBallTimerVar -= dt;
    ShakeManager::ShakeCamera(GetRandom(), 0.2f);
}

// Where the fireballs fall does not depend on where the volcano stands.
void Volcano::ThrowFireball() {
    if (ParticleSystem* burst = _fireballSystem.Get())
        burst->Play();
    const float x = float(GetRandom().Range(kDropLeft, kDropRight));
    if (PoolManager* pool = PoolManager::Instance.Get())
        pool->NewObject(_fireBall.Get(), Vec3(x, kDropHeight, 0), math::Identity());
    AudioController::Play(_fire);
}

void Volcano::Sink(float dt) {
    if (_waitToSink > 0) {
        _waitToSink -= dt;
        return;
    }
    if (ParticleSystem* smoke = _smoke.Get())
        smoke->Stop();
    // The whole object goes down, 1 unit a second, and the cone keeps its scale.
    GetTransform().SetPosition(GetTransform().Position() - Vec3(0, dt, 0));
    const RendererComponent* rend = _rend.Get();
    // A missing renderer counts as out of sight, since otherwise the volcano would sink without
    // end.
    if (!rend || !rend->IsVisible())
        Recycle();
}

} // namespace sm
