#pragma once
// Builds one building where it stands: a random number of identical storeys stacked on each
// other's top section, all at one random yaw, and a roof on the last one.

#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class BuildingBlock;
class CarManager;

class BuildingSpawner : public Component {
public:
    static constexpr const char* kTypeName = "BuildingSpawner";

    /// Storey templates; each has a BuildingBlock on its root or below it.
    /// The tallest building level data may ask for (the bound _maxStories may reach).
    static constexpr int kMostStories = 40;

    std::vector<Ref<GameObject>> _buildings;
    int _minStories = 1;
    /// Excluded: the default gives one or two storeys.
    int _maxStories = 3;
    bool _noRoof = false;
    /// The traffic of the street beside the building; may be empty.
    Ref<CarManager> _carManager;

    /// The storey placed last.
    Ref<GameObject> _building;
    /// Which of _buildings this building is made of.
    int _buildingRand = 0;

    static void Describe(Fields<BuildingSpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;

    /// Places one storey at the world position of `pos`, turned by the Euler angles `rot`
    /// (degrees), on top of the storey placed before it.
    void InstantiateStory(const Transform& pos, const Vec3& rot);

    /// The block that stands for a storey: on the storey's root, else the first one below it,
    /// depth first.
    static BuildingBlock* StoreyBlock(const GameObject& storey);

    /// Gives `street` to every building spawner in `placed` that has no street yet, and to
    /// the blocks of the storeys it built. A generator that places building templates calls it: a
    /// template cannot name the scene's street itself, so without it a broken storey would stop no
    /// traffic.
    static void LinkToStreet(GameObject& placed, const Ref<CarManager>& street);

    /// The blocks of the storeys it built, top first.
    std::vector<BuildingBlock*> Storeys() const;

private:
    /// The chosen storey template, or nullptr when there is none to use.
    GameObject* StoreyTemplate() const;
};

} // namespace sm
