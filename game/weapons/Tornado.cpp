/*
 * Runs the funnel from firing to recycling. Firing sets the life `_currentLength` and the target
 * `_setPos`; each OnUpdate then counts the life down, lets the joints chase the target, fades,
 * spins and sweeps when the interval is due. FindBlocks picks the centre of a sweep and MoveBody
 * supplies the push for a loose body. The opacity of the shared `_mat` doubles as state: once the
 * life is over, its fall to 0 sends the tornado back to the pool.
 */
#include "game/weapons/Tornado.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "game/frame/AudioController.h"
#include "game/input/InputProcess.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm {

namespace {
constexpr const char* kOpacity = "_Opacity";
} // namespace

void Tornado::Describe(Fields<Tornado>& f) {
    WeaponBase::Describe(f);
    AreaSweep::DescribeSweep(f, sweep::kTornado);
    f.Field("_joints", &Tornado::_joints);
    f.Field("_rend", &Tornado::_rend);
    f.Field("_length", &Tornado::_length);
    f.Field("_sound", &Tornado::_sound);
    f.Field("_spin", &Tornado::_spin);
}

void Tornado::CheckLoaded(LoadContext& ctx) const {
    CheckWeapon(ctx);
    CheckSweep(ctx, sweep::kTornado);
    // MoveBody draws joint indices from 1 to 4, so the funnel needs joints 0 to 4.
    ctx.Require(_joints.size() >= kMinJoints &&
                    std::all_of(_joints.begin(), _joints.end(),
                                [](const Ref<Transform>& j) { return bool(j); }),
                "_joints", "at least five joints of the funnel, bottom to top");
    ctx.Require(bool(_rend) && _rend->SharedMaterial() != nullptr, "_rend",
                "the funnel's renderer, with a material");
    ctx.Require(_length >= 0, "_length", "a life of 0 seconds or more");
    ctx.Require(bool(_sound), "_sound", "the sound of the tornado (a clip)");
}

void Tornado::OnCreate() {
    _particleSystems.Collect(GetGameObject());
    RendererComponent* rend = _rend.Get();
    if (!rend)
        return;
    // One material for the whole funnel, so that it fades as one.
    std::shared_ptr<Material> shared = rend->SharedMaterial();
    _mat = rend->GetMaterial();
    // Renderers that drew the same material as `_rend` switch to `_mat`; those with another
    // material keep theirs and do not fade.
    for (RendererComponent* r : GetGameObject().GetComponentsInChildren<RendererComponent>())
        if (r->SharedMaterial() == shared)
            r->SetSharedMaterial(_mat);
}

float Tornado::Opacity() const {
    return _mat ? _mat->GetFloat(kOpacity, 1) : 0;
}

void Tornado::SetOpacity(float o) {
    if (_mat)
        _mat->SetFloat(kOpacity, o);
}

void Tornado::Initialise() {
    _currentCount = 0;
    // The fade-in starts from here. The life is not set here but by the firing methods.
    SetOpacity(0);
    PlayParticles();
}

void Tornado::PlayParticles() {
    _particleSystems.Restart();
}

void Tornado::StopPlayingParticles() {
    _particleSystems.Stop();
}

void Tornado::FireWeapon2D(InputProcess& inputProcess) {
    if (Camera* camera = inputProcess.GetCamera())
        SetTornadoPosition(
            camera->ScreenToWorldPoint(Vec3(GetEngine().GetPointer().Position(), 0)));
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
    _currentLength = _length;
}

void Tornado::SetTornadoPosition(const Vec3& newPos) {
    _setPos = Vec3(newPos.x, kHeight, 0);
    GetTransform().SetPosition(_setPos);
    // Runs bottom to top, so each joint reads the x its lower neighbour has just been given and
    // the column ends up straight. Joints above the foot keep their y and z.
    for (size_t i = 0; i < _joints.size(); ++i)
        if (Transform* joint = Joint(i)) {
            Transform* below = i ? Joint(i - 1) : nullptr;
            Vec3 p = joint->Position();
            joint->SetPosition(i == 0 ? _setPos
                                      : Vec3(below ? below->Position().x : p.x, p.y, p.z));
        }
}

void Tornado::FireWeapon3D(InputProcess& inputProcess) {
    RayHit hit;
    if (inputProcess.Raycast3D(hit)) {
        // The joints hang under the tornado's object but keep their place in the world: they
        // travel to the new one through MoveAround.
        std::vector<Vec3> kept;
        // A missing joint still gets an entry, so that `kept` and `_joints` share their indices.
        for (size_t i = 0; i < _joints.size(); ++i)
            kept.push_back(Joint(i) ? Joint(i)->Position() : Vec3(0));
        _setPos = Vec3(hit.point.x, kHeight, 0);
        GetTransform().SetPosition(_setPos);
        for (size_t i = 0; i < _joints.size(); ++i)
            if (Transform* joint = Joint(i))
                joint->SetPosition(kept[i]);
    }
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
    _currentLength = _length;
}

