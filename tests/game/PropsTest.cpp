// Props: the burst on a hard contact, the handler's pick and release, what is refused at load,
// and the props window of the main scene (a prop taken from it and dropped on the city,
// discarded over the menu, or let go by the next prop taken), up to a gas tank thrown onto a
// storey in a scripted run.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSystem.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/input/MovePhysicsObjects.h"
#include "game/input/PhysicsObject.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <string>

namespace sm::test {
namespace {

constexpr float kStep = 0.02f;

// A prop floating above the ground without gravity (so that it meets the ground at exactly
// the speed it is given), a box beside it that a push would move, and a storey in reach of
// an explosive prop's blast.
std::string PropScene(const std::string& prop) {
    return R"({
      "settings": {"fixedStep": 0.02,
                   "layers": {"9": "Pieces", "10": "Blocks", "12": "Ground", "18": "Cars"}},
      "templates": {
        "Splinters": {"name": "Splinters"},
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           FourPieces("1") + R"(]}]}},
      "objects": [
        {"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10},
          {"type": "InputProcess", "_moveableLayers": ["Default"]}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [{"type": "PoolManager"}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 400]}]},
        {"name": "Neighbour", "position": [2, 0.5, 0], "components": [
          {"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
        {"name": "House", "instance": "@Storey", "position": [-6, 0, 0]},
        {"name": "Prop", "position": [0, 3, 0], "components": [
          {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider", "size": [1, 1, 1]},
          {"type": "PhysicsObject", "_destructionForceRequired": 20,
           "_destroyEffect": "@Splinters", "_blastHitLayerMask": [0, 9, 10],
           "_DebrisPsPrefab": "@Dust")" +
           (prop.empty() ? "" : ", " + prop) + R"(}]}]})";
}

struct PropFixture : GameFixture {
    void Reload(const std::string& prop) {
        Load(PropScene(prop));
        Step();
    }
    void Step(int n = 1) { Frames(n, kStep); }
    bool Has(const std::string& path) { return S().Find(path) != nullptr; }
    Rigidbody& Body(const std::string& path) { return *Get(path).GetComponent<Rigidbody>(); }
    PhysicsObject& Prop() { return *Get("Prop").GetComponent<PhysicsObject>(); }
    MovePhysicsObjects& Handler() {
        return Get("Main Camera").GetComponent<InputProcess>()->_movePhysicsObject;
    }
};

TEST_F(PropFixture, BurstsOnlyOnAContactFasterThanItCanTakeAndPushesOnlyWithAForce) {
    struct Case {
        float speed;
        const char* settings;
        bool bursts;
        bool pushes;
        bool shatters;
    };
    const Case cases[] = {
        {19, R"("_explosionForce": 500)", false, false, false},
        {20, R"("_explosionForce": 500)", false, false, false}, // exactly the limit holds
        {21, R"("_explosionForce": 500)", true, true, false},
        {30, R"("_explosionForce": 0)", true, false, false},
        // An explosive prop bursts as every explosive does: the storey in reach shatters.
        {30, R"("_explosionForce": 500, "_explodes": true, "_blastRadius": 7)", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " " + c.settings);
        Reload(c.settings);
        Body("Prop").SetVelocity(Vec3(0, -c.speed, 0));
        Step(25);
        EXPECT_EQ(!Has("Prop"), c.bursts);
        EXPECT_EQ(Has("Splinters"), c.bursts) << "the effect is left where it burst";
        EXPECT_EQ(glm::length(Body("Neighbour").Velocity()) > 0.5f ||
                      glm::length(Get("Neighbour").GetTransform().Position() - Vec3(2, 0.5, 0)) >
                          0.1f,
                  c.pushes);
        EXPECT_EQ(Get("House/Block").GetComponent<BuildingBlock>()->_shattered, c.shatters);
        EXPECT_EQ(S().System<Tally>()->Get("propsBurst"), c.bursts ? 1 : 0);
    }
}

TEST_F(PropFixture, APickedPropIsCarriedWeightlessAndItsReleaseKicksItOnlyAboveSpeedTen) {
    struct Case {
        Vec3 velocity;
        float kick; // along the prop's up axis, a body of mass 1
    };
    const Case cases[] = {
        {{10, 0, 0}, 0}, {{0, 0, -10}, 0}, {{20, 0, 0}, 2.5f}, {{0, 0, 20}, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.x + c.velocity.z);
        Reload("");
        ASSERT_TRUE(Handler().PickPhysicsObject(&Prop()));
        EXPECT_TRUE(Handler().HasPickedPhysicsObject());
        EXPECT_TRUE(Prop()._collider->isTrigger) << "held, it passes through everything";
        EXPECT_FALSE(Body("Prop").useGravity);
        EXPECT_EQ(Body("Prop").freezeRotation.bits, kAxisAll);
        EXPECT_EQ(Body("Prop").Velocity(), Vec3(0));
        Body("Prop").SetVelocity(c.velocity);
        Handler().ReleasePickedPhysicsObject();
        EXPECT_FALSE(Handler().HasPickedPhysicsObject());
        EXPECT_FALSE(Prop()._collider->isTrigger);
        EXPECT_TRUE(Body("Prop").useGravity);
        EXPECT_EQ(Body("Prop").freezeRotation.bits, kAxisNone);
        EXPECT_NEAR(Get("Prop").GetTransform().Position().y, 3.05f, 1e-5f) << "lifted";
        Vec3 v = Body("Prop").Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.kick, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
    }
}

TEST_F(PropFixture, PointingPicksAPropPointingAtNothingLetsItGoAndAPressCarriesIt) {
    Reload("");
    Camera& camera = *Get("Main Camera").GetComponent<Camera>();
    engine.GetPointer().Move(Vec2(camera.WorldToScreenPoint(Vec3(0, 3, 0))));
    Step();
    ASSERT_TRUE(Handler().PickPhysicsObject(nullptr));
    EXPECT_EQ(Handler()._selectedPhysicsObject.Get(), &Prop());
    engine.GetPointer().Move(Vec2(camera.WorldToScreenPoint(Vec3(0, 15, 0)))); // the open sky
    Step();
    EXPECT_FALSE(Handler().PickPhysicsObject(nullptr));
    EXPECT_FALSE(Handler().HasPickedPhysicsObject());
    EXPECT_FALSE(Prop()._collider->isTrigger) << "given back to physics";

    // A press on the prop takes it up, and a drag onto the storey's front sets it on its roof.
    engine.GetPointer().Down(Vec2(camera.WorldToScreenPoint(Vec3(0, 3, 0))));
    Step();
    ASSERT_EQ(Handler()._selectedPhysicsObject.Get(), &Prop());
    const Vec2 front(camera.WorldToScreenPoint(Vec3(-6, 1, -1)));
    engine.GetPointer().Move(front);
    Step(60);
    const Vec3 at = Get("Prop").GetTransform().Position();
    EXPECT_NEAR(at.x, -6, 0.05f);
    EXPECT_NEAR(at.y, 2.5f, 0.05f) << "on the roof, two units up";
    engine.GetPointer().Up(front);
    Step();
    EXPECT_FALSE(Handler().HasPickedPhysicsObject()) << "dropped";
}

TEST_F(PropFixture, TheCarryTurnsThePropToTheNearestRightAnglesAndSetsItOnWhatLiesBelow) {
    const Quat q = MovePhysicsObjects::NearestRightAngles(math::Euler(10, 134, -46));
    EXPECT_NEAR(glm::abs(glm::dot(q, math::Euler(0, 90, -90))), 1, 1e-5f);
    Reload("");
    ASSERT_TRUE(Handler().PickPhysicsObject(&Prop()));
    // What lies under the prop where it is now sets the height; the pointer's point sets the
    // rest. Above the storey it is set down on its roof, two units up; elsewhere on the ground.
    Vec3 target;
    EXPECT_TRUE(Handler().PositionSelectedPhysicsObject(Vec3(-6, 2, 0), target));
    EXPECT_NEAR(target.y, 0.5f, 1e-3f);
    Get("Prop").GetTransform().SetPosition(Vec3(-6, 5, 0));
    Step();
    EXPECT_TRUE(Handler().PositionSelectedPhysicsObject(Vec3(10, 0, 3), target));
    EXPECT_NEAR(target.y, 2.5f, 1e-3f);
    EXPECT_NEAR(target.x, 10, 1e-5f);
    EXPECT_NEAR(target.z, 3, 1e-5f);
}

TEST_F(PropFixture, PropsAndTheirMenuElementsThatCouldNotWorkAreRefusedAtLoad) {
    auto prop = [](const std::string& components) {
        return R"({"templates": {"Fx": {"name": "Fx"}}, "objects": [{"name": "Prop",
                   "components": [)" +
               components + "]}]}";
    };
    const std::string body = R"({"type": "Rigidbody"}, {"type": "BoxCollider"}, )";
    const BadCase cases[] = {
        {"no body",
         prop(R"({"type": "BoxCollider"},
                            {"type": "PhysicsObject", "_destroyEffect": "@Fx"})"),
         {"/objects/0/components/1", "Rigidbody"}},
        {"no effect", prop(body + R"({"type": "PhysicsObject"})"), {"_destroyEffect"}},
        {"a negative limit",
         prop(body + R"({"type": "PhysicsObject", "_destroyEffect": "@Fx",
                         "_destructionForceRequired": -1})"),
         {"_destructionForceRequired"}},
        {"an explosive without its dust",
         prop(body + R"({"type": "PhysicsObject", "_destroyEffect": "@Fx", "_explodes": true,
                         "_blastHitLayerMask": [0]})"),
         {"_DebrisPsPrefab"}},
        {"a menu element offering nothing",
         R"({"objects": [{"name": "Camera", "components": [{"type": "InputProcess"}]},
                         {"name": "Element", "components": [
                           {"type": "UIDragAndDropWorld", "_inputProcess": "Camera"}]}]})",
         {"/objects/1/components/0/_prefab"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- the props window of the main scene ----------------------------------------------------

struct PropsWindowFixture : GameFixture {
    TempDir dir;
    PropsWindowFixture() { Reload(); }
    ~PropsWindowFixture() override { engine.SetScene(nullptr); }
    // The same city every time: its buildings are where the pointer carries the props.
    void Reload() {
        engine.SetClock(std::make_unique<SteppingClock>(1'000'003));
        engine.GetRandom().Seed(7);
        engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path()));
        engine.SetScene(data->LoadScene(engine, "Main"));
        Frames(2);
    }
    Vec2 At(const std::string& name) {
        std::optional<Vec2> at = S().System<UiSystem>()->Locate(name);
        if (!at)
            throw std::runtime_error("no element " + name);
        return *at;
    }
    void Press(const std::string& name) {
        engine.GetPointer().Down(At(name));
        engine.GetPointer().Up(At(name));
        Frames(30); // the window slides in or out
    }
    MovePhysicsObjects& Handler() {
        return Get("Main Camera").GetComponent<InputProcess>()->_movePhysicsObject;
    }
    PhysicsObject* Held() { return Handler()._selectedPhysicsObject.Get(); }
    int Count(const std::string& key) { return S().System<Tally>()->Get(key); }
};

TEST_F(PropsWindowFixture, ASecondPropTakenLetsTheFirstGoAndHoldsTheSecond) {
    Press("PropsWindow");
    Press("Crate");
    ASSERT_TRUE(Held());
    EXPECT_EQ(Held()->GetGameObject().Name(), "Crate");
    EXPECT_FALSE(Held()->GetGameObject().ActiveSelf()) << "waiting at the camera";
    Ref<PhysicsObject> first(Held());
    Press("PropsWindow"); // a tap on the menu leaves the waiting crate held
    ASSERT_EQ(Held(), first.Get());
    Press("Barrel");
    ASSERT_TRUE(Held());
    EXPECT_EQ(Held()->GetGameObject().Name(), "Barrel");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->_collider->isTrigger) << "the crate is given back to physics";
    EXPECT_TRUE(first->_rb->useGravity);
    EXPECT_FALSE(first->GetGameObject().ActiveSelf());
}

TEST_F(PropsWindowFixture, APropDraggedOutIsDroppedOverTheCityAndDiscardedOverTheMenu) {
    struct Case {
        const char* releasedOver;
        Vec2 at;
        bool dropped;
    };
    const Case cases[] = {{"the street", {900, 330}, true}, {"the strip", {640, 60}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releasedOver);
        Reload();
        Press("PropsWindow");
        Pointer& pointer = engine.GetPointer();
        pointer.Down(At("GasTank"));
        Frames(30); // the window slides out under the held pointer
        pointer.Move({640, 330});
        Frames(20);
        ASSERT_TRUE(Held());
        Ref<PhysicsObject> tank(Held());
        EXPECT_TRUE(tank->GetGameObject().ActiveSelf()) << "carried in the scene";
        EXPECT_TRUE(Get("Height Indicator").ActiveSelf());
        EXPECT_LT(glm::distance(Get("Height Indicator").GetTransform().Position(),
                                tank->GetTransform().Position()),
                  0.2f)
            << "the marker follows the prop";
        pointer.Move(c.at);
        Frames(40); // come to rest there: a prop let go in flight is thrown
        pointer.Up(c.at);
        Frames(2);
        EXPECT_FALSE(Held());
        EXPECT_FALSE(Get("Height Indicator").ActiveSelf());
        EXPECT_EQ(bool(tank), c.dropped);
        EXPECT_EQ(Count("propsDropped"), c.dropped ? 1 : 0);
        EXPECT_EQ(Count("propsDiscarded"), c.dropped ? 0 : 1);
        if (c.dropped) {
            EXPECT_FALSE(tank->_collider->isTrigger);
            EXPECT_TRUE(tank->_rb->useGravity);
        }
        EXPECT_TRUE(Get("Main Camera").GetComponent<InputProcess>()->Fired().empty())
            << "carrying a prop fires no weapon";
    }
}

// Pressed on the street and swung onto a storey, the tank is let go while it still flies
// there, and meets the storey hard.
TEST(PropsRun, AGasTankTakenFromTheWindowAndThrownOnAStoreyExplodes) {
    struct Case {
        int city;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {0, "[400, 200]", "[640, 300]"},
        {9, "[400, 200]", "[560, 300]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city);
        Json r = ScriptRun(c.city,
                           std::string(R"({"t": 0.3, "do": "press", "name": "PropsWindow"},
                                          {"t": 0.8, "do": "press", "name": "GasTank"},
                                          {"t": 1.5, "do": "down", "at": )") +
                               c.from + R"(}, {"t": 1.6, "do": "move", "at": )" + c.to +
                               R"(}, {"t": 1.65, "do": "up", "at": )" + c.to + "}",
                           4);
        EXPECT_EQ(r.value("propsDropped", 0), 1) << r.dump(2);
        EXPECT_EQ(r.value("propsBurst", 0), 1);
        EXPECT_GE(r.value("explosions", 0), 1);
        EXPECT_GT(r["blocksShattered"].get<int>(), 0);
    }
}

// Tapped one after another onto the city, the props are set down gently where the taps were:
// nothing bursts and the storeys they rest on stay whole.
TEST(PropsRun, PropsTappedOntoTheCityRestThereAndBreakNothing) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        Json r = ScriptRun(city, R"({"t": 0.3, "do": "press", "name": "PropsWindow"},
                                    {"t": 0.8, "do": "press", "name": "Crate"},
                                    {"t": 1.3, "do": "tap", "at": [620, 300]},
                                    {"t": 1.5, "do": "press", "name": "PropsWindow"},
                                    {"t": 2.0, "do": "press", "name": "Barrel"},
                                    {"t": 2.5, "do": "tap", "at": [680, 300]},
                                    {"t": 2.7, "do": "press", "name": "PropsWindow"},
                                    {"t": 3.2, "do": "press", "name": "GasTank"},
                                    {"t": 3.7, "do": "tap", "at": [740, 300]})",
                           6);
        EXPECT_EQ(r.value("propsDropped", 0), 3) << r.dump(2);
        EXPECT_EQ(r.value("propsBurst", 0), 0);
        EXPECT_EQ(r["blocksShattered"].get<int>(), 0);
    }
}

} // namespace
} // namespace sm::test
