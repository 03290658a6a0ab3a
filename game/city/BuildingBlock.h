#pragma once
// One storey of a building: it stands intact until something breaks it, then its prepared
// shattered version takes its place, loose pieces and all.

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/traffic/CarManager.h"

#include <vector>

namespace sm {

struct Collision;
class BuildingSpawner;
class Recyclable;

class BuildingBlock : public Component {
public:
    static constexpr const char* kTypeName = "BuildingBlock";

    /// Pieces under it; active at creation (so its bodies can be collected), hidden at start.
    Ref<GameObject> _shatteredBlock;
    float _forceRequiredToShatter = 2;
    Ref<Recyclable> _damagedPSPrefab;
    Ref<Recyclable> _firePSPrefab;
    Ref<Transform> _nextSection;
    Ref<GameObject> _roofPrefab;
    int _HP = 100;
    bool _shattered = false;
    std::vector<Ref<Rigidbody>> _childRigidbodies;
    /// The street's car spawner; set when the building is generated.
    Ref<sm::CarManager> CarManager;
    /// Falls when the block under it breaks, with everything standing on it, goes through the
    /// loose rubble it comes down on to what holds, and takes the signs on it along when it
    /// breaks itself. Off, it stays where it stood.
    bool _collapse = true;
    /// The building whose stack it is part of; set when the building is generated, empty for a
    /// block placed by itself.
    Ref<BuildingSpawner> Building;
    /// Coarser shattered versions, one per graphics level from 0 (fewer, larger pieces): the
    /// block breaks into the one of the level in force when it shatters, and into
    /// _shatteredBlock on the levels after them. Inactive originals that are only cloned.
    std::vector<Ref<GameObject>> _coarseBlocks;

    static void Describe(Fields<BuildingBlock>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;
    void OnCollisionEnter(const Collision& collision) override;

    /// Damage of 1 or more wears the hit points down and shatters at 0; 0 or less shatters at
    /// once. A shattered block ignores every later call. What stood on it then loses its hold
    /// (BuildingSpawner::Collapse).
    void Shatter(int damage);

    /// Pieces it let go of when it shattered.
    int PiecesReleased() const { return piecesReleased_; }

    /// Takes the coarser cuts of a storey template's block out of the template's tree, into
    /// templates of their own, so that clones of the storey do not copy them: they are cloned
    /// one at a time, when a storey breaks into one. Leaves cuts already apart as they are.
    static void SetCutsApart(GameObject& storeyTemplate);

private:
    /// The shattered version the graphics level in force asks for: a fresh clone of its coarser
    /// cut, which takes the place of _shatteredBlock, or _shatteredBlock itself.
    GameObject* ShatteredForLevel();
    /// Detaches the C4 charges under the block's object and sets them off.
    void DetonateChargesUnder();
    /// A falling block destroys a loose piece it comes down on.
    void Crush(GameObject* other);

    int piecesReleased_ = 0;
};

} // namespace sm
