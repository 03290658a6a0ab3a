// The volcano and its fireballs in a small scene: the input on an orthographic camera, a second
// camera looking far to the right, the pool, the audio, a ground, and a small cone; then the
// main scene, the volcano pressed by name on a side-on city and on the grid city.

#include "GameFixture.h"

#include "../support/LoadErrors.h"
#include "../support/TempDir.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"
#include "game/weapons/Fireball.h"
#include "game/weapons/Volcano.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sm::test {
namespace {

// Fifty steps make a second, so the step counts the tests expect are seconds times 50: two seconds
// of lava are 100 steps, the three-second wait 150. The fireball test instead calls Frames without
// a step and counts 60 frames a second.
constexpr float kStep = 0.02f;
using State = Volcano::VolcanoState;

// The settings are pasted in directly behind the "_fire" entry of the Volcano component, so a
// non-empty string must begin with a comma, as in `, "_ballsToFire": 5`. An empty one leaves the
// component with the defaults.
std::string VolcanoScene(const std::string& volcanoSettings = "") {
    return R"({
      "settings": {"layers": {"9": "Pieces", "10": "Blocks", "12": "Ground"}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}},
        "Lava": {"kind": "material", "generator": "material", "shader": "Lava",
                 "properties": {"_FlowPos": [0.5, 0, 0.25, 1]}},
        "Cone": {"kind": "mesh", "generator": "volcanoCone", "radius": 3, "height": 2,
                 "crater": 0.8, "depth": 0.4, "segments": 12, "rings": 4},
        "Ball": {"kind": "mesh", "generator": "sphere", "radius": 1},
        "Rock": {"kind": "material", "generator": "material", "shader": "Lit"}},
      "templates": {
        "Fx": {"name": "Fx", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Fireball": {"name": "Fireball", "components": [
          {"type": "Rigidbody", "mass": 30}, {"type": "SphereCollider", "radius": 1},
          {"type": "Fireball", "_impactEffect": "@Fx", "_impactSound": "Boom"}],
          "children": [{"name": "Rock", "components": [{"type": "MeshFilter", "mesh": "Ball"},
                                                       {"type": "MeshRenderer",
                                                        "materials": ["Rock"]}]}]},
        "Volcano": {"name": "Volcano", "components": [
          {"type": "Volcano", "_fireballSystem": "Burst", "_smoke": "Plume",
           "_volcanoMesh": "Cone", "_fireBall": "@Fireball", "_rise": "Boom", "_fire": "Boom")" +
           volcanoSettings + R"(}],
          "children": [
            {"name": "Cone", "components": [{"type": "MeshFilter", "mesh": "Cone"},
                                            {"type": "MeshRenderer", "materials": ["Lava"]}]},
            {"name": "Burst", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "Plume", "components": [{"type": "ParticleSystem"}]}]}},
      "objects": [
        {"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10},
          {"type": "InputProcess"}]},
        {"name": "Watcher", "position": [100, 5, -20], "components": [
          {"type": "Camera", "orthographic": true, "orthographicSize": 10}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 1}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 40]}]}]})";
}

struct VolcanoFixture : GameFixture {
    VolcanoFixture() { Reload(); }
    /// The scene again, with more settings for the volcano.
    void Reload(const std::string& settings = "") {
        Load(VolcanoScene(settings));
        // One step runs before a test takes anything from the new scene. The pointer, camera and
        // pool are then those of a scene that has already been through a frame.
        Frames(1, kStep);
    }

    // The volcano is taken from the pool at the origin, and that alone starts an eruption: several
    // tests never call FireWeapon. Only the tests of its placement do.
    Volcano& Take() {
        auto* prototype = S().Template("Volcano")->GetComponent<Volcano>();
        Volcano* v = PoolManager::Instance->NewObject(prototype, Vec3(0), math::Identity());
        // A throw rather than an ASSERT, because GoogleTest's fatal assertions work only in
        // functions returning void, and this one returns a reference that must not be null.
        if (!v)
            throw std::runtime_error("the pool gave no volcano");
        return *v;
    }
    Fireball& TakeFireball(const Vec3& at) {
        auto* prototype = S().Template("Fireball")->GetComponent<Fireball>();
        Fireball* f = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!f)
            throw std::runtime_error("the pool gave no fireball");
        return *f;
    }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    /// Points at world x on the side-on camera (36 pixels a unit, x = 0 in the middle).
    void Steps(int n) { Frames(n, kStep); }
    void PointAt(float x) {
        // An orthographicSize of 10 is half the view's height, so 20 units fill 720 pixels, 36 to
        // a unit. x = 4 gives 640 + 144 = 784. The frame after the move lets the input take in the
        // new pointer before a test fires.
        engine.GetPointer().Move({640 + 36 * x, 360});
        Frames(1, kStep);
    }
};

