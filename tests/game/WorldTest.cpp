// Water, cables, joints freed before a move, and the kill zones at the world's edge, each in a
// small scene of its own with real bodies falling or thrown into them.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/KeyValueStore.h"
#include "game/city/Cable.h"
#include "game/city/JointsConnected.h"
#include "game/city/Water.h"
#include "game/frame/GfxEffect.h"
#include "game/frame/PoolManager.h"
#include "game/frame/Tally.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace sm::test {
namespace {

// Equal to the "fixedStep" in kSettings, so in the small scenes one frame stands for one physics
// step and distances can be counted as speed times 0.02 per step.
constexpr float kStep = 0.02f;

// The tests pass layers as bare numbers, 9 for a piece or 20 for a cable, so these have to agree
// with them.
const char* kSettings = R"("settings": {"fixedStep": 0.02,
    "layers": {"9": "Pieces", "10": "Blocks", "12": "Ground", "18": "Cars", "20": "Cables"}})";

struct WorldFixture : GameFixture {
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kStep);
    }
    /// A body on `layer` at `at`, with gravity off unless `gravity`, moving at `velocity`.
    Rigidbody& Ball(const std::string& name, Vec3 at, Vec3 velocity, int layer = 0,
                    bool gravity = false) {
        // Gravity is off by default so that a body arrives at exactly the speed it was given; the
        // tests around a threshold of 5 depend on that.
        GameObject& o = S().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        Rigidbody* body = o.AddComponent<Rigidbody>();
        SphereCollider* shape = o.AddComponent<SphereCollider>();
        shape->radius = 0.25f;
        // The collider exists from the moment it is added, so it must be rebuilt to take on the
        // new radius.
        shape->Rebuild();
        body->SetUseGravity(gravity);
        body->SetVelocity(velocity);
        return *body;
    }
    // A scene that has no Tally reads as 0 for any key.
    int Count(const std::string& key) {
        Tally* t = S().System<Tally>();
        return t ? t->Get(key) : 0;
    }
};

// ---- water

// Water whose volume's top stands at height 2, not at the splash height: splashes rise at 13
// all the same, right above where the body crossed.
std::string WaterScene() {
    // The water's box is 1 high around a height of 1.5, so it fills 1 to 2, and reaches 10 to each
    // side in x and z. The pool is there to supply the splashes and the audio objects to play
    // their sound. Water is the third object, which the refusals below rely on when they name
    // /objects/2.
    return std::string("{") + kSettings + R"(,
      "resources": {"Splosh": {"kind": "clip", "generator": "recipe", "name": "splosh",
                               "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {"Splash": {"name": "Splash", "components": [{"type": "GfxEffect"}]}},
      "objects": [
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 2}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Water", "position": [0, 1.5, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [20, 1, 20]},
          {"type": "Water", "_splash": "@Splash", "_splashSounds": ["Splosh"]}]}]})";
}

struct WaterFixture : WorldFixture {
    WaterFixture() {
        Load(WaterScene());
        // One step before any body is added, so the scene's objects are running when the first one
        // falls.
        Step();
    }
    std::vector<GfxEffect*> Splashes() {
        std::vector<GfxEffect*> out;
        for (GfxEffect* e : S().FindObjectsOfType<GfxEffect>(false))
            out.push_back(e);
        return out;
    }
};

// Drag and splash are separate results: the drag is set at any speed, the splash needs a speed
// above 5.
TEST_F(WaterFixture, SplashesOnlyAboveFiveAndSlowsEveryBody) {
    struct Case {
        float speed;
        bool splashes;
    };
    // The limit itself does not splash: 5 stays quiet and 5.2 is the first to count.
    const Case cases[] = {{2, false}, {5, false}, {5.2f, true}, {20, true}};
    int expected = 0;
    // Bodies fall at x = -8, -4, 0 and 4, all within the water's 10 to each side, and far enough
    // apart for x to tell whose splash is whose.
    float x = -8;
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        // With a radius of 0.25 the body's lowest point starts at 2.25, a quarter above the
        // surface. At speed 2 it sinks 0.04 a step and touches in about 7 steps; at 20 it takes
        // one.
        Rigidbody& body = Ball("Faller", {x, 2.5f, 3}, {0, -c.speed, 0});
        x += 4;
        // Stops at the step in which the water takes hold, with 30 steps as the limit for a body
        // that is never slowed.
        for (int i = 0; i < 30 && body.drag == 0; ++i)
            Step();
        EXPECT_FLOAT_EQ(body.drag, 5) << "slowed whatever its speed";
        EXPECT_FLOAT_EQ(body.angularDrag, 5);
        // Running total, because all four cases share one scene and its tally: 0, 0, 1, then 2.
        expected += c.splashes ? 1 : 0;
        EXPECT_EQ(Count("splashes"), expected);
        if (c.splashes) {
            bool found = false;
            // Splashes from earlier cases may still be there, so each is compared by place. The
            // body falls straight down, so its x has not changed and can be compared exactly.
            for (GfxEffect* e : Splashes()) {
                Vec3 at = e->GetTransform().Position();
                found |= at.x == body.GetTransform().Position().x && at.y == 13 && at.z == 3;
            }
            EXPECT_TRUE(found) << "a splash at height 13 above the body";
        }
    }
    EXPECT_EQ(Sound().oneShotsStarted, expected) << "one splash sound per splash";
}

