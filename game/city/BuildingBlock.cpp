#include "game/city/BuildingBlock.h"

#include "engine/physics/PhysicsSystem.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/CombineShatterMesh.h"
#include "game/city/DebrisManager.h"
#include "game/city/PieceRigidbody.h"
#include "game/frame/AudioController.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/traffic/CarManager.h"
#include "game/weapons/C4.h"

#include <glm/geometric.hpp>

namespace sm {

namespace {
// Cities on the raised ground are where nothing burns.
bool FireproofCity(int city) {
    return city >= 6 && city <= 8;
}
constexpr float kFireCeiling = 15;

// Bodies on `o` and below it, skipping objects switched off. Switches are read rather than
// activity in the hierarchy: while a storey is being cloned, its block is created before its
// siblings have been switched on in turn.
void CollectBodies(const GameObject& o, std::vector<Ref<Rigidbody>>& out) {
    if (!o.ActiveSelf())
        return;
    if (Rigidbody* rb = o.GetComponent<Rigidbody>())
        out.emplace_back(rb);
    for (Transform* child : o.GetTransform().Children())
        CollectBodies(child->GetGameObject(), out);
}
} // namespace

void BuildingBlock::Describe(Fields<BuildingBlock>& f) {
    f.Field("_shatteredBlock", &BuildingBlock::_shatteredBlock);
    f.Field("_forceRequiredToShatter", &BuildingBlock::_forceRequiredToShatter);
    f.Field("_damagedPSPrefab", &BuildingBlock::_damagedPSPrefab);
    f.Field("_firePSPrefab", &BuildingBlock::_firePSPrefab);
    f.Field("_nextSection", &BuildingBlock::_nextSection);
    f.Field("_roofPrefab", &BuildingBlock::_roofPrefab);
    f.Field("CarManager", &BuildingBlock::CarManager);
    f.Field("_collapse", &BuildingBlock::_collapse);
    f.Method("Shatter", &BuildingBlock::Shatter);
}

void BuildingBlock::CheckLoaded(LoadContext& ctx) const {
    if (!_shatteredBlock) {
        LoadContext::Scope at(ctx, "_shatteredBlock");
        ctx.Fail("the block's shattered version (an object whose children are its pieces)");
    }
    if (!_damagedPSPrefab) {
        LoadContext::Scope at(ctx, "_damagedPSPrefab");
        ctx.Fail("the effect played where the block shatters (an object with a pooled effect)");
    }
    if (_shatteredBlock->GetTransform().IsChildOf(GetTransform())) {
        LoadContext::Scope at(ctx, "_shatteredBlock");
        ctx.Fail("a shattered version outside the block's own object, which hides when it breaks");
    }
}

void BuildingBlock::OnCreate() {
    _childRigidbodies.clear();
    if (GameObject* shattered = _shatteredBlock.Get())
        CollectBodies(*shattered, _childRigidbodies);
}

void BuildingBlock::OnCollisionEnter(const Collision& collision) {
    if (_shattered)
        return;
    if (glm::length(collision.impulse) >= _forceRequiredToShatter)
        Shatter(0);
    else
        Crush(collision.gameObject);
}

// Charges the level data put under the storey would vanish with it; they go off instead, out
// in the open where they were. The storey, already shattered but still there, is found by
// their blasts again, which throw its fresh pieces. Charges a player places are held by a
// joint, not put under a storey, so they are not met here.
void BuildingBlock::DetonateChargesUnder() {
    for (C4* charge : GetGameObject().GetComponentsInChildren<C4>()) {
        charge->GetTransform().SetParent(nullptr, true);
        charge->Detonate();
    }
}

// Loose rubble bears no storey: one coming down goes through it to what holds, the ground or
// a standing storey, and breaks there. Under the falling storey, the piece is out of sight.
void BuildingBlock::Crush(GameObject* other) {
    if (!_collapse || !other || other->Layer() != layers::kPieces ||
        !other->GetComponent<PieceRigidbody>())
        return;
    const GameObject* parent = GetGameObject().Parent();
    if (parent && parent->GetComponentInParent<Rigidbody>())
        GetScene().Destroy(*other);
}

void BuildingBlock::Shatter(int damage) {
    if (_shattered)
        return;
    if (damage >= 1) {
        _HP -= damage;
        if (_HP > 0)
            return;
    }
    Transform& self = GetTransform();
    GameObject* shattered = _shatteredBlock.Get();
    if (shattered) {
        shattered->SetActive(true);
        shattered->GetTransform().SetPose(self.Position(), self.Rotation());
    }
    PoolManager* pool = PoolManager::Instance.Get();
    if (pool && shattered)
        pool->NewObject(_damagedPSPrefab.Get(), shattered->GetTransform().Position(),
                        math::Identity());
    if (shattered)
        for (PieceRigidbody* piece : shattered->GetComponentsInChildren<PieceRigidbody>()) {
            piece->Release();
            CombineShatterMesh::_pieceRigidbodies.emplace_back(piece);
            ++piecesReleased_;
        }
    _shattered = true;

    if (self.Position().y < kFireCeiling && _firePSPrefab &&
        GetEngine().GetRandom().Range(0, 10) >= 6 && !FireproofCity(CityController::_currentCity) &&
        pool)
        pool->NewObject(_firePSPrefab.Get(), self.Position(), math::Identity());

    if (AudioController* audio = AudioController::Controller.Get())
        audio->BuildingBreakAt(self.Position());

    DetonateChargesUnder();
    GetGameObject().SetActive(false);
    if (sm::CarManager* street = CarManager.Get())
        street->SetStopSpawn(true);
    if (BuildingSpawner* building = Building.Get())
        building->Collapse(*this);
}

} // namespace sm
