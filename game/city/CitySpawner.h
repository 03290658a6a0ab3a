#pragma once
// Fills a strip of the city with building templates by rejection sampling: a random spot is
// taken when no collider lies in the band above it, and the strip is full once 100 spots in a
// row have been turned down. A building that does not fill the band above its own spot ends
// the strip where it stands (with a warning), as the strip would otherwise never fill.

#include "engine/scene/GameObject.h"

#include <array>
#include <vector>

namespace sm {

class BuildingToSpawn;
class CarManager;
class Collider;
class PhysicsSystem;

class CitySpawner : public Component {
public:
    static constexpr const char* kTypeName = "CitySpawner";

    /// One set of building templates.
    struct CityType {
        std::vector<Ref<BuildingToSpawn>> _buildingsToSpawn;
    };

    static constexpr int kAttempts = 100;

    std::vector<CityType> _cityTypes;
    /// The traffic of the strip's street, handed to every building placed; may be empty.
    Ref<CarManager> _carManager;
    /// Which city type is used; always the first.
    int _selectedCity = 0;
    /// Overlap results, made once so that the placement loop allocates nothing.
    std::array<Collider*, 50> _colliders{};

    static void Describe(Fields<CitySpawner>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;

private:
    /// Whether the building just placed at `spot` turns that spot down; says so when not.
    bool BlocksItsSpot(PhysicsSystem& physics, const BuildingToSpawn& building, const Vec3& spot);
};

/// A city type in level data: {"_buildingsToSpawn": ["@Shop", "@Tower"]}.
template <> struct FieldCodec<CitySpawner::CityType> {
    static void Load(const Json& j, CitySpawner::CityType& out, LoadContext& ctx);
    static void Copy(const CitySpawner::CityType& src, CitySpawner::CityType& dst,
                     const CloneMap& map);
    static Json Dump(const CitySpawner::CityType& v);
};

} // namespace sm
