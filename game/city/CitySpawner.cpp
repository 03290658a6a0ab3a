/*
 * Fills the strip on creation by drawing a spot and a template, testing the template's footprint
 * there, and placing a copy when nothing overlaps. Physics is the only record of what is taken: a
 * placed building blocks later spots through its colliders alone, which is why each placement is
 * checked by a second query. The overlap buffer is shared by both queries and holds nothing
 * between passes. The codec reads, copies and writes the nested list of templates that a city type
 * holds.
 */
#include "game/city/CitySpawner.h"

#include "engine/core/Log.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Engine.h"
#include "game/city/BuildingSpawner.h"
#include "game/city/BuildingToSpawn.h"
#include "game/traffic/CarManager.h"

namespace sm {

namespace {
using BuildingList = std::vector<Ref<BuildingToSpawn>>;
constexpr const char* kBuildingsField = "_buildingsToSpawn";

// The strip in world space: x across the whole city, four rows of z, and the height band in
// which earlier buildings turn a spot down.
constexpr float kMinX = -25.1f;
constexpr float kMaxX = 20.1f;
constexpr int kMinZ = -2;
// Exclusive, as the row is drawn as a whole number from kMinZ up to but not including this: the
// rows are -2, -1, 0 and 1.
constexpr int kEndZ = 2;
constexpr float kTestHeight = 14.8f;
// The tested band runs from 14.3 to 15.3. Buildings are placed at kPlaceHeight, a little below it,
// so a template must reach up into the band to hold its spot.
constexpr float kTestHalfHeight = 0.5f;
constexpr float kPlaceHeight = 14.21f;
} // namespace

void FieldCodec<CitySpawner::CityType>::Load(const Json& j, CitySpawner::CityType& out,
                                             LoadContext& ctx) {
    if (!j.is_object())
        ctx.Expected("a city type ({\"_buildingsToSpawn\": [...]})", j);
    // An object without the field passes here with its list untouched; an empty list is then
    // refused by CheckLoaded.
    for (auto& [key, value] : j.items()) {
        LoadContext::Scope s(ctx, key);
        if (key != kBuildingsField)
            ctx.Fail("a field of a city type, but it has none called \"" + key +
                     "\" (fields: _buildingsToSpawn)");
        FieldCodec<BuildingList>::Load(value, out._buildingsToSpawn, ctx);
    }
}

void FieldCodec<CitySpawner::CityType>::Copy(const CitySpawner::CityType& src,
                                             CitySpawner::CityType& dst, const CloneMap& map) {
    CopyField(src._buildingsToSpawn, dst._buildingsToSpawn, map);
}

Json FieldCodec<CitySpawner::CityType>::Dump(const CitySpawner::CityType& v) {
    return {{kBuildingsField, FieldCodec<BuildingList>::Dump(v._buildingsToSpawn)}};
}

void CitySpawner::Describe(Fields<CitySpawner>& f) {
    f.Field("_cityTypes", &CitySpawner::_cityTypes);
    f.Field("_carManager", &CitySpawner::_carManager);
}

void CitySpawner::CheckLoaded(LoadContext& ctx) const {
    LoadContext::Scope s(ctx, "_cityTypes");
    if (_cityTypes.empty())
        ctx.Fail("at least one city type (the first is the one used)");
    for (size_t i = 0; i < _cityTypes.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        RequireEntries(ctx, kBuildingsField, _cityTypes[i]._buildingsToSpawn,
                       "building template with a BuildingToSpawn");
    }
}

// Repeats the query that found the spot free a moment earlier, with the same box, so a hit now
// comes from the new building. It must run after the copy is made, and with the test height, not
// the height the building was placed at.
bool CitySpawner::BlocksItsSpot(PhysicsSystem& physics, const BuildingToSpawn& building,
                                const Vec3& spot) {
    _colliders.fill(nullptr);
    // The footprint is flat: its y is the half-depth along world z, while the height of the box is
    // the fixed half-band.
    const Vec3 half(building._dimensions.x, kTestHalfHeight, building._dimensions.y);
    if (physics.OverlapBox(spot, half, math::Identity(), _colliders) > 0)
        return true;
    log::Warning("city: the building \"" + building.GetGameObject().Name() +
                 "\" has no collider in the band above its spot, so nothing would ever fill "
                 "its strip; the strip ends at the first one placed");
    return false;
}

void CitySpawner::OnCreate() {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics || _selectedCity < 0 || static_cast<size_t>(_selectedCity) >= _cityTypes.size())
        return;
    const BuildingList& buildings = _cityTypes[_selectedCity]._buildingsToSpawn;
    if (buildings.empty())
        return;
    Random& random = GetRandom();
    // Counts down only on refusals, with no step in the loop header: 99 refusals followed by a
    // placement leave a full 100 to go.
    for (int attempts = kAttempts; attempts > 0;) {
        // Spot and template are drawn on each pass, refused or not, so reordering these draws
        // changes the strip that a given random sequence yields.
        float x = random.Range(kMinX, kMaxX);
        float z = static_cast<float>(random.Range(kMinZ, kEndZ));
        BuildingToSpawn* building =
            buildings[random.Range(0, static_cast<int>(buildings.size()))].Get();
        _colliders.fill(nullptr);
        // A missing template counts as a spot turned down, so the strip still comes to an end.
        bool free = building && physics->OverlapBox(Vec3(x, kTestHeight, z),
                                                    Vec3(building->_dimensions.x, kTestHalfHeight,
                                                         building->_dimensions.y),
                                                    math::Identity(), _colliders) == 0;
        if (free) {
            GameObject& placed = GetScene().Instantiate(building->GetGameObject(),
                                                        Vec3(x, kPlaceHeight, z), math::Identity());
            BuildingSpawner::LinkToStreet(placed, _carManager);
            attempts = kAttempts;
            // A building with nothing in the band above its own spot would leave every spot
            // free, and the strip would fill for ever.
            if (!BlocksItsSpot(*physics, *building, Vec3(x, kTestHeight, z)))
                break;
        } else {
            --attempts;
        }
    }
    // Nothing in the buffer outlives the loop.
    _colliders.fill(nullptr);
}

} // namespace sm