/// What one eruption did, step by step, from the firing until the volcano was back in the pool.
struct Eruption {
    // An unbroken run of steps that ended in the same state.
    struct Phase {
        State state;
        int steps;
    };
    // In the order they happened. A state entered twice would give two entries, so a list of
    // exactly four also shows that no state came back.
    std::vector<Phase> phases;
    std::vector<int> fireballSteps; // steps since firing at which a fireball was handed out
    std::vector<Vec3> fireballsAt;
    std::vector<float> heights; // the cone's height scale after each rising step
    float flowAtFirstFire = 0;
    // Changes of height within single steps, not heights. Both begin at 0 and can only move apart,
    // so two zeros at the end mean the volcano never moved during the wait.
    float lowestWhileWaiting = 0, highestWhileWaiting = 0;
    float topAtSink = 0; // of the cone's bounds, when the sinking began
    bool recycled = false;

    // Adds up all runs of the state, and gives 0 for a state that was never entered.
    int Steps(State s) const {
        int n = 0;
        for (const Phase& p : phases)
            n += p.state == s ? p.steps : 0;
        return n;
    }
};

// Runs the scene one step at a time and reads the volcano after each, so a step counts towards the
// state it ended in. The step that changes Rise to Flow is the first of Flow. If the limit (2000
// steps, 40 s) runs out first, `recycled` stays false, which is why callers check it before the
// rest.
Eruption Watch(VolcanoFixture& f, Volcano& v, int limit = 2000) {
    Eruption e;
    const Transform& cone = *v._volcanoMesh;
    for (int step = 1; step <= limit; ++step) {
        // Taken before the frame, so that the difference afterwards is the movement of this one
        // step.
        const Vec3 before = v.GetTransform().Position();
        f.Frames(1, kStep);
        // Checked before anything is recorded: the step in which the volcano goes back to the pool
        // belongs to no phase.
        if (v.InPool()) {
            e.recycled = true;
            break;
        }
        if (e.phases.empty() || e.phases.back().state != v._state)
            e.phases.push_back({v._state, 0});
        ++e.phases.back().steps;
        if (v._state == State::Rise)
            e.heights.push_back(cone.LocalScale().y);
        // Read again on each firing step until a fireball has been seen. Balls are looked for
        // further down, so the step that throws the first one still counts, and its reading is the
        // one kept.
        if (v._state == State::Fire && e.fireballSteps.empty())
            e.flowAtFirstFire = v.FlowPos();
        if (v._state == State::Sink && e.phases.back().steps == 1)
            e.topAtSink = v._rend->WorldBounds().Max().y;
        // Only the steps that end with some of the wait left are compared. Once it has run out the
        // volcano is meant to move, and its descent would spoil the two extremes.
        if (v._state == State::Sink && v._waitToSink > 0) {
            const float y = v.GetTransform().Position().y;
            e.lowestWhileWaiting = std::min(e.lowestWhileWaiting, y - before.y);
            e.highestWhileWaiting = std::max(e.highestWhileWaiting, y - before.y);
        }
        // Handed out in this step: one frame of its fall used.
        for (Fireball* ball : f.S().FindObjectsOfType<Fireball>())
            if (ball->_aliveTime > ball->_originalAliveTime - 1.5f * kStep) {
                // The limit lies halfway between one and two frames of use. A ball with 0.02 s
                // gone is less than 0.03 s below its full time and is counted; a step later 0.04 s
                // are gone and it is not. So each ball is noted once, in its first step.
                e.fireballSteps.push_back(step);
                e.fireballsAt.push_back(ball->GetTransform().Position());
            }
    }
    return e;
}

