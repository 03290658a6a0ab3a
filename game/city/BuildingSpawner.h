#pragma once
// Builds one building where it stands: a random number of identical storeys stacked on each
// other's top section, all at one random yaw, and a roof on the last one. It keeps the stack
// it built, so that when a storey breaks, what stood on it (the storeys above, the roof and
// the signs on them) can come down as one body without a search of the scene.

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <vector>

namespace sm {

class BuildingBlock;
class CarManager;
class Rigidbody;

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

    /// `load` (a sign, say) stands on the building: on the highest part of the stack whose
    /// foot is not above the load's own position. It falls with that part and breaks with it.
    void Carry(GameObject& load);
    /// One of its blocks has just shattered: what stood on it loses its hold. The part above
    /// it, if that block lets it (_collapse), falls as one rigid body together with everything
    /// on it; the loads on the shattered block break with it.
    void Collapse(const BuildingBlock& shattered);

private:
    /// One part of the stack: a storey, or the roof on top.
    struct Part {
        Ref<GameObject> root;
        Ref<BuildingBlock> block;
        bool roof = false;
    };
    struct Load {
        Ref<GameObject> object;
        size_t on = 0; ///< index of the part it stands on
    };

    /// The chosen storey template, or nullptr when there is none to use.
    GameObject* StoreyTemplate() const;
    /// Adds `root` (a storey or the roof just cloned) to the top of the stack, hangs its
    /// shattered version from the spawner and enters its pieces in the piece registry.
    void Stack(GameObject& root, bool roof);
    /// Makes part `from` and everything above it one falling body, moving on at the speed of
    /// the body it rode in before. False when that part cannot fall (it is broken, or its block
    /// does not collapse).
    bool Drop(size_t from);
    /// Gives `body` the weight of the unbroken parts from `from` up to, not with, `end`.
    void SetWeight(Rigidbody& body, size_t from, size_t end) const;
    /// The part of `block`, or the stack's size when it is none of this building's.
    size_t PartOf(const BuildingBlock& block) const;
    /// Puts out the windows of part `i`: a falling storey would flicker, since the night's
    /// window light is picked by where each window stands.
    void LightsOut(size_t i);

    std::vector<Part> stack_; ///< bottom first
    std::vector<Load> loads_;
    /// The storeys' material (`lit_`) with no windows lit, shared by this building's falling
    /// parts.
    std::shared_ptr<Material> lit_, dark_;
};

} // namespace sm