TEST_F(WaterFixture, ABodyThatLeavesRegainsItsFallButNotItsSpin) {
    // With gravity off it has only its starting speed to carry it, and 30 is enough to cross the
    // water's depth of 1 despite the drag.
    Rigidbody& body = Ball("Diver", {0, 2.5f, 0}, {0, -30, 0});
    // The drag is 0 before the water as well as after it, so leaving counts only once the body has
    // been seen inside.
    bool entered = false, left = false;
    for (int i = 0; i < 60 && !left; ++i) {
        Step();
        entered |= body.drag == 5;
        left = entered && body.drag == 0;
    }
    ASSERT_TRUE(left) << "through the volume and out of its bottom";
    // Leaving the water sets the linear drag back to 0, while the angular drag keeps the water's
    // value.
    EXPECT_FLOAT_EQ(body.angularDrag, 5);
}

TEST_F(WaterFixture, ColliderWithoutItsOwnBodyIsLeftAlone) {
    Rigidbody& parent = Ball("Raft", {0, 6, 0}, {0, -20, 0});
    // The raft's own collider is switched off, so the hull is the one shape that can touch the
    // water; the sphere would otherwise slow the raft by itself.
    parent.GetGameObject().GetComponent<SphereCollider>()->SetEnabled(false);
    // The hull has a collider but no Rigidbody of its own, which is the case under test.
    GameObject& hull = S().CreateObject("Hull", &parent.GetTransform());
    hull.AddComponent<BoxCollider>();
    // 25 steps of 0.4 carry the raft 10 down, from 6 to -4, right through the water between 2 and
    // 1.
    Step(25);
    EXPECT_FLOAT_EQ(parent.drag, 0) << "the body is on the collider's parent";
    EXPECT_EQ(Count("splashes"), 0);
}