TEST_F(VolcanoFixture, WithTheDefaultsItRisesFlowsThrowsThreeFireballsWaitsAndSinks) {
    PointAt(4);
    Volcano& v = Take();
    v.FireWeapon(Input());
    EXPECT_NEAR(v.GetTransform().Position().x, 4, 1e-3f);
    EXPECT_NEAR(v.GetTransform().Position().y, Volcano::kSideOnHeight, 1e-4f);
    EXPECT_NEAR(v.GetTransform().Position().z, Volcano::kSideOnDepth, 1e-4f);
    // Leaves the main camera as the only one whose view the volcano must leave, which the sinking
    // time at the end is worked out from.
    Get("Watcher").SetActive(false);
    // Side-on the cone stands far above this small scene's view: bring it into the view.
    v.GetTransform().SetPosition({4, 0, 0});
    const Eruption e = Watch(*this, v);
    ASSERT_TRUE(e.recycled);

    ASSERT_EQ(e.phases.size(), 4u);
    EXPECT_EQ(e.phases[0].state, State::Rise);
    EXPECT_EQ(e.phases[1].state, State::Flow);
    EXPECT_EQ(e.phases[2].state, State::Fire);
    EXPECT_EQ(e.phases[3].state, State::Sink);
    // The height follows 1.4 (1 - 0.99^n) and counts as risen at 1.3: 263 steps, 5.26 s.
    EXPECT_NEAR(e.Steps(State::Rise), 263, 1);
    // The first step covers a hundredth of the way from 0 to 1.4, so the scale reads 0.014.
    EXPECT_NEAR(e.heights.front(), 1.4f * 0.01f, 1e-5f);
    // Guards the index size() - 2 below, which would wrap round to a huge number with fewer than
    // two heights.
    ASSERT_GE(e.heights.size(), 2u);
    EXPECT_GE(e.heights.back(), 1.3f);
    EXPECT_LT(e.heights[e.heights.size() - 2], 1.3f);
    // The lava's position after 100 such steps is -15 + 15 × 0.98^100, about -13.01. The check
    // below uses the counted steps, so it holds even if this count is one off.
    EXPECT_NEAR(e.Steps(State::Flow), 100, 1) << "two seconds of lava";
    // The lava ran 2 s towards -15 by the step's fraction, from the level data's 0.
    EXPECT_NEAR(e.flowAtFirstFire, -15 + 15 * std::pow(0.98f, float(e.Steps(State::Flow))), 1e-3f);
    // The countdown starts at 0 and must drop below it: the first one step into the firing,
    // then one each time 1/6 s has run down (nine steps of 0.02 s).
    ASSERT_EQ(e.fireballSteps.size(), 3u);
    // The steps gone before the first one that ended in Fire. With 263 and 100 that is 363, so the
    // first ball is due at step 365.
    const int fireFrom = e.Steps(State::Rise) + e.Steps(State::Flow);
    EXPECT_EQ(e.fireballSteps[0] - fireFrom, 2);
    for (size_t i = 1; i < e.fireballSteps.size(); ++i) {
        const float apart = float(e.fireballSteps[i] - e.fireballSteps[i - 1]) * kStep;
        // Eight steps are 0.16 s, short of the 0.1667 s needed; nine are 0.18 s. Rounding up to
        // whole steps can add less than one step to the gap.
        EXPECT_GE(apart, 1.0f / 6);
        EXPECT_LT(apart, 1.0f / 6 + kStep);
    }
    // Two steps up to the first ball and nine for each of the other two, 20 in all. The step that
    // throws the last ball still ends in Fire.
    EXPECT_EQ(e.Steps(State::Fire), 2 + 9 * 2) << "sinking from the step after the last one";
    for (const Vec3& at : e.fireballsAt) {
        EXPECT_NEAR(at.y, Volcano::kDropHeight, 0.01f) << "one step into its fall";
        EXPECT_EQ(at.z, 0);
        EXPECT_EQ(at.x, std::floor(at.x)) << "a whole x";
        EXPECT_GE(at.x, Volcano::kDropLeft);
        EXPECT_LT(at.x, Volcano::kDropRight);
    }
    // Exact zeros are fair here: a position that is not touched gives a difference of exactly 0,
    // with no rounding.
    EXPECT_EQ(e.lowestWhileWaiting, 0) << "three seconds still before it sinks";
    EXPECT_EQ(e.highestWhileWaiting, 0);
    // Sinking at a unit a second, it leaves the view (bottom at y = -5) once the top of its
    // cone is under it.
    const int sinking = e.Steps(State::Sink) - 150;
    // The first 150 steps of Sink are the wait. From then on the top must fall from topAtSink to
    // -5, a distance of 5 + topAtSink, and at a unit a second that is also the time in seconds. A
    // top at 2.6 would take 7.6 s, or 380 steps.
    EXPECT_NEAR(float(sinking) * kStep, 5 + e.topAtSink, 0.1f);
}

