#include "game/city/BuildingSpawner.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "game/city/BuildingBlock.h"
#include "game/city/BuildingToSpawn.h"
#include "game/city/DebrisManager.h"
#include "game/traffic/CarManager.h"

#include <string>

namespace sm {

namespace {
/// A load this little above a part's foot still stands on that part.
constexpr float kFootTolerance = 0.01f;

/// What a block's pieces weigh together: the weight of the block standing.
float Weight(const BuildingBlock& block) {
    float mass = 0;
    for (const Ref<Rigidbody>& piece : block._childRigidbodies)
        if (const Rigidbody* body = piece.Get())
            mass += body->mass;
    return mass;
}
} // namespace

void BuildingSpawner::Describe(Fields<BuildingSpawner>& f) {
    f.Field("_buildings", &BuildingSpawner::_buildings);
    f.Field("_minStories", &BuildingSpawner::_minStories);
    f.Field("_maxStories", &BuildingSpawner::_maxStories);
    f.Field("_noRoof", &BuildingSpawner::_noRoof);
    f.Field("_carManager", &BuildingSpawner::_carManager);
}

BuildingBlock* BuildingSpawner::StoreyBlock(const GameObject& storey) {
    return storey.GetComponentInChildren<BuildingBlock>(true);
}

void BuildingSpawner::LinkToStreet(GameObject& placed, const Ref<CarManager>& street) {
    if (!street)
        return;
    for (BuildingSpawner* spawner : placed.GetComponentsInChildren<BuildingSpawner>(true)) {
        if (spawner->_carManager)
            continue;
        spawner->_carManager = street;
        // The storeys it built, as building them would have linked them; the roof stays out.
        for (BuildingBlock* block : spawner->Storeys())
            if (!block->CarManager)
                block->CarManager = street;
    }
}

std::vector<BuildingBlock*> BuildingSpawner::Storeys() const {
    std::vector<BuildingBlock*> blocks;
    for (auto part = stack_.rbegin(); part != stack_.rend(); ++part)
        if (BuildingBlock* block = part->block.Get(); block && !part->roof)
            blocks.push_back(block);
    return blocks;
}

void BuildingSpawner::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_buildings", _buildings, "storey template");
    for (size_t i = 0; i < _buildings.size(); ++i) {
        LoadContext::Scope s(ctx, "_buildings");
        LoadContext::Scope at(ctx, i);
        const BuildingBlock* block = StoreyBlock(*_buildings[i]);
        if (!block)
            ctx.Fail("a storey template with a BuildingBlock on it or below it");
        // The next storey and the roof stand on it.
        if (!block->_nextSection)
            ctx.Fail("a storey whose BuildingBlock has a _nextSection");
    }
    if (_minStories < 1 && !_noRoof) {
        LoadContext::Scope s(ctx, "_minStories");
        ctx.Fail("at least 1 storey under the roof (or _noRoof set)");
    }
    if (_maxStories < _minStories) {
        LoadContext::Scope s(ctx, "_maxStories");
        ctx.Fail("a bound of at least _minStories (" + std::to_string(_minStories) + ")");
    }
    // Every storey is a clone with its pieces: a tower past this builds for minutes.
    if (_maxStories > kMostStories) {
        LoadContext::Scope s(ctx, "_maxStories");
        ctx.Fail("a bound of at most " + std::to_string(kMostStories) + " storeys");
    }
}

void BuildingSpawner::OnCreate() {
    Random& random = GetRandom();
    // Seeded from the clock's low 32 bits: spawners made within one tick build alike.
    random.Seed(static_cast<uint32_t>(GetEngine().GetClock().NowTicks()));
    _buildingRand = random.Range(0, static_cast<int>(_buildings.size()));
    int stories = random.Range(_minStories, _maxStories);
    // Turned so that the side wall the side-on camera sees is the one the key light (from the
    // upper left) reaches: turned the other way, that wall gets no key light at all below
    // 30 degrees and reads as a dark band down the facade.
    float yaw = -15.0f * static_cast<float>(random.Range(0, 4));
    GameObject* storey = StoreyTemplate();
    if (!storey)
        return;
    BuildingBlock::SetCutsApart(*storey);

    const Vec3 rot(0, yaw, 0);
    const Transform* at = &GetTransform();
    BuildingBlock* top = nullptr;
    for (int i = 0; i < stories && at; ++i) {
        InstantiateStory(*at, rot);
        top = StoreyBlock(*_building);
        at = top ? top->_nextSection.Get() : nullptr;
    }
    if (_noRoof || !top || !at)
        return;
    if (GameObject* roof = top->_roofPrefab.Get()) {
        BuildingBlock::SetCutsApart(*roof);
        Stack(GetScene().Instantiate(*roof, at->Position(), math::Euler(rot), &GetTransform()),
              true);
    }
}

GameObject* BuildingSpawner::StoreyTemplate() const {
    bool inRange = _buildingRand >= 0 && static_cast<size_t>(_buildingRand) < _buildings.size();
    return inRange ? _buildings[_buildingRand].Get() : nullptr;
}