void Tornado::OnUpdate() {
    const float dt = GetTime().DeltaTime();
    // The last step usually ends just below 0, for example 0.01 - 0.02 = -0.01, which also stops
    // the sweeps in FindBlocks during the fade-out.
    if (_currentLength > 0)
        _currentLength -= dt;
    MoveAround();
    FadeInOut();
    Spin();
    _currentCount += dt;
    if (Due(_currentCount, _countToApplyForce)) {
        FindBlocks();
        _currentCount = 0;
    }
}

void Tornado::MoveAround() {
    const float dt = GetTime().DeltaTime();
    // Shares of the remaining gap closed this frame: with dt = 0.02 the foot closes 0.01 and each
    // joint above 0.04. The clamp keeps a long frame from overshooting, as dt = 0.6 would
    // otherwise give a follow of 1.2.
    const float foot = std::clamp(dt * 0.5f, 0.0f, 1.0f);
    const float follow = std::clamp(dt * 2.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < _joints.size(); ++i) {
        Transform* joint = Joint(i);
        if (!joint)
            continue;
        Vec3 p = joint->Position();
        if (i == 0) {
            joint->SetPosition(p + (_setPos - p) * foot);
        } else if (Transform* below = Joint(i - 1)) {
            p.x += (below->Position().x - p.x) * follow;
            joint->SetPosition(p);
        }
    }
    Random& random = GetRandom();
    // The draw gives 1 to 9, so the target shifts in about one frame of nine, whatever the frame's
    // length.
    if (random.Range(1, 10) != 1)
        return;
    const float r = random.Range(-2.5f, 2.5f);
    // The band is tested before the step: from x = 9 a step of 2.5 leads to 11.5, and from there
    // only steps to the left are taken.
    if ((r < 0 && _setPos.x > -kBand) || (r > 0 && _setPos.x < kBand))
        _setPos.x += r;
}

void Tornado::FadeInOut() {
    const float dt = GetTime().DeltaTime();
    const float o = Opacity();
    // Fading in takes 4 seconds from 0 to 1 and fading out 2 seconds. A life of 2 seconds
    // therefore peaks at about 0.5 and is gone 1 second later.
    if (_currentLength > 0) {
        if (o < 1)
            SetOpacity(o + dt * 0.25f);
        return;
    }
    // At 0 the end has already been handled, so a further update does not recycle again.
    if (o <= 0)
        return;
    SetOpacity(o - dt * 0.5f);
    if (Opacity() <= 0) {
        StopPlayingParticles();
        Recycle();
    }
}

void Tornado::Spin() {
    const Quat turn = math::Euler(0, _spin * GetTime().DeltaTime(), 0);
    for (size_t i = 0; i < _joints.size(); ++i)
        if (Transform* joint = Joint(i))
            joint->SetLocalRotation(joint->LocalRotation() * turn);
}

void Tornado::FindBlocks() {
    // A life of 15 seconds gets its first sweep after about 4 seconds; the default of 5 is within
    // the limit from the start.
    if (!(_currentLength >= 0 && _currentLength <= kLatestSweepLife))
        return;
    Transform* centre = Joint(size_t(GetRandom().Range(1, 4)));
    if (centre)
        Sweep(*this, centre->Position(), sweep::kTornado);
}

// Pulls the body towards a point 10 units above a random joint from 1 to 4, at 0.1 to 3 times
// `_force`, and adds a sideways push of up to 50 either way. Applied as an acceleration, it moves
// light and heavy bodies alike.
void Tornado::MoveBody(Rigidbody& body) {
    Random& random = GetRandom();
    Transform* joint = Joint(size_t(random.Range(1, 5)));
    const float k = random.Range(0.1f, 3.0f);
    const float w = random.Range(-50.0f, 50.0f);
    if (!joint)
        return;
    const Transform& t = GetTransform();
    Vec3 u = joint->Position() + t.Up() * 10.0f - body.GetTransform().Position();
    const float d = glm::length(u);
    // A body practically at the point has no direction to normalise; it gets the sideways push
    // alone instead of a division by zero.
    u = d > 1e-6f ? u / d : Vec3(0);
    body.AddForce(u * (_force * k) + t.Right() * w, ForceMode::Acceleration);
}

} // namespace sm