TEST_F(WaterFixture, RefusesWaterWithoutItsSettings) {
    const std::string good = WaterScene();
    // Replaces the first occurrence of `from` in the good scene. If it is not there, find() gives
    // npos and replace() throws, so a case that no longer matches the scene cannot pass unnoticed.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const BadCase cases[] = {
        {"no splash", with(R"("_splash": "@Splash", )", ""), {"/objects/2", "_splash"}},
        {"no sounds",
         with(R"("_splashSounds": ["Splosh"])", R"("_splashSounds": [])"),
         {"_splashSounds", "at least one"}},
        {"a solid volume", with(R"("isTrigger": true, )", ""), {"trigger volume", "Water"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- cables

// A segment hung from the world by the cable's joint, on the cable layer.
std::string CableScene() {
    // A strike on the segment reaches the cable through CableChild, whose "_cable" names the
    // parent, and the cable breaks the joint that "_jointToBreak" names. The segment's box is 0.3
    // thick around a height of 5, so its underside is at 4.85.
    return std::string("{") + kSettings + R"(,
      "objects": [
        {"name": "Line", "components": [{"type": "Cable", "_jointToBreak": "Line/Segment"}],
         "children": [
          {"name": "Segment", "layer": "Cables", "position": [0, 5, 0], "components": [
            {"type": "Rigidbody", "mass": 1},
            {"type": "BoxCollider", "size": [3, 0.3, 0.3]},
            {"type": "CharacterJoint", "twistLimit": 5, "swing1Limit": 5, "swing2Limit": 5},
            {"type": "CableChild", "_cable": "Line"}]}]}]})";
}

struct CableFixture : WorldFixture {
    CableFixture() {
        Load(CableScene());
        Step(5);
    }
    // Intact() asks whether the cable still refers to its joint, Joined() whether the joint
    // component still exists on the segment. A break has to end both.
    bool Intact() { return bool(Get("Line").GetComponent<Cable>()->_jointToBreak); }
    bool Joined() { return Get("Line/Segment").GetComponent<CharacterJoint>() != nullptr; }
};

TEST_F(CableFixture, BreaksOnAFirstContactAboveFive) {
    struct Case {
        float speed;
        bool breaks;
    };
    // 5 is the limit and does not break the cable; 6 is the first speed tried above it.
    for (const Case& c : {Case{4, false}, Case{5, false}, Case{6, true}, Case{15, true}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        // Loads the scene afresh for every speed, since a cable broken in one case would spoil the
        // next.
        Load(CableScene());
        Step(2);
        // From z = -2 the gap to the segment is 2 less the radius 0.25 and half the box's 0.15,
        // which is 1.6. The slowest stone covers 0.08 a step and arrives after 20 of the 30 steps
        // below.
        Ball("Stone", {0, 5, -2}, {0, 0, c.speed});
        Step(30);
        EXPECT_EQ(!Intact(), c.breaks);
        EXPECT_EQ(!Joined(), c.breaks) << "the joint itself is gone";
    }
}

// The segment comes to rest on a ledge, then is driven down into it hard: the pair's contact
// began gently and goes on, so nothing breaks.
TEST_F(CableFixture, OnlyTheFirstContactCounts) {
    GameObject& ledge = S().CreateObject("Ledge");
    // The ledge is 0.5 high around 4.6, so its top is at 4.85, just where the segment's underside
    // hangs: the two meet with hardly any speed.
    ledge.GetTransform().SetPosition({0, 4.6f, 0});
    BoxCollider* box = ledge.AddComponent<BoxCollider>();
    box->size = Vec3(4, 0.5f, 1);
    box->Rebuild();
    // Gives the gentle contact time to begin, and the assertion after it shows that this alone
    // breaks nothing.
    Step(10);
    ASSERT_TRUE(Intact());
    Rigidbody& segment = *Get("Line/Segment").GetComponent<Rigidbody>();
    // The speed is set again before every step because the ledge keeps stopping the segment. At 20
    // it is four times the limit, so only the age of the contact can be what saves the cable.
    for (int i = 0; i < 10; ++i) {
        segment.SetVelocity({0, -20, 0});
        Step();
    }
    EXPECT_TRUE(Intact()) << "pressed harder while still touching";
    EXPECT_TRUE(Joined());
}

TEST_F(CableFixture, ALaterBreakFindsNoJointAndDoesNothing) {
    Cable& cable = *Get("Line").GetComponent<Cable>();
    // Called directly, without a stone, so that the second call surely comes after the joint is
    // gone.
    cable.TakeDamage();
    // The removal is looked for after a step, not straight after the call.
    Step();
    EXPECT_FALSE(Joined());
    cable.TakeDamage();
    Step(3);
    // Nothing holds the segment any more, so gravity takes it below its starting height of 5.
    EXPECT_LT(Get("Line/Segment").GetTransform().Position().y, 5) << "falls freely";
}

// ---- joints freed

struct JointsFixture : WorldFixture {
    JointsFixture() {
        Load(std::string("{") + kSettings + R"(, "objects": []})");
        Step();
    }
};

TEST_F(JointsFixture, ClearConnectionsKeepsTheFirstJoint) {
    // 0 and 1 are the edges, with nothing to free; the larger counts show that every joint after
    // the first goes.
    for (size_t n : {0u, 1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(std::to_string(n) + " joints");
        // Bodies stand 3 apart with a radius of 0.25, so those left from earlier passes do not
        // touch the new one.
        Rigidbody& body = Ball("Tied" + std::to_string(n), {float(n) * 3, 5, 0}, {0, 0, 0});
        JointsConnected* joints = body.GetGameObject().AddComponent<JointsConnected>();
        for (size_t i = 0; i < n; ++i)
            joints->_joints.emplace_back(body.GetGameObject().AddComponent<FixedJoint>());
        // A copy made before the call, so the joints can still be checked whatever
        // ClearConnections() does to its own list. A Ref turns false once its object is gone.
        const std::vector<Ref<PhysicsJoint>> given = joints->_joints;
        Step();
        joints->ClearConnections();
        Step();
        // With 3 joints, joint 0 must still be there and joints 1 and 2 must be gone.
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(bool(given[i]), i == 0) << "joint " << i;
    }
}

// The street wire's template and the portal's ring are made by generators from a few numbers;
// numbers that make no cable or no ring are refused where they stand.
TEST_F(JointsFixture, CablesAndRingsThatCannotBeMadeAreRefused) {
    // Builds a scene whose one template comes from the "cable" generator with the given arguments,
    // and an object made from it.
    auto cable = [](const std::string& args) {
        return std::string("{") + kSettings + R"(, "templates": {"Wire": {"generator": "cable", )" +
               args + R"(}}, "objects": [{"name": "W", "instance": "@Wire"}]})";
    };
    auto ring = [](const std::string& args) {
        return R"({"resources": {"Ring": {"kind": "mesh", "generator": "portalRing", )" + args +
               R"(}}, "objects": [{"name": "R", "components": [{"type": "MeshFilter", "mesh": "Ring"}]}]})";
    };
    // Limits tried at their edge: a cable needs 2 segments, so 1 is refused, and a ring's width
    // must be below its radius, so a width equal to the radius of 1 is refused too.
    const BadCase cases[] = {
        {"one segment",
         cable(R"("segments": 1, "layer": "Cables", "material": "M")"),
         {"/templates/Wire/segments", "2"}},
        {"no layer", cable(R"("segments": 4, "material": "M")"), {"/templates/Wire", "layer"}},
        {"a span of 0",
         cable(R"("span": 0, "layer": "Cables", "material": "M")"),
         {"/templates/Wire/span"}},
        {"a rim as wide as the ring",
         ring(R"("radius": 1, "width": 1)"),
         {"/resources/Ring/width", "below the radius"}},
        {"no arms", ring(R"("arms": 0)"), {"/resources/Ring/arms"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- kill zones

std::string KillScene() {
    // The pit's trigger is 4 high around -10, so its top is at -8. The wall and the sweeper are 2
    // wide at x = 30 and -30, which puts their near faces at 29 and -29. The shell's recycle time
    // of 100 is far longer than any test here runs, so a shell that returns to the pool was sent
    // there by a zone.
    return std::string("{") + kSettings + R"(,
      "templates": {"Shell": {"name": "Shell", "components": [
        {"type": "GfxEffect", "_timeBeforeRecycle": 100},
        {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.25}]}},
      "objects": [
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 1}]},
        {"name": "Pit", "position": [0, -10, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [100, 4, 100]},
          {"type": "DestroyPiece"}]},
        {"name": "Wall", "position": [30, 0, 0], "components": [
          {"type": "BoxCollider", "size": [2, 40, 40]}, {"type": "DestroyOnContact"}]},
        {"name": "Sweeper", "position": [-30, 0, 0], "components": [
          {"type": "BoxCollider", "size": [2, 40, 40]}, {"type": "RecycleIfTouched"}]}]})";
}

struct KillFixture : WorldFixture {
    KillFixture() {
        Load(KillScene());
        Step();
    }
    // Takes a live shell from the pool. PoolManager::Instance is used without a check, so the
    // scene with its pool must be loaded first, as the constructor does.
    GfxEffect& Shell(Vec3 at) {
        auto* prototype = S().Template("Shell")->GetComponent<GfxEffect>();
        return *PoolManager::Instance->NewObject(prototype, at, math::Identity());
    }
};

TEST_F(KillFixture, ThePitDestroysEverythingButCables) {
    struct Case {
        const char* what;
        int layer;
        bool destroyed;
    };
    const Case cases[] = {{"piece", 9, true},
                          {"car", 18, true},
                          {"block", 10, true},
                          {"anything", 0, true},
                          {"cable", 20, false}};
    // Held as Refs because most of these objects are destroyed during the test; a plain reference
    // would then dangle.
    std::vector<Ref<GameObject>> fallers;
    // Raised by 4 before each use, so the bodies stand at -6, -2, 2, 6 and 10: all above the pit
    // and clear of each other.
    float x = -10;
    for (const Case& c : cases)
        fallers.emplace_back(&Ball(c.what, {x += 4, -5, 0}, {0, -10, 0}, c.layer).GetGameObject());
    // At 10 a body falls 0.2 a step, so its lowest point goes from -5.25 to the pit's top at -8 in
    // about 14 steps, and 30 leave it well inside.
    Step(30);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(!fallers[i], cases[i].destroyed) << cases[i].what;
}

// The pit destroys a pooled object outright and does not hand it back, so the pool still counts it
// as in use.
TEST_F(KillFixture, APooledObjectInThePitIsGoneFromThePool) {
    Ref<GameObject> shell(&Shell({0, -5, 0}).GetGameObject());
    shell->GetComponent<Rigidbody>()->SetVelocity({0, -10, 0});
    Step(30);
    EXPECT_FALSE(shell);
    EXPECT_EQ(PoolManager::Instance->Stats().at("Shell").inUse, 1) << "never given back";
}

TEST_F(KillFixture, TheWallDestroysWhatStrikesIt) {
    // The near face is at 29 and the stone's front starts at 25.25: 3.75 at 0.2 a step is about 19
    // of the 30 steps.
    Ref<GameObject> stone(&Ball("Stone", {25, 0, 0}, {10, 0, 0}).GetGameObject());
    Step(30);
    EXPECT_FALSE(stone);
}

TEST_F(KillFixture, TheSweeperRecyclesPooledObjectsOnly) {
    // A plain reference will do here, because a recycled shell is switched off and kept, not
    // destroyed.
    GfxEffect& shell = Shell({-25, 0, 0});
    shell.GetGameObject().GetComponent<Rigidbody>()->SetVelocity({-10, 0, 0});
    // Flies 3 above the shell at the same speed, so both strike the sweeper at the same time
    // without touching each other.
    Rigidbody& stone = Ball("Stone", {-25, 3, 0}, {-10, 0, 0}, 9);
    Step(30);
    EXPECT_TRUE(shell.InPool());
    EXPECT_FALSE(shell.GetGameObject().ActiveSelf());
    EXPECT_TRUE(stone.GetGameObject().ActiveSelf()) << "a piece is no pooled object";
}

// ---- in the main scene

struct MainWorldFixture : WorldFixture {
    TempDir dir;
    MainWorldFixture() { engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path())); }
    // Lets go of the scene while the engine and the temporary folder still exist; both are
    // destroyed after this body.
    ~MainWorldFixture() override { engine.SetScene(nullptr); }
    void Start(int city) {
        // Stored before the scene is loaded, so that the scene starts in the chosen city.
        engine.Prefs().SetInt("City", city);
        std::ifstream in(std::filesystem::path(SMITHEREENS_DATA_DIR) / "scenes/Main.json");
        std::stringstream text;
        text << in.rdbuf();
        engine.SetScene(data->LoadSceneText(engine, "Main", text.str(), "Main.json"));
        Step(2);
    }
};

