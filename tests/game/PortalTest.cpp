// The pair of portals in a small scene (the pool, the input on a side-on camera, the two
// portals with their effects), and in the main scene: fired by its button on a side-on city and
// on the grid city, and a bomb dropped through one that comes down at the other.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/JointsConnected.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/weapons/Portal.h"
#include "game/weapons/PortalController.h"
#include "game/weapons/PortalWeapon.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <fstream>
#include <string>

namespace sm::test {
namespace {

// The same as the scene's fixedStep, so a frame stands for one physics step. A ball at speed 10
// moves 0.2 units in it.
constexpr float kStep = 0.02f;

// One portal of the pair, with its two effects as children. It starts at y = -50 with its trigger
// switched off, out of the way until it is placed. The sides name each other by path, so both must
// sit under "Portals".
std::string PortalSide(const std::string& name, const std::string& other) {
    return R"({"name": ")" + name + R"(", "tag": "Portal)" + name + R"(", "position": [0, -50, 0],
      "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1, "enabled": false},
        {"type": "Portal", "_connectedPortal": "Portals/)" +
           other + R"(",
         "_particles": "Portals/)" +
           name + R"(/Open", "_blastParticles": "Portals/)" + name +
           R"(/Pass", "_portalSound": "Whoosh"}],
      "children": [
        {"name": "Open", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
        {"name": "Pass", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})";
}

// The controller lists A before B, so A is index 0 and takes the first shot.
std::string PortalScene() {
    return R"({
      "settings": {"fixedStep": 0.02, "layers": {"8": "Missiles", "9": "Pieces", "20": "Cables"}},
      "resources": {
        "Whoosh": {"kind": "clip", "generator": "recipe", "name": "whoosh",
                   "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {"Gate": {"name": "Gate", "components": [{"type": "PortalWeapon"}]}},
      "objects": [
        )" +
           WeaponStage(2) + R"(,
        {"name": "Portals", "components": [
          {"type": "PortalController", "_portal": ["Portals/A", "Portals/B"]}],
         "children": [)" +
           PortalSide("A", "B") + ", " + PortalSide("B", "A") + R"(]}]})";
}

struct PortalFixture : GameFixture {
    PortalFixture() {
        Load(PortalScene());
        Step();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kStep);
    }
    PortalController& Controller() { return *PortalController::Controller; }
    Portal& A() { return *Get("Portals/A").GetComponent<Portal>(); }
    Portal& B() { return *Get("Portals/B").GetComponent<Portal>(); }
    // Counted for the whole scene, so a ball sent back from the exit would show as a second
    // passage.
    int Passages() { return S().System<Tally>()->Get("portalPassages"); }
    /// A ball with no gravity at `at`, moving at `velocity`.
    Rigidbody& Ball(Vec3 at, Vec3 velocity, const std::string& tag = "Untagged") {
        // The ball is 0.25 in radius and a portal's trigger 1, so the two first touch when their
        // centres are 1.25 apart.
        GameObject& o = S().CreateObject("Ball");
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        Rigidbody* body = o.AddComponent<Rigidbody>();
        SphereCollider* shape = o.AddComponent<SphereCollider>();
        shape->radius = 0.25f;
        shape->Rebuild();
        body->SetUseGravity(false);
        body->SetVelocity(velocity);
        return *body;
    }
    void Fire(Vec2 screen) {
        // The pointer moves a frame ahead of the shot, so that the input has taken in the new
        // position when the weapon reads it.
        engine.GetPointer().Move(screen);
        Step();
        auto* prototype = S().Template("Gate")->GetComponent<PortalWeapon>();
        PortalWeapon* weapon = PoolManager::Instance->NewObject(prototype, {}, math::Identity());
        weapon->FireWeapon(*Get("Main Camera").GetComponent<InputProcess>());
        EXPECT_TRUE(weapon->InPool()) << "back in the pool in the same call";
    }
};

TEST_F(PortalFixture, WithOnePortalPlacedObjectsPassUntouched) {
    Controller().ActivatePortal({0, 5, 0});
    ASSERT_TRUE(A().Placed());
    EXPECT_FALSE(B().Placed());
    Rigidbody& ball = Ball({0, 8, 0}, {0, -10, 0});
    // 60 steps at 0.2 units take the ball from y = 8 to -4, right through the portal at 5.
    Step(60);
    // A passage would have changed x, as the ball moves along y only.
    EXPECT_NEAR(ball.GetTransform().Position().x, 0, 1e-3f);
    EXPECT_LT(ball.GetTransform().Position().y, 0) << "went straight through";
    EXPECT_EQ(ball.GetGameObject().Tag(), "Untagged");
    EXPECT_EQ(Passages(), 0);
}

TEST_F(PortalFixture, AnArrivalKeepsItsMotionAndDoesNotBounceBack) {
    // The first call places A and the second B. They stand 20 apart in x, so x alone tells at
    // which portal the ball is.
    Controller().ActivatePortal({0, 5, 0});
    Controller().ActivatePortal({20, 5, 0});
    Rigidbody& ball = Ball({0, 8, 0}, {0, -10, 0});
    bool arrived = false;
    // The ball meets the entrance at y = 6.25, after about nine steps. The loop stops on the step
    // of its arrival, while it is still inside the exit; the limit of 40 keeps a failure from
    // hanging.
    for (int i = 0; i < 40 && !arrived; ++i) {
        Step();
        arrived = ball.GetTransform().Position().x > 10;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(ball.GetGameObject().Tag(), "PortalB") << "inside the exit, with its tag";
    EXPECT_NEAR(glm::length(ball.Velocity() - Vec3(0, -10, 0)), 0, 1e-3f) << "motion kept";
    EXPECT_TRUE(A()._blastParticles->IsPlaying() && B()._blastParticles->IsPlaying())
        << "the flash at both portals";
    // Another 8 units of fall take it clear of the exit and below y = 0.
    Step(40);
    EXPECT_EQ(Passages(), 1) << "not sent back from the exit";
    EXPECT_NEAR(ball.GetTransform().Position().x, 20, 1e-3f);
    EXPECT_LT(ball.GetTransform().Position().y, 0);
    // The tag does not go back to "Untagged", which a ball that never passed keeps.
    EXPECT_EQ(ball.GetGameObject().Tag(), "NoPortal") << "once out of the exit";
    // One passage plays the sound once, although both portals flash.
    EXPECT_EQ(Sound().startedByClip["whoosh"], 1u);
}

TEST_F(PortalFixture, AMissileLosesItsTrailOnItsFirstPassOnly) {
    Controller().ActivatePortal({0, 5, 0});
    Controller().ActivatePortal({20, 5, 0});
    // It starts higher than in the other tests, nearly 6 units above the entrance, so that it
    // draws a trail first.
    Rigidbody& ball = Ball({0, 12, 0}, {0, -10, 0}, "Missile");
    TrailStrip& trail = ball.GetGameObject().AddComponent<TrailRenderer>()->Strip();
    // The trail's points just before and just after each passage.
    auto pass = [&] {
        const int before = Passages();
        size_t last = trail.PointCount();
        // `last` is read ahead of each step, so at the end it holds the count from just before the
        // step of the passage.
        for (int i = 0; i < 60 && Passages() == before; ++i) {
            last = trail.PointCount();
            Step();
        }
        // Tells a passage from a loop that merely ran out of steps.
        EXPECT_EQ(Passages(), before + 1);
        return std::pair(last, trail.PointCount());
    };
    auto [first, afterFirst] = pass();
    ASSERT_GT(first, 2u) << "a trail to clear";
    EXPECT_LT(afterFirst, first) << "cleared with the missile's tag";
    // The ball has to leave the exit and lose its tag before it is sent through again.
    Step(40);
    ASSERT_EQ(ball.GetGameObject().Tag(), "NoPortal");
    // Now above B, so this second passage runs from B to A and ends at x = 0.
    ball.GetTransform().SetPosition({20, 12, 0});
    ball.SetVelocity({0, -10, 0});
    auto [second, afterSecond] = pass();
    // Not an exact match, as the step of the passage may itself add a point.
    EXPECT_GE(afterSecond, second) << "kept: it is no missile any more";
    EXPECT_NEAR(ball.GetTransform().Position().x, 0, 1e-3f) << "back through the other portal";
}

TEST_F(PortalFixture, AJointedTravellerIsFreedOfItsJointsButTheFirst) {
    Controller().ActivatePortal({0, 5, 0});
    Controller().ActivatePortal({20, 5, 0});
    Rigidbody& ball = Ball({0, 8, 0}, {0, -10, 0}, "ConnectedJoints");
    GameObject& o = ball.GetGameObject();
    JointsConnected* joints = o.AddComponent<JointsConnected>();
    // Two partners trailing it at its own speed, one joint to each.
    Rigidbody* partners[] = {&Ball({0, 11, 0}, {0, -10, 0}), &Ball({0, 12, 0}, {0, -10, 0})};
    // The joints sit on the ball's object and are listed in the order of the partners, so index 0
    // is the one that has to survive.
    for (Rigidbody* partner : partners) {
        CharacterJoint* j = o.AddComponent<CharacterJoint>();
        j->Connect(partner);
        joints->_joints.emplace_back(j);
    }
    // A copy, so that the check does not depend on what the passage does to the component's own
    // list.
    const std::vector<Ref<PhysicsJoint>> given = joints->_joints;
    Step(25);
    // At least one, because the partners can pass as well: the nearer one, from y = 11, reaches
    // the entrance after about 24 of the 25 steps.
    ASSERT_GE(Passages(), 1);
    EXPECT_TRUE(given[0]);
    EXPECT_FALSE(given[1]) << "freed from its partner before the move";
}

TEST_F(PortalFixture, ShotsAlternateAndTheThirdMovesTheFirstPortal) {
    // Three shots for two portals: the first two place A and B, and the third comes round to A
    // again.
    const Vec2 taps[] = {{400, 300}, {900, 300}, {640, 500}};
    Camera& camera = *Get("Main Camera").GetComponent<Camera>();
    for (Vec2 tap : taps)
        Fire(tap);
    // Where a tap should put a portal: the world x and y under it, with z set to 0, the plane of
    // the street.
    auto onStreet = [&](Vec2 tap) {
        Vec3 w = camera.ScreenToWorldPoint(Vec3(tap, 0));
        return Vec3(w.x, w.y, 0);
    };
    EXPECT_EQ(A().GetTransform().Position(), onStreet(taps[2]));
    EXPECT_EQ(B().GetTransform().Position(), onStreet(taps[1])) << "kept where it was";
    // The turn goes from 0 to 1, to 0 and to 1 over the three shots, so the next would move B.
    EXPECT_EQ(Controller()._portalIndex, 1);
    EXPECT_TRUE(A().Placed() && B().Placed());
}

TEST_F(PortalFixture, AThreeDimensionalShotStandsInThePlaneOfTheStreet) {
    GameObject& wall = S().CreateObject("Wall");
    // The wall is 1 thick around z = 6, so a ray from the camera meets its front near z = 5.5. A
    // portal left at the hit point would stand behind the plane of the street.
    wall.GetTransform().SetPosition({0, 5, 6});
    BoxCollider* box = wall.AddComponent<BoxCollider>();
    box->size = Vec3(40, 40, 1);
    box->Rebuild();
    Camera& camera = *Get("Main Camera").GetComponent<Camera>();
    camera.orthographic = false;
    camera.GetTransform().SetPose({3, 8, -20}, math::Euler(10, 5, 0));
    Step();
    RayHit hit;
    engine.GetPointer().Move({700, 400});
    Step();
    // The same ray as the shot below, cast beforehand to learn where it meets the wall.
    ASSERT_TRUE(Get("Main Camera").GetComponent<InputProcess>()->Raycast3D(hit));
    Fire({700, 400});
    // x and y come from the hit, while z is 0 and not the wall's depth.
    EXPECT_EQ(A().GetTransform().Position(), Vec3(hit.point.x, hit.point.y, 0));
    engine.GetPointer().Move({5, 5});
    // Turned this far about x, the camera no longer has the wall under the pointer.
    camera.GetTransform().SetPose({3, 8, -20}, math::Euler(-85, 5, 0));
    Fire({5, 5});
    EXPECT_FALSE(B().Placed()) << "a ray that meets nothing places nothing";
    // The first shot moved the turn to 1. A miss keeps it there, so B is still the next to be
    // placed.
    EXPECT_EQ(Controller()._portalIndex, 1) << "and leaves the turn where it was";
}

TEST_F(PortalFixture, PortalsThatCouldNotWorkAreRefused) {
    const std::string good = PortalScene();
    // Changes the first occurrence only, which spoils one side and leaves the other good. `from`
    // has to appear in the scene text word for word; otherwise replace() throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each case breaks one thing in a scene that otherwise loads, so the refusal can only come
    // from that. The words at the end are what its message has to name.
    const BadCase cases[] = {
        {"one portal",
         with(R"(["Portals/A", "Portals/B"])", R"(["Portals/A"])"),
         {"_portal", "two"}},
        {"the same tag", with(R"("tag": "PortalB")", R"("tag": "PortalA")"), {"tag", "differs"}},
        {"no sound", with(R"(, "_portalSound": "Whoosh")", ""), {"_portalSound"}},
        {"a solid opening", with(R"("isTrigger": true, )", ""), {"trigger volume"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- the main scene

TEST(PortalRuns, PressedByNameItPlacesBothPortalsSideOnAndInTheGridCity) {
    for (int city : {0, 9}) {
        SCOPED_TRACE("city " + std::to_string(city));
        // The press picks the portal weapon by the name of its button, and each of the two taps
        // then fires it once.
        Json r = ScriptRun(city, R"({"t": 0.5, "do": "press", "name": "Portal"},
                                    {"t": 1.0, "do": "tap", "at": [400, 330]},
                                    {"t": 2.0, "do": "tap", "at": [900, 330]})",
                           3);
        EXPECT_EQ(r["weaponsFired"]["Portal"], 2) << r.dump(2);
        EXPECT_EQ(r["portalsPlaced"], 2);
        // Two shots were fired, yet none is still out: each goes back to the pool in the call that
        // fires it.
        EXPECT_EQ(r["pool"]["Portal"]["inUse"], 0) << "back in the pool at once";
    }
}

// Portal 0 hangs in the bomb's path near the top of the picture, over the middle of the
// street; portal 1 over the storeys on its left: the bomb comes down through portal 1 and breaks
// storeys there only.
TEST(PortalRuns, ABombThrownThroughAPortalExplodesAtTheOther) {
    // Handed to ScriptRun so that the scene can be looked into after the run, since the report
    // does not say where blocks broke.
    std::unique_ptr<app::HeadlessRun> run;
    Json r = ScriptRun(0, R"({"t": 0.5, "do": "press", "name": "Portal"},
                             {"t": 1.0, "do": "tap", "world": [-1, 27, 0]},
                             {"t": 1.6, "do": "tap", "world": [-10, 27, 0]},
                             {"t": 2.0, "do": "press", "name": "Bomb"},
                             {"t": 2.5, "do": "tap", "world": [-1, 15, 0]})",
                       5, &run);
    Scene* scene = run->GetEngine().CurrentScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(r["weaponsFired"]["Bomb"], 1) << r.dump(2);
    // Exactly one: the bomb goes in at the entrance and is not sent back from the exit.
    EXPECT_EQ(r["portalPassages"], 1);
    EXPECT_GE(r["explosions"].get<int>(), 1);
    int left = 0, middle = 0;
    for (BuildingBlock* b : scene->FindObjectsOfType<BuildingBlock>(true)) {
        if (!b->_shattered)
            continue;
        float x = b->GetTransform().Position().x;
        // Counts broken blocks with x between -16 and -4, around the exit at -10.
        left += std::abs(x + 10) < 6 ? 1 : 0;
        // Counts those between -4 and 2, around the entrance at -1. The two bands meet at -4
        // without overlapping, so no block counts in both.
        middle += std::abs(x + 1) < 3 ? 1 : 0;
    }
    EXPECT_GT(left, 0) << "storeys broken under the exit";
    EXPECT_EQ(middle, 0) << "none under the entrance";
}

} // namespace
} // namespace sm::test