TEST_F(VolcanoFixture, InThreeDimensionsItStandsWhereThePointerRayMeetsTheGroundOrStaysPut) {
    // The scene stays the same; the switch to a perspective camera is what makes FireWeapon place
    // the volcano by the pointer's ray instead of at the fixed side-on height and depth.
    Get("Main Camera").GetComponent<Camera>()->orthographic = false;
    struct Case {
        const char* what;
        Vec2 pointer;
        bool hits;
    };
    // Pointer y grows upwards: 100 is low on the screen, where the ray meets the ground, and 700
    // is near the top edge.
    const Case cases[] = {{"the ground", {640, 100}, true}, {"the sky", {640, 700}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.GetPointer().Move(c.pointer);
        Frames(1, kStep);
        auto* prototype = S().Template("Volcano")->GetComponent<Volcano>();
        // The starting place is one that no hit could give, since the ground's top is at y = 0 and
        // this is at y = 1. A volcano still there was not moved.
        Volcano& v = *PoolManager::Instance->NewObject(prototype, {7, 1, 2}, math::Identity());
        v.FireWeapon(Input());
        const Vec3 at = v.GetTransform().Position();
        if (c.hits) {
            EXPECT_NEAR(at.y, 0, 0.01f) << "on the ground's top";
            EXPECT_GT(at.z, -20);
        } else {
            EXPECT_EQ(at, Vec3(7, 1, 2)) << "where the pool put it";
        }
        Steps(3);
        EXPECT_EQ(v._state, State::Rise) << "erupting either way";
        // Gives the volcano back in mid-eruption, so the next case does not run with this one
        // still out.
        v.CallBaseRecycle();
    }
}

TEST_F(VolcanoFixture, EachEruptionThrowsExactlyItsFireballsOverItsTime) {
    struct Case {
        int balls;
        float spread;
        int stepsApart; // of 0.02 s: the first step below 0 of spread / balls
    };
    // 0.5 / 3 is 0.167 s, passed after 9 steps; 0.25 / 5 is 0.05 s, passed after 3, as two make
    // only 0.04. With no spread a ball comes every step. A single ball has no gap, so its 0 only
    // serves the sum for the firing time: 2 + 0.
    for (Case c : {Case{1, 0.5f, 0}, Case{3, 0.5f, 9}, Case{5, 0.25f, 3}, Case{4, 0, 1}}) {
        SCOPED_TRACE(c.balls);
        // The settings sit in the template, so each case loads the whole scene again. The text
        // starts with the comma that VolcanoScene needs.
        Reload(R"(, "_ballsToFire": )" + std::to_string(c.balls) + R"(, "_fireBallTimer": )" +
               std::to_string(c.spread));
        Volcano& v = Take();
        const Eruption e = Watch(*this, v);
        ASSERT_EQ(int(e.fireballSteps.size()), c.balls);
        for (size_t i = 1; i < e.fireballSteps.size(); ++i)
            EXPECT_EQ(e.fireballSteps[i] - e.fireballSteps[i - 1], c.stepsApart);
        EXPECT_EQ(e.Steps(State::Fire), 2 + c.stepsApart * (c.balls - 1));
    }
}

TEST_F(VolcanoFixture, AReusedVolcanoErruptsInFull) {
    Volcano& v = Take();
    const Eruption first = Watch(*this, v);
    ASSERT_TRUE(first.recycled);
    // First in, first out: the pool hands out the others waiting before this one comes back.
    Volcano* again = &Take();
    // Each wrong volcano goes back behind the ones still waiting, so the loop works through the
    // queue to the one wanted. The limit of 20 turns a volcano that never comes back into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 20 && again != &v; ++i) {
        again->CallBaseRecycle();
        again = &Take();
    }
    ASSERT_EQ(again, &v);
    // These checks come before the second eruption runs a single step, so they show what being
    // handed out again has reset.
    EXPECT_EQ(v.FlowPos(), 0) << "the lava back at the crater";
    EXPECT_EQ(v._flowTimer, Volcano::kFlowTime);
    EXPECT_EQ(v._waitToSink, Volcano::kWaitToSink);
    EXPECT_EQ(v._volcanoMesh->LocalScale().y, 0) << "flat again";
    const Eruption second = Watch(*this, v);
    ASSERT_TRUE(second.recycled);
    for (State s : {State::Rise, State::Flow, State::Fire, State::Sink})
        EXPECT_EQ(second.Steps(s), first.Steps(s)) << int(s);
    EXPECT_EQ(second.fireballSteps.size(), 3u);
    // Exact equality, because the second eruption starts from the same values and takes the same
    // number of equal steps.
    EXPECT_EQ(second.flowAtFirstFire, first.flowAtFirstFire);
    // The other components of the flow vector are the level data's, untouched.
    const Vec4 flow = v._volcanoMesh->GetGameObject()
                          .GetComponent<MeshRenderer>()
                          ->GetMaterial()
                          ->Properties()
                          .GetVector(Volcano::kFlowPos);
    EXPECT_EQ(flow.x, 0.5f);
    EXPECT_EQ(flow.z, 0.25f);
    EXPECT_EQ(flow.w, 1);
}

