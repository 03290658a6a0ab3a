/*
 * Carries out a whole strike inside one FireWeapon call: move the object, flash, damage, thunder,
 * bolts, damage again. After that OnFixedUpdate just thins the lines until _showBeam runs out. The
 * bolts must be built in index order, because each branch takes its starting point from the
 * finished main bolt. _origin and _rand are working values of BuildBolt: a branch overwrites the
 * first with its own start, and the second is zeroed for each bolt.
 */
#include "game/weapons/Lightning.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/AudioController.h"
#include "game/frame/Layers.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/UFOShip.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace sm {

void Lightning::Describe(Fields<Lightning>& f) {
    f.Field("_sound", &Lightning::_sound);
    f.Field("_beams", &Lightning::_beams);
}

void Lightning::CheckLoaded(LoadContext& ctx) const {
    ctx.Require(bool(_sound), "_sound", "the thunder (a clip)");
    ctx.Require(!_beams.empty(), "_beams", "the bolts' line renderers (the main bolt first)");
    for (size_t i = 0; i < _beams.size(); ++i)
        ctx.Require(bool(_beams[i]), "_beams/" + std::to_string(i),
                    "an object with a LineRenderer");
}

void Lightning::OnCreate() {
    Instance = Ref<Lightning>(this);
    _beamCount = int(_beams.size());
    _ufoLayer = layers::kUfoShips;
}

void Lightning::FireWeapon(float posX, float posZ) {
    Transform& t = GetTransform();
    // The object keeps its own height, which sets both the length of the main bolt and the height
    // of the damage box.
    t.SetPosition(Vec3(posX, t.Position().y, posZ));
    _origin = t.Position();
    _target = Vec3(posX, kStrikeHeight, posZ);
    // A strike during an earlier one's fade starts the full 0.4 seconds again.
    _showBeam = kShowSeconds;
    SkyChanger::_lightningFlash = true;
    SkyChanger::LightUpdate(kFlashIntensity, Color(1, 1, 1, 1), kFlashMax);
    DamageObjects();
    if (AudioController* audio = AudioController::Controller.Get())
        audio->PlaySound(_sound);
    ShootBeam();
}

// The second pass finds the pieces of the storeys the first one shattered, and throws them.
void Lightning::ShootBeam() {
    for (int i = 0; i < _beamCount; ++i)
        BuildBolt(i);
    DamageObjects();
}

void Lightning::BuildBolt(int index) {
    LineRenderer* bolt = _beams[size_t(index)].Get();
    const LineRenderer* main = _beams[0].Get();
    if (!bolt || !main)
        return;
    Random& random = GetRandom();
    _rand = Vec3(0);
    const bool branch = index > 0;
    int n = 0;
    if (!branch) {
        // From a height of 30 the main bolt is 16 long and gets 48 points. Branches 1 to 3 then
        // start at points 15, 30 and 45, while branch 4 would need point 60 and is hidden.
        n = int(glm::distance(_origin, _target) * kMainDensity);
        bolt->SetWidth(kMainWidth, kMainWidth);
    } else {
        // A branch hangs from a point of the main bolt; one too short to have it shows none.
        const int from = kBranchSpacing * index;
        if (from >= main->PositionCount()) {
            bolt->SetPositionCount(0);
            return;
        }
        _origin = main->GetPosition(from);
        const int stretch = int(glm::distance(_origin, _target) * kBranchDensity);
        // The stretch adds points, not length: 11 units give 16 points, stretched to between 20
        // and 32, so the branch is more finely jagged.
        n = int(float(stretch) * random.Range(1.25f, 2.0f));
        bolt->SetWidth(kBranchWidth, kBranchWidth);
    }
    // A start almost at the target would round down to no points, yet the main bolt's last point
    // is written below.
    n = std::max(n, 1);
    bolt->SetPositionCount(n);
    // The offset is a random walk: each point drifts from the straight line by the last
    // point's drift and a step more. Branches wander wider across.
    const float across = branch ? 0.5f : 0.1f;
    for (int k = 0; k < n; ++k) {
        const float t = std::clamp(float(k) / float(n), 0.0f, 1.0f);
        const Vec3 base = _origin + (_target - _origin) * t;
        const float x = random.Range(-across, across);
        const float y = random.Range(-0.1f, 0.1f);
        const float z = random.Range(-across, across);
        _rand += Vec3(x, y, z);
        // The first point carries no drift, so a branch stays joined to the main bolt.
        bolt->SetPosition(k, k == 0 ? _origin : base + _rand);
    }
    // The loop's t stops at (n - 1) / n and drift is added on top, so the main bolt's end has to
    // be set onto the target.
    if (!branch)
        bolt->SetPosition(n - 1, _target);
}

void Lightning::OnFixedUpdate() {
    if (_showBeam <= 0)
        return;
    _showBeam -= GetTime().DeltaTime();
    if (_showBeam <= 0) {
        SetWidths(0, 0, 0);
        return;
    }
    // With 0.1 seconds left f is 0.25: the main bolt is 0.25 wide, and branches taper from 0.125
    // to nothing.
    const float f = _showBeam / kShowSeconds;
    SetWidths(f, f * kBranchWidth, 0);
}

void Lightning::SetWidths(float main, float branchStart, float branchEnd) {
    for (int i = 0; i < _beamCount; ++i)
        if (LineRenderer* bolt = _beams[size_t(i)].Get()) {
            if (i == 0)
                bolt->SetWidth(main, main);
            else
                bolt->SetWidth(branchStart, branchEnd);
        }
}

void Lightning::DamageObjects() {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return;
    const Transform& t = GetTransform();
    // For an upright object at height 30 the centre is at 17.5, so the box runs from -12.5 to 47.5
    // in height.
    const Vec3 centre = t.Position() - t.Up() * kBoxDrop;
    for (Collider* collider : physics->OverlapBox(centre, kBoxHalfExtents, math::Identity())) {
        GameObject& hit = collider->GetGameObject();
        if (BuildingBlock* block = hit.GetComponent<BuildingBlock>())
            block->Shatter(0);
        // A storey that has a body goes on to be thrown as well. A saucer needs a body too, or the
        // loop moves on before Blasted is reached.
        Rigidbody* body = hit.GetComponent<Rigidbody>();
        if (!body)
            continue;
        const Vec3 at = collider->GetTransform().Position();
        // The throw points away from the middle of the box, so bodies above it fly up and those
        // below it are driven down.
        if (hit.Layer() != _ufoLayer)
            body->AddForce(math::Normalized(at - centre) * kThrow, ForceMode::Impulse);
        else if (UFOShip* ship = hit.GetComponent<UFOShip>())
            ship->Blasted(at);
    }
}

} // namespace sm