void BuildingSpawner::InstantiateStory(const Transform& pos, const Vec3& rot) {
    GameObject* original = StoreyTemplate();
    if (!original)
        return;
    GameObject* below = _building.Get();
    GameObject& storey =
        GetScene().Instantiate(*original, pos.Position(), math::Euler(rot), &GetTransform());
    _building = &storey;
    if (BuildingBlock* block = StoreyBlock(storey))
        block->CarManager = _carManager;
    if (below)
        storey.GetTransform().SetParent(&below->GetTransform(), true);
    Stack(storey, false);
}

void BuildingSpawner::Stack(GameObject& root, bool roof) {
    BuildingBlock* block = StoreyBlock(root);
    if (!block)
        return;
    block->Building = this;
    stack_.push_back({&root, block, roof});
    // Hiding a broken part's block must not hide its pieces, nor must the parts above, or a
    // falling body, carry them along: they hang from the spawner.
    if (GameObject* shattered = block->_shatteredBlock.Get())
        shattered->GetTransform().SetParent(&GetTransform(), true);
    // Made after the registry was filled: entered here, so that a lookup finds them.
    if (DebrisManager* registry = DebrisManager::Instance.Get())
        if (const GameObject* pieces = block->_shatteredBlock.Get())
            registry->Register(*pieces);
}

void BuildingSpawner::Carry(GameObject& load) {
    float y = load.GetTransform().Position().y;
    size_t on = stack_.size();
    for (size_t i = 0; i < stack_.size(); ++i)
        if (const GameObject* root = stack_[i].root.Get();
            root && root->GetTransform().Position().y <= y + kFootTolerance)
            on = i;
    if (on < stack_.size())
        loads_.push_back({&load, on});
}

size_t BuildingSpawner::PartOf(const BuildingBlock& block) const {
    for (size_t i = 0; i < stack_.size(); ++i)
        if (stack_[i].block.Get() == &block)
            return i;
    return stack_.size();
}

void BuildingSpawner::Collapse(const BuildingBlock& shattered) {
    size_t at = PartOf(shattered);
    if (at == stack_.size())
        return;
    for (const Load& load : loads_)
        if (GameObject* object = load.object.Get(); object && load.on == at && shattered._collapse)
            object->SetActive(false);
    GameObject* root = stack_[at].root.Get();
    Rigidbody* carrier = root ? root->GetComponent<Rigidbody>() : nullptr;
    bool top = at + 1 == stack_.size();
    // The falling part it was the foot of has moved on to a body of its own, or ends here:
    // the body holds nothing any more.
    if (bool dropped = !top && Drop(at + 1); carrier && (dropped || top))
        GetScene().Destroy(*carrier);
}

bool BuildingSpawner::Drop(size_t from) {
    GameObject* root = stack_[from].root.Get();
    const BuildingBlock* foot = stack_[from].block.Get();
    if (!root || !foot || foot->_shattered || !foot->_collapse)
        return false;
    Rigidbody* carrier = root->GetComponentInParent<Rigidbody>();
    Vec3 velocity = carrier ? carrier->Velocity() : Vec3(0);
    Transform& unit = root->GetTransform();
    unit.SetParent(&GetTransform(), true);
    // Up to the next broken part: what stands above that is held by nothing of this one. The
    // storeys hang from each other already; the roof and the loads join them.
    size_t end = from + 1;
    while (end < stack_.size() && stack_[end].block && !stack_[end].block->_shattered)
        ++end;
    for (size_t i = from + 1; i < end; ++i)
        if (GameObject* part = stack_[i].root.Get(); part && !part->GetTransform().IsChildOf(unit))
            part->GetTransform().SetParent(&unit, true);
    for (const Load& load : loads_)
        if (GameObject* object = load.object.Get(); object && load.on >= from && load.on < end)
            object->GetTransform().SetParent(&unit, true);
    // The body it rode in, if any, now carries only the parts below it.
    for (size_t foot = from; carrier && foot-- > 0;)
        if (stack_[foot].root == &carrier->GetGameObject()) {
            SetWeight(*carrier, foot, from);
            break;
        }
    for (size_t i = from; i < end; ++i)
        LightsOut(i);
    Rigidbody* body = root->AddComponent<Rigidbody>();
    SetWeight(*body, from, end);
    body->SetVelocity(velocity);
    return true;
}

void BuildingSpawner::LightsOut(size_t i) {
    const BuildingBlock* block = stack_[i].block.Get();
    MeshRenderer* renderer = block ? block->GetGameObject().GetComponent<MeshRenderer>() : nullptr;
    std::shared_ptr<Material> lit = renderer ? renderer->SharedMaterial() : nullptr;
    if (!lit || lit == dark_)
        return;
    if (lit != lit_) {
        lit_ = lit;
        dark_ = std::make_shared<Material>(*lit);
        dark_->SetName(lit->Name() + " (lights out)");
        dark_->SetFloat("_WindowsLit", 0);
    }
    renderer->SetSharedMaterial(dark_);
}

void BuildingSpawner::SetWeight(Rigidbody& body, size_t from, size_t end) const {
    float mass = 0;
    for (size_t i = from; i < end; ++i)
        if (const BuildingBlock* block = stack_[i].block.Get(); block && !block->_shattered)
            mass += Weight(*block);
    if (mass > 0)
        body.SetMass(mass);
}

} // namespace sm