TEST_F(VolcanoFixture, TheSinkingVolcanoStaysOutWhileAnyCameraSeesIt) {
    Volcano& v = Take();
    // A view is 1280 / 36, about 35.6 units wide. The watcher at 100 sees x from about 82 to 118,
    // the main camera from about -18 to 18.
    v.GetTransform().SetPosition({100, 0, 0}); // where only the watcher looks
    Get("Main Camera").SetActive(false);
    // Stops at the first step with no wait left, so the volcano has barely begun to sink when the
    // main camera comes back.
    while (!(v._state == Volcano::VolcanoState::Sink && v._waitToSink <= 0))
        Frames(1, kStep);
    Get("Main Camera").SetActive(true);
    // Ten steps lower it by about 0.2 units, far too little to leave the watcher's view. Only the
    // main camera fails to see it, and that must not be enough to recycle it.
    Frames(10, kStep);
    EXPECT_FALSE(v.InPool()) << "the watcher still sees it";
    Get("Watcher").GetTransform().SetPosition({300, 5, -20});
    Frames(2, kStep);
    EXPECT_TRUE(v.InPool()) << "neither camera sees it";
}

TEST_F(VolcanoFixture, AFireballFallsFiveSecondsThenSinksUntilNoCameraSeesIt) {
    struct Case {
        const char* where;
        Vec3 at;               // x = 50: neither camera looks there
        bool watcherLooksAway; // at the sinking
    };
    const Case cases[] = {
        {"out of every view from the start", {50, 3, 0}, false},
        {"seen by the watcher only", {100, 3, 0}, false},
        {"seen by the main camera only", {0, 3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The last thing a case may do is move the watcher away, so each case puts it back first.
        Get("Watcher").GetTransform().SetPosition({100, 5, -20});
        Fireball& ball = TakeFireball(c.at);
        Rigidbody& body = *ball.GetGameObject().GetComponent<Rigidbody>();
        EXPECT_FALSE(body.isKinematic);
        // 298 frames are just under the 5 s of falling. The three further down bring it to 301,
        // just past them, so the change is caught between the two checks.
        Frames(5 * 60 - 2);
        EXPECT_FALSE(ball.InPool()) << "falling freely for 5 s, seen or not";
        EXPECT_FALSE(body.isKinematic);
        // The ground's top is at 0 and the ball's radius is 1, so a ball at rest has its centre at
        // 1.
        EXPECT_NEAR(ball.GetTransform().Position().y, 1, 0.05f) << "on the ground";
        Frames(3);
        // No camera looks at x = 50, so this ball goes back to the pool as soon as its falling
        // time is over and has no sinking to measure.
        if (c.at.x == 50) {
            EXPECT_TRUE(ball.InPool());
            continue;
        }
        ASSERT_FALSE(ball.InPool());
        // A kinematic body is not pushed by contacts or gravity, so the ground that held the ball
        // up cannot stop it from sinking.
        EXPECT_TRUE(body.isKinematic);
        const float sinking = ball.GetTransform().Position().y;
        Frames(60);
        EXPECT_FALSE(ball.InPool());
        EXPECT_NEAR(ball.GetTransform().Position().y, sinking - 1, 1e-3f) << "a unit a second";
        if (c.watcherLooksAway)
            Get("Watcher").GetTransform().SetPosition({300, 5, -20});
        // The view's bottom is at y = -5 and the ball's top 1 above its centre.
        const int toLeave = int((sinking - 1 + 6) * 60);
        // The ball rested at about 1 and has sunk to about 0. Its centre must reach -6 for its top
        // to pass -5, so 6 units or some 360 frames remain. The checks at 3 frames before and 3
        // after leave room for rounding.
        Frames(toLeave - 3);
        EXPECT_FALSE(ball.InPool()) << "still in view";
        Frames(6);
        EXPECT_TRUE(ball.InPool());
    }
}

TEST_F(VolcanoFixture, RefusesAConeWithoutTheLavaFlowAndACountOutOfRange) {
    // One edit of the scene's text that must make loading fail, and the words expected in the
    // error.
    struct Refused {
        const char* name;
        std::string from, to;
        std::vector<std::string> words;
    };
    // Where a whole entry is cut out, the text includes the comma on one side of it, so that the
    // rest is still valid JSON and the refusal is about the missing part.
    const Refused refused[] = {
        {"a cone without a flow",
         R"("properties": {"_FlowPos": [0.5, 0, 0.25, 1]})",
         R"("properties": {})",
         {"_volcanoMesh", "_FlowPos"}},
        {"no fireballs",
         R"("_rise": "Boom")",
         R"("_rise": "Boom", "_ballsToFire": 0)",
         {"_ballsToFire", "from 1 to 100"}},
        {"no sound of the strike", R"(, "_impactSound": "Boom")", "", {"_impactSound"}},
        {"a fireball with no body",
         R"({"type": "Rigidbody", "mass": 30}, )",
         "",
         {"Rigidbody", "Fireball"}},
    };
    std::vector<BadCase> cases;
    for (const Refused& r : refused) {
        std::string text = VolcanoScene();
        const size_t at = text.find(r.from);
        // Stops with the case's name if the scene's text no longer contains the passage, before
        // replace is called with a position that does not exist.
        ASSERT_NE(at, std::string::npos) << r.name;
        // replace edits the first match in place and returns the edited text. Each pass starts
        // from a fresh scene, so the edits do not add up.
        cases.push_back({r.name, text.replace(at, r.from.size(), r.to), r.words});
    }
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- the main scene --------------------------------------------------------------------------

TEST(VolcanoRuns, ItsFireballsBreakStoreysSideOnAndInTheGridCity) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        // The tap comes at 1 s. With the timings of the small scene, 5.26 s of rising and 2 s of
        // lava put the first ball at about 8.3 s and the third under half a second later. Each
        // falls for 5 s, so at 12.5 s none can have begun to sink, and all three are still in use.
        Json r = ScriptRun(city, R"({"t": 0.5, "do": "press", "name": "Volcano"},
                                     {"t": 1.0, "do": "tap", "at": [640, 330]})",
                           12.5f);
        EXPECT_EQ(r["weaponsFired"]["Volcano"], 1) << r.dump(2);
        EXPECT_EQ(r["pool"]["Fireball"]["inUse"], 3) << "all three still falling or lying";
        EXPECT_GT(r["blocksShattered"].get<int>(), 0);
    }
}

} // namespace
} // namespace sm::test
