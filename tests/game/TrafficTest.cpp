// Street traffic in a small scene: a long ground on the "Ground" layer, a street with a node at
// each end, the pool, and a ground car on four wheels and a flying car. Expected draws come
// from a second generator seeded as the shared one was, so a draw made out of order or left
// out shows up as a different street.

#include "GameFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/traffic/Car.h"
#include "game/traffic/CarManager.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/Bomb.h"
#include "tests/support/LoadErrors.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sm::test {
namespace {

// The x of the two street nodes, which the scene text below writes out again as -44 and 44. The
// expected car positions are counted from them, so both places must change together.
constexpr float kLeftX = -44, kRightX = 44;
constexpr uint64_t kSeed = 1234;

// One wheel, mounted 0.2 below the car's centre. Its name must be in the car's `_wheels` list, and
// Model must stay the first child, because the driving test reads the model as child 0.
std::string Wheel(const std::string& name, float x, float z) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", -0.2, " +
           std::to_string(z) + R"(], "components": [{"type": "WheelCollider", "radius": 0.35}],
             "children": [{"name": "Model"}]})";
}

// The ground spans x from `ground.x` to `ground.y`; `manager` adds fields to the street's manager.
std::string TrafficScene(const std::string& manager, Vec2 ground = {-200, 200},
                         const std::string& carTemplates = "\"@Sedan\", \"@Flyer\"") {
    float groundCentre = (ground.x + ground.y) / 2, groundLength = ground.y - ground.x;
    // The ground box is one unit high and centred at y -0.5, so its top lies at y 0. The left node
    // looks along +x in the lane z -2, the right one along -x in the lane z 2. `manager` goes in
    // after a comma added here, so it must not start with one. Plain, Bodyless and Boxless each
    // lack something a car needs and serve the refusal cases at the end.
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground", "18": "Cars"}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "CarBlast": {"name": "CarBlast", "components": [{"type": "GfxEffect"}]},
        "Sedan": {"name": "Sedan", "layer": 18, "components": [
          {"type": "Rigidbody", "mass": 10, "freezeRotation": "y"},
          {"type": "BoxCollider", "size": [1.6, 0.6, 3.5]},
          {"type": "Car2", "_blastHitLayerMask": [9, 10, 18], "_DebrisPsPrefab": "@Dust",
           "_explosion": "@CarBlast", "_explosionSound": "Boom", "_explosionForce": 2000,
           "_shakeAmount": 0.25, "_wheels": ["FL", "FR", "RL", "RR"]}],
          "children": [)" +
           Wheel("FL", -0.8f, 1.3f) + "," + Wheel("FR", 0.8f, 1.3f) + "," +
           Wheel("RL", -0.8f, -1.3f) + "," + Wheel("RR", 0.8f, -1.3f) + R"(]},
        "Flyer": {"name": "Flyer", "layer": 18, "components": [
          {"type": "Rigidbody", "mass": 5},
          {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
          {"type": "Car6", "_flyingCar": true, "_blastHitLayerMask": [18],
           "_explosion": "@CarBlast", "_explosionSound": "Boom"}]},
        "Shell": {"name": "Shell", "layer": 8, "components": [
          {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.1},
          {"type": "Bomb", "_blastHitLayerMask": [18], "_blastRadius": 5, "_DebrisPsPrefab": "@Dust",
           "_BlastPsPrefab": "@CarBlast", "_explosion": "Boom"}]},
        "Plain": {"name": "Plain"},
        "Bodyless": {"name": "Bodyless", "components": [
          {"type": "BoxCollider"}, {"type": "Car"}]},
        "Boxless": {"name": "Boxless", "components": [
          {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "Car"}]}},
      "objects": [
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 4}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Ground", "layer": 12, "position": [)" +
           std::to_string(groundCentre) + R"(, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [)" +
           std::to_string(groundLength) + R"(, 1, 40]}]},
        {"name": "Street", "children": [
          {"name": "Left", "position": [-44, 0.7, -2], "rotation": [0, 90, 0]},
          {"name": "Right", "position": [44, 0.7, 2], "rotation": [0, -90, 0]}],
         "components": [{"type": "CarManager", "_leftSpawnNode": "Street/Left",
           "_rightSpawnNode": "Street/Right", "_carObjects": [)" +
           carTemplates + "]" + (manager.empty() ? "" : ", " + manager) + R"(}]}]})";
}

struct TrafficFixture : GameFixture {
    // These two values are static and outlive the scene: a shake left by an explosion would
    // otherwise still be there in the next test.
    ~TrafficFixture() override {
        ShakeManager::_shakeIntensity = 0;
        SkyChanger::_lightIntensityAdd = 0;
    }
    // The order matters: seeding comes after Load and before the first frame, in which the street
    // fills itself, so the fill makes the first draws after the seed. A test may call this again
    // for a further case and gets a fresh scene.
    void LoadStreet(const std::string& manager, Vec2 ground = {-200, 200},
                    const std::string& cars = "\"@Sedan\", \"@Flyer\"") {
        Load(TrafficScene(manager, ground, cars));
        engine.GetRandom().Seed(kSeed);
        Frames(1, 0.001f); // starts only: not yet a fixed step
    }
    CarManager& Street() { return *Get("Street").GetComponent<CarManager>(); }
    int64_t FixedSteps() { return engine.GetTime().FixedStepCount(); }
    // Counts physics steps and not frames: a frame of 0.005 s that completes no fixed step is
    // simply followed by another, until n more steps have run.
    void Step(int n = 1) {
        for (int64_t end = FixedSteps() + n; FixedSteps() < end;)
            engine.Frame(0.005f);
    }
    int Count(const std::string& key) { return S().System<Tally>()->Get(key); }
    std::vector<Car*> Cars() { return S().FindObjectsOfType<Car>(); }
    // Takes an instance from the pool, turned by `yaw` degrees about the vertical, and ties it to
    // the street with Spawn. The caller recycles it unless it has gone back by exploding or
    // leaving the street.
    Car& Take(const std::string& name, Vec3 at, float yaw) {
        auto* prototype = S().Template(name)->GetComponent<Car>();
        Car* car = PoolManager::Instance->NewObject(prototype, at, math::Euler(0, yaw, 0));
        if (!car)
            throw std::runtime_error("the pool gave no " + name);
        car->Spawn(Street());
        return *car;
    }
    static Rigidbody& Body(Component& c) { return *c.GetGameObject().GetComponent<Rigidbody>(); }
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
};

// In the order of `_carObjects` in the default scene, so that an index drawn from the reference
// generator names the template the street picked with the same draw.
const char* const kTemplates[] = {"Sedan", "Flyer"};
// The same car twice, not once: the list keeps two entries, so the street's draw of a template
// still matches the Range(0, 2) made in Replay.
const std::string kSteadyCars = "\"@Flyer\", \"@Flyer\"";

// ---- the street fill and the spawning rhythm ----------------------------------------------

TEST_F(TrafficFixture, TheFillPutsHalfTheCarsInEachLaneEightUnitsApart) {
    LoadStreet("");
    Random ref(kSeed);
    struct Placed {
        std::string name;
        Vec3 at;
    };
    // Built in the order in which the street draws: the left lane first, then the right, with one
    // template draw for each car. Another order would pair the right positions with the wrong
    // names.
    std::vector<Placed> expected;
    // Counted in steps of 8 from the left node: -44 + 8 = -36, then -28, -20 and -12. The fifth
    // car does not stand at -4 but at the right end of the lane.
    for (float x : {-36.0f, -28.0f, -20.0f, -12.0f, kRightX})
        expected.push_back({kTemplates[ref.Range(0, 2)], {x, 0.7f, -2}});
    for (float x : {36.0f, 28.0f, 20.0f, 12.0f, 4.0f})
        expected.push_back({kTemplates[ref.Range(0, 2)], {x, 0.7f, 2}});

    std::vector<Car*> cars = Cars();
    ASSERT_EQ(cars.size(), expected.size());
    for (const Placed& p : expected) {
        auto at = std::find_if(cars.begin(), cars.end(), [&](Car* c) {
            return glm::distance(c->GetTransform().Position(), p.at) < 1e-3f;
        });
        ASSERT_NE(at, cars.end()) << "a car at " << p.at.x << ", " << p.at.z;
        EXPECT_EQ((*at)->GetGameObject().Name(), p.name);
        EXPECT_EQ((*at)->_manager.Get(), &Street());
        EXPECT_EQ((*at)->_hp, Car::kSpawnHp);
    }
    EXPECT_EQ(Count("carsSpawned"), 10);
    EXPECT_EQ(Count("carsActive"), 10);
    // Both generators must now be at the same place in their series. The wide range makes it very
    // unlikely that two different places give the same number by chance.
    EXPECT_EQ(engine.GetRandom().Range(0, 1 << 30), ref.Range(0, 1 << 30)) << "no other draws";
}

TEST_F(TrafficFixture, FillVariants) {
    struct Case {
        const char* name;
        std::string fields;
        Vec2 ground;
        int cars;
    };
    const Case cases[] = {
        {"no fill", R"("_randomSpawnAtStart": false)", {-200, 200}, 0},
        {"no cars", R"("_maxCars": 0)", {-200, 200}, 0},
        {"odd count", R"("_maxCars": 3)", {-200, 200}, 3},
        // The rays find ground only right of x = 0: of the left lane only the car at the right
        // end stands, the whole right lane does.
        {"rays over a gap", R"("_raycastSpawn": true)", {0, 200}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadStreet(c.fields, c.ground);
        EXPECT_EQ(int(Cars().size()), c.cars);
    }
}

TEST_F(TrafficFixture, RayPlacedCarsStandOnTheGroundByHalfTheirBox) {
    LoadStreet(R"("_raycastSpawn": true, "_maxCars": 2)");
    // The ground's top is at y 0 and both cars' boxes are 0.6 high, so the centre is placed at 0.3
    // and not at the 0.7 of the nodes.
    for (Car* car : Cars()) {
        float half = car->GetGameObject().Name() == "Sedan" ? 0.3f : 0.3f;
        EXPECT_NEAR(car->GetTransform().Position().y, half, 1e-4f);
    }
}

// The reference replays the manager's rhythm over the fixed steps that ran: the timer, then
// the side and the template at every spawn, with _maxCars counted down once winding down.
struct Rhythm {
    int attempts = 0, left = 0, right = 0;
};
// An attempt takes three draws, in this order: the time to the next one, the side, the template.
// `steps` must be the steps the street itself has run, since one attempt more or less leaves the
// two generators at different places.
Rhythm Replay(Random& ref, int64_t steps, float lo, float hi, int maxCars, bool winding) {
    Rhythm r;
    float timer = 0;
    // With `winding` the limit falls by one at each attempt and the loop ends when it reaches 0,
    // so no draw follows the last attempt. Without it the limit stays as it is and the loop runs
    // through all the steps.
    for (int64_t i = 0; i < steps && maxCars >= 1; ++i) {
        // The timer starts at 0, so the first step already takes it below 0 and makes an attempt.
        timer -= Time::kDefaultFixedStep;
        if (timer > 0)
            continue;
        // The new time replaces what is left of the old one instead of being added to it, so the
        // small overshoot below 0 is dropped. Adding it would move later attempts. Of the side
        // drawn next, 0 means the right end.
        timer = ref.Range(lo, hi);
        (ref.Range(0, 2) == 0 ? r.right : r.left)++;
        // The template does not matter to the counts, but the draw must be made: without it the
        // next interval would be taken from the wrong place in the series.
        ref.Range(0, 2);
        ++r.attempts;
        if (winding)
            --maxCars;
    }
    return r;
}

TEST_F(TrafficFixture, CarsComeInFromEitherEndAtRandomIntervals) {
    // Cars of one speed only, spaced by the rhythm: none meets another and blows up, which
    // would draw its sound's pitch from the same generator.
    LoadStreet(R"("_randomSpawnAtStart": false)", {-200, 200}, kSteadyCars);
    Step(600);
    Random ref(kSeed);
    Rhythm r = Replay(ref, FixedSteps(), 1, 2.5f, 10, false);
    ASSERT_GT(r.left, 0);
    ASSERT_GT(r.right, 0);
    EXPECT_EQ(Count("carsSpawned"), r.attempts) << "one at the first step, then every 1-2.5 s";
    EXPECT_EQ(Count("explosions"), 0);
    EXPECT_EQ(Street()._maxCars, 10) << "not a limit while the street stands";
    EXPECT_EQ(engine.GetRandom().Range(0, 1 << 30), ref.Range(0, 1 << 30));
}

TEST_F(TrafficFixture, AfterStopSpawnTheStreetMakesMaxCarsMoreAttemptsGapsIncluded) {
    // The right node stands over no ground: its attempts place nothing and still count.
    LoadStreet(R"("_randomSpawnAtStart": false, "_raycastSpawn": true, "_maxCars": 4)", {-200, 40},
               kSteadyCars);
    // Set before the first fixed step, so the very first attempt already counts against the limit
    // of 4. The ground ends at x 40, short of the right node at 44, while the left node at -44 is
    // above it.
    Street().SetStopSpawn(true);
    Step(800);
    Random ref(kSeed);
    Rhythm r = Replay(ref, FixedSteps(), 1, 2.5f, 4, true);
    EXPECT_EQ(r.attempts, 4);
    EXPECT_EQ(Street()._maxCars, 0);
    EXPECT_EQ(Count("carsSpawned"), r.left) << "only the left node finds ground";
    EXPECT_EQ(engine.GetRandom().Range(0, 1 << 30), ref.Range(0, 1 << 30)) << "silent for good";
}

// ---- driving and the street ends ------------------------------------------------------------

TEST_F(TrafficFixture, AnUnhitCarGoesBackToThePoolOneUnitPastEitherEnd) {
    struct Case {
        const char* name;
        float x, yaw;
        bool hit, removed;
    };
    // The limit is 45 on either side: 44.9 stays and 45 goes. The direction of driving makes no
    // difference to an unhit car, while a hit car stays even at 50.
    const Case cases[] = {
        {"just inside the right end", kRightX + 0.9f, 90, false, false},
        {"one unit past the right end", kRightX + 1, 90, false, true},
        {"one unit past the left end", kLeftX - 1, -90, false, true},
        {"just inside the left end", kLeftX - 0.9f, -90, false, false},
        {"past an end but driving back in", kRightX + 1, -90, false, true},
        {"a hit car is never removed", kRightX + 6, 90, true, false},
    };
    // A limit of 0 keeps the street from filling itself and from sending cars, so the cars taken
    // by hand are alone on it.
    LoadStreet(R"("_maxCars": 0)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car& car = Take("Flyer", {c.x, 3, 0}, c.yaw);
        if (c.hit)
            car.CarImpacted();
        Step();
        EXPECT_EQ(car.GetGameObject().ActiveSelf(), !c.removed);
        if (!c.removed)
            car.Recycle();
    }
    EXPECT_EQ(Count("carsActive"), 0);
}

TEST_F(TrafficFixture, AGroundCarDrivesOnItsWheelsAndAFlyingCarHoldsItsHeight) {
    LoadStreet(R"("_maxCars": 0)");
    Car& sedan = Take("Sedan", {-20, 0.7f, -2}, 90);
    Car& flyer = Take("Flyer", {-20, 5, 2}, 90);
    Step(100);
    EXPECT_GT(sedan.GetTransform().Position().x, -16) << "driven along +x";
    EXPECT_NEAR(sedan.GetTransform().Position().z, -2, 0.3f);
    for (auto& wheel : sedan._wheels) {
        EXPECT_EQ(wheel->MotorTorque(), Car::kMotorTorque);
        // The wheel's model is drawn where the wheel rolls, below its mount.
        Transform& model = *wheel->GetTransform().Children().at(0);
        EXPECT_LT(glm::distance(model.Position(), wheel->WorldPose().position), 1e-4f);
    }
    EXPECT_NEAR(flyer.GetTransform().Position().y, 5, 1e-3f) << "no gravity while cruising";
    EXPECT_NEAR(Body(flyer).Velocity().x, Car::kCruiseSpeed, 1e-3f);

    // Hit: the ground car keeps its torque and drives on; the flying car falls.
    sedan.CarImpacted();
    flyer.CarImpacted();
    float sedanX = sedan.GetTransform().Position().x;
    Step(50);
    EXPECT_GT(sedan.GetTransform().Position().x, sedanX + 1);
    EXPECT_LT(flyer.GetTransform().Position().y, 4);
}

// A hit car drives on along its street, and once it has left the street's ground (here past
// an end) it brakes to a stop instead of driving off across the land.
TEST_F(TrafficFixture, AHitCarThatLeavesItsStreetsGroundBrakesToAStop) {
    struct Case {
        const char* name;
        float x, yaw;
        float end; // the street's end it drives past
    };
    const Case cases[] = {
        {"out past the right end", 36, 90, 44},
        {"out past the left end", -36, -90, -44},
    };
    LoadStreet(R"("_maxCars": 0)");
    // The nodes are 88 apart along x, so half the length is 44: a point 44 to the side still
    // belongs to the street, and one 47 to the side no longer does.
    EXPECT_FALSE(Street().Holds({0, 0.7f, -47})) << "off to the side by more than half its length";
    EXPECT_TRUE(Street().Holds({0, 0.7f, -44}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car& sedan = Take("Sedan", {c.x, 0.7f, c.end > 0 ? -2.0f : 2.0f}, c.yaw);
        Step(20);
        sedan.CarImpacted();
        Step(50);
        EXPECT_GT(glm::length(Body(sedan).Velocity()), 1) << "drives on while on its street";
        Step(500);
        const float x = sedan.GetTransform().Position().x;
        EXPECT_GT(std::abs(x), std::abs(c.end) + 1) << "it left its street";
        EXPECT_LT(std::abs(x), std::abs(c.end) + 15) << "and stopped a few lengths on";
        EXPECT_LT(glm::length(Body(sedan).Velocity()), Car::kStoppedSpeed);
        for (auto& wheel : sedan._wheels)
            EXPECT_EQ(wheel->MotorTorque(), 0) << "its wheels let go, so it can fall asleep";
        sedan.Recycle();
    }
}

TEST_F(TrafficFixture, CreationLowersTheCentreOfMassByAFifth) {
    LoadStreet(R"("_maxCars": 0)");
    Car& car = Take("Flyer", {0, 3, 0}, 90);
    EXPECT_NEAR(Body(car).CenterOfMass().y, -0.2f, 1e-5f);
    // Sends the same instance through the pool once more: lowering the centre again at its next
    // use would give -0.4.
    car.Recycle();
    // The pool hands its queue out in order: the instance comes back after the others.
    for (int i = 0; i < 8 && car.InPool(); ++i)
        Take("Flyer", {float(i) * 5, 3, 0}, 90);
    ASSERT_FALSE(car.InPool());
    EXPECT_NEAR(Body(car).CenterOfMass().y, -0.2f, 1e-5f) << "lowered once only";
}

// A street along z whose left node lies at the far end (+z): distances run along -z. The same
// fill, ends and driving as along x, turned a quarter and mirrored.
struct ZStreetFixture : TrafficFixture {
    static constexpr float kLeftZ = 44, kRightZ = -44;
    // Does not go through LoadStreet, because the nodes must be moved between Load and the first
    // frame: that frame fills the street from wherever they stand.
    void LoadZStreet(const std::string& manager) {
        Load(TrafficScene(manager));
        Get("Street/Left").GetTransform().SetPose({2, 0.7f, kLeftZ}, math::Euler(0, 180, 0));
        Get("Street/Right").GetTransform().SetPose({-2, 0.7f, kRightZ}, math::Euler(0, 0, 0));
        engine.GetRandom().Seed(kSeed);
        Frames(1, 0.001f);
    }
};

TEST_F(ZStreetFixture, AStreetAlongZIsFilledMeasuredAndDrivenAlongZ) {
    LoadZStreet("");
    // The street's direction is -z, so the z of 10 counts as -10, and the x of 5 across the street
    // does not count.
    EXPECT_FLOAT_EQ(Street().Along({5, 0, 10}), -10) << "from the left node towards the right";
    std::vector<Vec3> expected;
    for (float z : {36.0f, 28.0f, 20.0f, 12.0f, kRightZ})
        expected.push_back({2, 0.7f, z});
    for (float z : {-36.0f, -28.0f, -20.0f, -12.0f, -4.0f})
        expected.push_back({-2, 0.7f, z});
    std::vector<Car*> cars = Cars();
    ASSERT_EQ(cars.size(), expected.size());
    for (const Vec3& at : expected)
        EXPECT_TRUE(std::any_of(
            cars.begin(), cars.end(),
            [&](Car* c) { return glm::distance(c->GetTransform().Position(), at) < 1e-3f; }))
            << "a car at z " << at.z;

    struct Case {
        const char* name;
        float z, yaw;
        bool removed;
    };
    const Case cases[] = {
        {"just inside the right end", kRightZ - 0.9f, 180, false},
        {"one unit past the right end", kRightZ - 1, 180, true},
        {"one unit past the left end", kLeftZ + 1, 0, true},
        {"just inside the left end", kLeftZ + 0.9f, 0, false},
        {"far along x, but on the street", 0, 180, false},
    };
    for (Car* car : cars)
        car->Recycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cars that should stay stand at x 300, far across the street, and must not be taken for
        // being past an end. Those that should go stand at x 0, so their z alone can be the
        // reason.
        Car& car = Take("Flyer", {c.removed ? 0.0f : 300.0f, 3, c.z}, c.yaw);
        Step();
        EXPECT_EQ(car.GetGameObject().ActiveSelf(), !c.removed);
        if (!c.removed)
            car.Recycle();
    }

    Car& flyer = Take("Flyer", {-2, 3, 0}, 180);
    Step(50);
    EXPECT_LT(flyer.GetTransform().Position().z, -0.9f) << "driven along its street, -z";
    EXPECT_NEAR(flyer.GetTransform().Position().x, -2, 1e-3f);
}

// ---- contacts, hits and the car's explosion ---------------------------------------------------

TEST_F(TrafficFixture, ContactsHurtByRelativeSpeedExceptOnTheGround) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, bool>> contacts; // speed, with the ground
        float hp;
        bool exploded;
    };
    // Against another object, more than a touch costs 1 point and the crash at 5.5 costs 4: 3 - 4
    // = -1. A landing at 6 costs 3 and leaves the car at 0 without exploding; the next harmful
    // contact with something else then takes it to -1 and destroys it.
    const Case cases[] = {
        {"a gentle touch", {{0.9f, false}}, 3, false},
        {"a knock", {{1.5f, false}}, 2, false},
        {"three knocks", {{1.5f, false}, {2, false}, {3, false}}, 0, true},
        {"a crash", {{5.5f, false}}, -1, true},
        {"a hard landing", {{6, true}}, 0, false},
        {"a hard landing, then a knock", {{6, true}, {1.5f, false}}, -1, true},
        {"a landing, then a gentle touch", {{6, true}, {0.5f, false}}, 0, false},
    };
    LoadStreet(R"("_maxCars": 0)");
    GameObject& ground = Get("Ground");
    GameObject& wall = Get("Street");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car& car = Take("Sedan", {0, 0.7f, 0}, 90);
        for (auto [speed, onGround] : c.contacts) {
            // Handing the contact straight to the car keeps the speed exact; a contact from the
            // physics would depend on how the two met.
            Collision hit;
            hit.gameObject = onGround ? &ground : &wall;
            hit.relativeVelocity = Vec3(0, 0, speed);
            car.OnCollisionEnter(hit);
        }
        EXPECT_EQ(car._hp, c.hp);
        EXPECT_EQ(car.InPool(), c.exploded);
        if (!car.InPool())
            car.Recycle();
    }
}

TEST_F(TrafficFixture, TwoCarsMeetingHeadOnBothLoseAHitPoint) {
    LoadStreet(R"("_maxCars": 0)");
    // A parked wreck on its wheels, and a flying car coming at it at cruising speed.
    Car& parked = Take("Sedan", {0, 0.7f, 0}, 90);
    parked.CarImpacted();
    Body(parked).SetVelocity(Vec3(0));
    Step(50);
    // Read after the wreck has settled, so the other car comes in at its actual height. Both lie
    // along x with half lengths of 1.75 and 1.5, which leaves 4 - 3.25 = 0.75 between them at the
    // start.
    Vec3 at = parked.GetTransform().Position();
    Car& flyer = Take("Flyer", at + Vec3(4, 0, 0), -90);
    for (int i = 0; i < 100 && !flyer._carImpacted; ++i)
        Step();
    EXPECT_EQ(parked._hp, 2);
    EXPECT_EQ(flyer._hp, 2);
}

TEST_F(TrafficFixture, ImpactWearsHitPointsDownAndDestroysAtZero) {
    struct Case {
        const char* name;
        std::vector<float> damage;
        float hp;
        bool exploded;
    };
    // The damage is taken off the 3 points a car spawns with, with no limit at either end: 3 + 0.5
    // = 3.5 and 3 - 4 = -1. The car is destroyed at 0 or below.
    const Case cases[] = {
        {"one point", {1}, 2, false},
        {"negative damage gives points back", {-0.5f}, 3.5f, false},
        {"worn down", {1, 1, 1}, 0, true},
        {"all at once", {4}, -1, true},
    };
    LoadStreet(R"("_maxCars": 0)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car& car = Take("Flyer", {0, 3, 0}, 90);
        for (float d : c.damage)
            car.Impact(d);
        EXPECT_TRUE(car._carImpacted);
        EXPECT_EQ(car._hp, c.hp);
        EXPECT_EQ(car.InPool(), c.exploded);
        if (!car.InPool())
            car.Recycle();
    }
}

TEST_F(TrafficFixture, ACarExplosionPushesItsNeighboursWithoutHurtingOrFlashing) {
    LoadStreet(R"("_maxCars": 0)");
    Car& car = Take("Sedan", {0, 0.7f, 0}, 90);
    Car& neighbour = Take("Flyer", {3, 0.7f, 0}, 90);
    neighbour.CarImpacted(); // left to the push alone
    Step();
    float lightBefore = SkyChanger::_lightIntensityAdd;
    // Gives the check for 0 after the explosion its meaning: the sedan's template freezes its
    // rotation about y.
    ASSERT_NE(Body(car).freezeRotation.bits, 0);

    car.Destroy();
    EXPECT_TRUE(car.InPool());
    EXPECT_EQ(Body(car).freezeRotation.bits, 0) << "a wreck may tumble, also on its next use";
    EXPECT_EQ(neighbour._hp, Car::kSpawnHp) << "cars do not hurt cars";
    EXPECT_EQ(InUse("CarBlast"), 1);
    EXPECT_FLOAT_EQ(ShakeManager::_shakeIntensity, 0.25f);
    EXPECT_EQ(SkyChanger::_lightIntensityAdd, lightBefore) << "no flash";
    EXPECT_EQ(Count("carsExploded"), 1);
    EXPECT_EQ(Count("explosions"), 1);
    car.Destroy();
    EXPECT_EQ(Count("carsExploded"), 1) << "once only";
    Step();
    Vec3 v = Body(neighbour).Velocity();
    EXPECT_GT(v.x, 0.1f) << "pushed away";
    EXPECT_GT(v.y, 0.1f) << "and lifted: the push comes from below";
    Frames(3);
    EXPECT_EQ(Sound().oneShotsStarted, 1u) << "the explosion sound";
}

TEST_F(TrafficFixture, ABombHurtsACarByItsRadiusLessTheDistance) {
    struct Case {
        const char* name;
        float distance;
        float hp;
        bool exploded;
    };
    // The shell's `_blastRadius` is 5 and the damage is 5 less the distance: at 4.5 it is 0.5,
    // which leaves 3 - 0.5 = 2.5, and at 2 it is 3, which leaves 0 and destroys the car.
    const Case cases[] = {
        {"near the edge", 4.5f, 2.5f, false},
        {"half way", 3.5f, 1.5f, false},
        {"close", 2, 0, true},
    };
    LoadStreet(R"("_maxCars": 0)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car& car = Take("Flyer", {c.distance, 3, 0}, 90);
        Step();
        // The step before has moved the car along, so it is put back to make the distance exact.
        car.GetTransform().SetPosition(Vec3(c.distance, 3, 0));
        auto* shell = PoolManager::Instance->NewObject(
            S().Template("Shell")->GetComponent<sm::Bomb>(), Vec3(0, 3, 0), math::Identity());
        ASSERT_TRUE(shell);
        shell->Blast(Vec3(0, 3, 0));
        EXPECT_NEAR(car._hp, c.hp, 1e-3f);
        EXPECT_EQ(car.InPool(), c.exploded);
        shell->Recycle();
        if (!car.InPool())
            car.Recycle();
        Step();
    }
}

// ---- level data refused at load -------------------------------------------------------------

TEST_F(TrafficFixture, AStreetOrCarTheTrafficCannotUseIsRefusedAtLoad) {
    // Gives the scene with one field's value swapped, by replacing the text from the key to the
    // end of its value. The first match counts, and the field must be there, written with one
    // space after the colon.
    auto without = [](const std::string& field, const std::string& value) {
        std::string text = TrafficScene("");
        std::string key = "\"" + field + "\": ";
        size_t at = text.find(key);
        // A plain value ends at the next comma or closing brace. A list has commas of its own, so
        // its end is taken after the closing bracket instead.
        size_t end = text.find_first_of(",}", at + key.size());
        if (text[at + key.size()] == '[')
            end = text.find(']', at) + 1;
        return text.replace(at, end - at, key + value);
    };
    // The last count is 2^64 - 1, which would read as -1 in a signed 64-bit integer; it must be
    // refused for its type and not slip through as a small number.
    const BadCase cases[] = {
        {"no left node", without("_leftSpawnNode", "null"), {"_leftSpawnNode", "node"}},
        {"no right node", without("_rightSpawnNode", "null"), {"_rightSpawnNode", "node"}},
        {"no cars", without("_carObjects", "[]"), {"_carObjects", "at least one car"}},
        {"not a car", TrafficScene("", {-200, 200}, "\"@Plain\""), {"_carObjects", "Car"}},
        {"a car with no body", TrafficScene("", {-200, 200}, "\"@Bodyless\""), {"Rigidbody"}},
        {"a car with no box", TrafficScene("", {-200, 200}, "\"@Boxless\""), {"BoxCollider"}},
        {"fewer than no cars", TrafficScene(R"("_maxCars": -1)"), {"_maxCars", "from 0 to 200"}},
        {"more cars than a street holds",
         TrafficScene(R"("_maxCars": 100000000)"),
         {"_maxCars", "from 0 to 200"}},
        {"a count that wraps to -1",
         TrafficScene(R"("_maxCars": 18446744073709551615)"),
         {"_maxCars", "an integer"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