TEST_F(MainWorldFixture, TheHarbourSplashesAndNothingFallsForever) {
    Start(6);
    // Gravity is on, so it enters at 12 or more, well above the 5 a splash needs, and can then
    // come to rest on the bed.
    Rigidbody& stone = Ball("Stone", {0, 14, -20}, {0, -12, 0}, 9, true);
    // Starts already below the street and far from the harbour, so it must add no splash. It is
    // held as a Ref because it should no longer exist at the end.
    Ref<GameObject> lost(&Ball("Lost", {0, -5, 60}, {0, -30, 0}, 9, true).GetGameObject());
    Step(60);
    EXPECT_EQ(Count("splashes"), 1) << "into the harbour in front of the street";
    EXPECT_FLOAT_EQ(stone.angularDrag, 5);
    EXPECT_GT(stone.GetTransform().Position().y, 8.5f) << "resting on the harbour's bed";
    EXPECT_FALSE(lost) << "under the world";
}

TEST_F(MainWorldFixture, TheStreetWireSnapsWhenStruckHard) {
    Start(0);
    Cable* wire = S().FindObjectOfType<Cable>();
    ASSERT_TRUE(wire && wire->_jointToBreak);
    // The target is looked up from the wire itself, so the test still hits if the wire is moved in
    // the scene.
    Vec3 at = wire->GetTransform().Find("Segment4")->Position();
    // Thrown from 3 away at 20, four times the breaking limit. It covers 0.4 a step and arrives
    // within 8 of the 30 steps.
    Ball("Stone", at + Vec3(0, 0, -3), {0, 0, 20}, 9);
    Step(30);
    // Exactly one: further contacts after the break must not be counted as new ones.
    EXPECT_EQ(Count("cablesBroken"), 1);
    EXPECT_FALSE(wire->_jointToBreak);
}

} // namespace
} // namespace sm::test
