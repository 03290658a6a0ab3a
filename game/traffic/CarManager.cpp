/*
 * Fills a street with pooled cars at the start, then sends in more on a random timer. Both paths
 * draw a random template, find a spot and use the same placing step, which links the car to this
 * street; while unhit, the car asks back each physics step whether it has passed an end. Positions
 * are reduced to one signed distance between the two end nodes, so the same tests serve streets
 * along x or z in either sense.
 */
#include "game/traffic/CarManager.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Engine.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "game/traffic/Car.h"

#include <cmath>

namespace sm {

namespace {
// Street-fill rays start this far above a node and reach a unit below it; spawn rays reach
// ten units below.
constexpr float kRayRise = 10;
constexpr float kFillRay = 11;
constexpr float kSpawnRay = 20;
// A car sent in by a ray stands this far above the ground, so it does not start in contact.
constexpr float kSpawnLift = 0.05f;
} // namespace

void CarManager::Describe(Fields<CarManager>& f) {
    f.Field("_leftSpawnNode", &CarManager::_leftSpawnNode);
    f.Field("_rightSpawnNode", &CarManager::_rightSpawnNode);
    f.Field("_carObjects", &CarManager::_carObjects);
    f.Field("_spawnMin", &CarManager::_spawnMin);
    f.Field("_spawnMax", &CarManager::_spawnMax);
    f.Field("_maxCars", &CarManager::_maxCars);
    f.Field("_raycastSpawn", &CarManager::_raycastSpawn);
    f.Field("_randomSpawnAtStart", &CarManager::_randomSpawnAtStart);
}

void CarManager::CheckLoaded(LoadContext& ctx) const {
    for (auto [field, node] : {std::pair{"_leftSpawnNode", &_leftSpawnNode},
                               std::pair{"_rightSpawnNode", &_rightSpawnNode}})
        if (!*node) {
            LoadContext::Scope at(ctx, field);
            ctx.Fail("a node at that end of the street");
        }
    // Cars come from the pool, which grows to hold them all.
    ctx.Require(_maxCars >= 0 && _maxCars <= kMostCars, "_maxCars",
                "a number of cars from 0 to " + std::to_string(kMostCars));
    LoadContext::Scope s(ctx, "_carObjects");
    if (_carObjects.empty())
        ctx.Fail("at least one car template");
    for (size_t i = 0; i < _carObjects.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        const GameObject* car = _carObjects[i].Get();
        if (!car)
            ctx.Fail("a car template, not null");
        if (!car->GetComponent<Car>())
            ctx.Fail("a car template with a Car on its own object");
        if (!car->GetComponent<Rigidbody>())
            ctx.Fail("a car template with a Rigidbody on its own object");
        // Ray placement stands a car on the ground by half its box's height.
        if (!car->GetComponent<BoxCollider>())
            ctx.Fail("a car template with a BoxCollider on its own object");
    }
}

void CarManager::OnStart() {
    // A city with streets reports its traffic even while nothing has happened to it yet.
    for (const char* key : {"carsActive", "carsSpawned", "carsExploded"})
        Tally::Count(GetScene(), key, 0);
    if (_randomSpawnAtStart)
        Spawn();
}

// Null when the list is empty or the drawn template is gone; callers then skip that car.
Car* CarManager::DrawTemplate() {
    if (_carObjects.empty())
        return nullptr;
    const Ref<GameObject>& entry =
        _carObjects[size_t(GetRandom().Range(0, int(_carObjects.size())))];
    GameObject* prototype = entry.Get();
    return prototype ? prototype->GetComponent<Car>() : nullptr;
}

Car* CarManager::Place(Car& prototype, const Vec3& position, const Transform& node) {
    PoolManager* pool = PoolManager::Instance.Get();
    Car* car = pool ? pool->NewObject(&prototype, position, node.Rotation()) : nullptr;
    // The car keeps this street for its end test, so a car placed without this call would never be
    // removed at the ends.
    if (car)
        car->Spawn(*this);
    return car;
}

bool CarManager::GroundBelow(const Vec3& from, float length, Vec3& point) const {
    PhysicsSystem* physics = PhysicsSystem::Of(GetScene());
    if (!physics)
        return false;
    // A negative number means the physics world has no such layer; `point` then stays untouched.
    int ground = physics->World().LayerFromName(layers::Name(layers::kGround));
    if (ground < 0)
        return false;
    RayHit hit;
    if (!physics->Raycast(from, Vec3(0, -1, 0), length, hit, LayerMask::Of(ground), false))
        return false;
    point = hit.point;
    return true;
}

std::pair<int, float> CarManager::Axis() const {
    const Transform* left = _leftSpawnNode.Get();
    const Transform* right = _rightSpawnNode.Get();
    if (!left || !right)
        return {0, 1.0f};
    Vec3 span = right->Position() - left->Position();
    // A tie goes to x. With the left node at x 40 and the right at x -40, the span is -80 and the
    // sense -1, so Along reads -40 at the left node and 40 at the right.
    int axis = std::abs(span.z) > std::abs(span.x) ? 2 : 0;
    return {axis, span[axis] < 0 ? -1.0f : 1.0f};
}

float CarManager::Along(const Vec3& point) const {
    auto [axis, sense] = Axis();
    return sense * point[axis];
}

// Undoes Along, since a sense of 1 or -1 cancels itself when applied twice: with sense -1, a
// distance of -32 becomes x 32.
Vec3 CarManager::OnLane(const Vec3& lane, float along) const {
    auto [axis, sense] = Axis();
    Vec3 at = lane;
    at[axis] = sense * along;
    return at;
}

bool CarManager::PastEnd(const Vec3& point) const {
    const Transform* left = _leftSpawnNode.Get();
    const Transform* right = _rightSpawnNode.Get();
    float s = Along(point);
    // The unit of margin keeps a car sent in exactly at a node from counting as past it. With ends
    // at 0 and 80, cars leave at -1 and 81.
    return (left && s <= Along(left->Position()) - 1) ||
           (right && s >= Along(right->Position()) + 1);
}

bool CarManager::Holds(const Vec3& point) const {
    const Transform* left = _leftSpawnNode.Get();
    const Transform* right = _rightSpawnNode.Get();
    // A street without both ends bounds nothing.
    if (!left || !right)
        return true;
    if (PastEnd(point))
        return false;
    auto [axis, sense] = Axis();
    // Swaps 0 and 2 to get the other ground axis. With x and z of (0, -2) and (80, 2) for the
    // nodes, the line is z 0 and half the length 40, so z may reach 41 either way.
    int across = 2 - axis;
    float line = (left->Position()[across] + right->Position()[across]) / 2;
    float halfLength = std::abs(Along(right->Position()) - Along(left->Position())) / 2;
    return std::abs(point[across] - line) <= halfLength + 1;
}

void CarManager::Spawn() {
    Transform* left = _leftSpawnNode.Get();
    Transform* right = _rightSpawnNode.Get();
    if (_maxCars < 1 || !left || !right)
        return;
    int h = _maxCars / 2;
    // Distances along the street; on a side-on strip, plain world x.
    float s = Along(left->Position());
    // With 10 cars and ends at 0 and 80, h starts at 5: the left lane gets 8, 16, 24, 32 and, once
    // h is 1, 80; the right lane gets 72 down to 40.
    for (int i = 0; i < _maxCars; ++i) {
        Transform* node = left;
        if (h >= 2) {
            --h;
            s += kFillSpacing;
        } else if (h == 1) {
            h = 0;
            s = Along(right->Position());
        } else {
            node = right;
            s -= kFillSpacing;
        }
        // The distance has already moved on, so a car that cannot be placed leaves a gap.
        Car* prototype = DrawTemplate();
        if (!prototype)
            continue;
        Vec3 at = OnLane(node->Position(), s);
        if (!_raycastSpawn) {
            Place(*prototype, at, *node);
            continue;
        }
        Vec3 ground;
        if (!GroundBelow(at + Vec3(0, kRayRise, 0), kFillRay, ground))
            continue;
        if (Car* car = Place(*prototype, ground, *node)) {
            const auto* box = prototype->GetGameObject().GetComponent<BoxCollider>();
            float half = box ? box->size.y / 2 * prototype->GetTransform().LocalScale().y : 0;
            car->GetTransform().SetPosition(ground + Vec3(0, half, 0));
        }
    }
}

void CarManager::CheckSpawn() {
    if (_maxCars < 1)
        return;
    _spawnTime -= GetTime().DeltaTime();
    if (_spawnTime > 0)
        return;
    Random& random = GetRandom();
    // Set before the attempt, so one that finds no ground still costs a full interval.
    _spawnTime = random.Range(_spawnMin, _spawnMax);
    Transform* node = random.Range(0, 2) == 0 ? _rightSpawnNode.Get() : _leftSpawnNode.Get();
    Car* prototype = DrawTemplate();
    if (node && prototype) {
        Vec3 at = node->Position();
        Vec3 ground;
        if (!_raycastSpawn)
            Place(*prototype, at, *node);
        else if (GroundBelow(at + Vec3(0, kRayRise, 0), kSpawnRay, ground))
            Place(*prototype, ground + Vec3(0, kSpawnLift, 0), *node);
    }
    // Winding down counts rounds, not cars: from 10, ten more attempts follow, whether or not they
    // place one. Until then _maxCars does not limit the cars sent in here.
    if (stopSpawn_)
        --_maxCars;
}

} // namespace sm
