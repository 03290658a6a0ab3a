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
#include "game/ui/Graphics.h"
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
    f.Field("_coarseBlocks", &BuildingBlock::_coarseBlocks);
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
    for (size_t i = 0; i < _coarseBlocks.size(); ++i)
        if (!_coarseBlocks[i] || _coarseBlocks[i]->ActiveSelf()) {
            LoadContext::Scope at(ctx, "_coarseBlocks");
            LoadContext::Scope entry(ctx, i);
            ctx.Fail("an inactive shattered version (an object whose children are its pieces)");
        }
}

void BuildingBlock::SetCutsApart(GameObject& storeyTemplate) {
    BuildingBlock* block = storeyTemplate.GetComponentInChildren<BuildingBlock>(true);
    if (!block || !storeyTemplate.IsTemplate())
        return;
    Scene& scene = storeyTemplate.GetScene();
    for (const Ref<GameObject>& ref : block->_coarseBlocks) {
        GameObject* cut = ref.Get();
        if (!cut || !cut->IsTemplate() || !cut->Parent())
            continue;
        GameObject& apart = scene.CreateTemplate(storeyTemplate.Name() + "/" + cut->Name());
        cut->GetTransform().SetParent(&apart.GetTransform(), false);
    }
}

GameObject* BuildingBlock::ShatteredForLevel() {
    GameObject* full = _shatteredBlock.Get();
    size_t level = Graphics::Level(GetEngine());
    if (level >= _coarseBlocks.size() || !_coarseBlocks[level])
        return full;
    Transform* hanger = full ? full->GetTransform().Parent() : nullptr;
    const Transform& self = GetTransform();
    GameObject& cut =
        GetScene().Instantiate(*_coarseBlocks[level], self.Position(), self.Rotation(), hanger);
    cut.SetActive(true);
    // Explosions push the fresh pieces, and a falling part weighs its blocks, by these bodies.
    _shatteredBlock = &cut;
    _childRigidbodies.clear();
    CollectBodies(cut, _childRigidbodies);
    if (DebrisManager* registry = DebrisManager::Instance.Get())
        registry->Register(cut);
    return &cut;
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
    GameObject* shattered = ShatteredForLevel();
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
