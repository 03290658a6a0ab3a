#pragma once
// A street's traffic: fills the street with cars when the scene starts, then sends a new car
// in from one end or the other every second or two. A storey of the street that breaks
// switches it to winding down: a last round of attempts at the usual rhythm, then silence.

#include "engine/scene/GameObject.h"

#include <utility>
#include <vector>

namespace sm {

class Car;

class CarManager : public Component {
public:
    static constexpr const char* kTypeName = "CarManager";
    /// Spacing of the cars along the street when it is filled.
    static constexpr float kFillSpacing = 8;
    /// The most cars level data may put on one street.
    static constexpr int kMostCars = 200;

    Ref<Transform> _leftSpawnNode;
    Ref<Transform> _rightSpawnNode;
    /// Car templates, each with a Car on its own object.
    std::vector<Ref<GameObject>> _carObjects;
    float _spawnMin = 1;
    float _spawnMax = 2.5f;
    int _maxCars = 10;
    bool _raycastSpawn = false;
    bool _randomSpawnAtStart = true;

    float _spawnTime = 0;

    static void Describe(Fields<CarManager>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnStart() override;
    void OnFixedUpdate() override { CheckSpawn(); }

    bool StopSpawn() const { return stopSpawn_; }
    void SetStopSpawn(bool stop) { stopSpawn_ = stop; }

    /// Fills the street: half the cars in the left node's lane, half in the right's.
    void Spawn();

    /// Where `point` lies along the street. A street runs along world x or world z, whichever
    /// its nodes lie farther apart on (a side-on strip runs along x; the grid's quarter-turned
    /// blocks give streets along both), and this grows from the left node towards the right.
    float Along(const Vec3& point) const;
    /// `lane` (a point of a lane, usually its node) moved along the street to `along`.
    Vec3 OnLane(const Vec3& lane, float along) const;
    /// A car here has driven a unit or more past either end.
    bool PastEnd(const Vec3& point) const;
    /// Whether `point` lies on the street's ground: not past either end, and no farther to
    /// either side of the line between the nodes than half the street's length and a unit (a
    /// grid's streets cross the whole city, so this is the city's square around each).
    bool Holds(const Vec3& point) const;
    /// One step of the spawning rhythm.
    void CheckSpawn();

private:
    Car* DrawTemplate();
    /// A car of `prototype` at `position` with the node's turn, linked to this street.
    Car* Place(Car& prototype, const Vec3& position, const Transform& node);
    /// Where a ray from `from` straight down meets the ground, if it does within `length`.
    bool GroundBelow(const Vec3& from, float length, Vec3& point) const;
    /// The world axis the street runs along (0 for x, 2 for z) and its sense, from its nodes.
    std::pair<int, float> Axis() const;

    bool stopSpawn_ = false;
};

} // namespace sm
