// The area disasters in a small scene: the input on an orthographic camera looking at a wall,
// the pool, the piece registry, a ground, and a black hole, a hurricane, a tornado, a wave and
// an earthquake with small settings; storeys, loose balls, buoys and a real flying car are
// placed by each test.

#include "GameFixture.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/EarthQuake.h"
#include "game/weapons/Hurricane.h"
#include "game/weapons/Tornado.h"
#include "game/weapons/Tsunami.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace sm::test {
namespace {

// Fifty of these make one second, so step counts turn straight into times: 250 steps are the black
// hole's _length of 5.
constexpr float kStep = 0.02f;

bool Near(const Vec3& a, const Vec3& b) {
    return glm::distance(a, b) < 1e-4f;
}

// Builds J0 to J5 two units apart: i = 3 gives J3 at [0, 6, 0]. The comma goes before every entry
// but the first, so the list can be spliced into a children array and followed by the funnel. The
// names must match the _joints list of the Twister template.
std::string Joints() {
    std::string joints;
    for (int i = 0; i < 6; ++i)
        joints += std::string(i ? "," : "") + R"({"name": "J)" + std::to_string(i) +
                  R"(", "position": [0, )" + std::to_string(2 * i) + R"(, 0]})";
    return joints;
}

// The scene is one JSON text with the generated pieces, joints and stage spliced in between raw
// strings. The effect masks are lists of layer numbers: the Wind and Quake masks leave out 10, so
// storey blocks are outside their sweeps, and the wave's own mask leaves out 16, the layer of the
// buoys.
std::string DisasterScene() {
    const std::string pieces = FourPieces("1.5");
    return R"({
      "settings": {"layers": {"8": "Missiles", "9": "Pieces", "10": "Blocks", "12": "Ground",
                              "16": "TsunamiDestroys", "18": "Cars"}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}},
        "Glass": {"kind": "material", "generator": "material", "shader": "Lit",
                  "blend": "Alpha"}},
      "templates": {
        "Fx": {"name": "Fx", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "CarBlast": {"name": "CarBlast", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [2, 1.5, 2], "center": [0, 0.75, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered", "_collapse": false,
             "_damagedPSPrefab": "@Fx"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]},
        "Ball": {"name": "Ball", "components": [{"type": "Rigidbody", "useGravity": false},
                                                {"type": "SphereCollider", "radius": 0.3}]},
        "Buoy": {"name": "Buoy", "layer": 16, "components": [
          {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.3}]},
        "Car": {"name": "Car", "layer": 18, "components": [
          {"type": "Rigidbody", "mass": 5, "useGravity": false},
          {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
          {"type": "Car6", "_flyingCar": true, "_blastHitLayerMask": [18],
           "_explosion": "@CarBlast", "_explosionSound": "Boom"}]},
        "Hole": {"name": "Hole", "components": [
          {"type": "BlackHole", "_effectLayerMask": [0, 9, 10, 18], "_destroyEffect": "@Fx",
           "_sound": "Boom", "_effectRadius": 12, "_force": 10, "_length": 5,
           "_destroyDistance": 1, "_sphere": "Sphere"}],
          "children": [{"name": "Sphere", "scale": [2, 2, 2]}]},
        "Wind": {"name": "Wind", "components": [
          {"type": "Hurricane", "_effectLayerMask": [0, 9, 18], "_sound": "Boom",
           "_particles": "Streaks", "_effectRadius": 30, "_force": 50, "_length": 6}],
          "children": [{"name": "Streaks", "components": [{"type": "ParticleSystem"}]}]},
        "Twister": {"name": "Twister", "components": [
          {"type": "Tornado", "_effectLayerMask": [0, 9, 10, 18], "_destroyEffect": "@Fx",
           "_sound": "Boom", "_joints": ["J0", "J1", "J2", "J3", "J4", "J5"],
           "_rend": "Funnel", "_effectRadius": 3, "_force": 10, "_destroyDistance": 0.5,
           "_length": 5}],
          "children": [)" +
           Joints() + R"(, {"name": "Funnel", "components": [{"type": "MeshRenderer",
                                                          "materials": ["Glass"]}]}]},
        "Wave": {"name": "Wave", "layer": 8, "components": [
          {"type": "Rigidbody", "isKinematic": true},
          {"type": "BoxCollider", "isTrigger": true, "size": [4, 6, 4]},
          {"type": "Tsunami", "_effectLayerMask": [0, 9, 10, 18], "_sound": "Boom",
           "_effectRadius": 3, "_force": 10, "_speed": 5, "_startPos": [-10, 9, 0]}]},
        "Quake": {"name": "Quake", "components": [
          {"type": "EarthQuake", "_effectMask": [0, 9, 18], "_sound": "Boom",
           "_effectDistance": 10, "_startEarthQuakePower": 5, "_endEarthQuakePower": 20,
           "_cameraStartShakePower": 0.5, "_cameraEndShakePower": 2, "_earthQuakeTime": 2,
           "_dust": "Dust"}],
          "children": [{"name": "Dust", "position": [0, 5, 0]}]}},
      "objects": [
        )" +
           WeaponStage(1) + R"(,
        {"name": "Ground", "layer": 12, "position": [0, -30.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 40]}]},
        {"name": "Backdrop", "layer": 12, "position": [0, 0, 60], "components": [
          {"type": "BoxCollider", "size": [400, 400, 1]}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

// Each test starts from a freshly loaded scene that has already run one frame. The shake intensity
// and the list of piece bodies are static and outlive a scene, so they are cleared both before
// loading and after the test.
struct DisasterFixture : GameFixture {
    DisasterFixture() {
        ResetShared();
        Load(DisasterScene());
        Frames(1);
    }
    ~DisasterFixture() override { ResetShared(); }
    static void ResetShared() {
        ShakeManager::_shakeIntensity = 0;
        CombineShatterMesh::_pieceRigidbodies.clear();
    }

    // Goes through the pool, as opposed to Place, so the object counts in InUse and can be handed
    // out again. An empty answer throws, which ends the test with a message rather than binding a
    // reference to null.
    template <class T> T& Spawn(const std::string& name, Vec3 at = {0, 0, 0}) {
        auto* prototype = S().Template(name)->GetComponent<T>();
        T* made = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!made)
            throw std::runtime_error("the pool gave no " + name);
        return *made;
    }
    // Clones the template directly, past the pool. Such an object never shows up in InUse, and a
    // test that wants it gone destroys it itself.
    GameObject& Place(const std::string& name, Vec3 at) {
        return S().Instantiate(*S().Template(name), at, math::Identity());
    }
    Rigidbody& Body(GameObject& o) { return *o.GetComponent<Rigidbody>(); }
    BuildingBlock& Block(GameObject& storey) {
        return *storey.GetComponentInChildren<BuildingBlock>(true);
    }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    Transform& CameraAt() { return Get("Main Camera").GetTransform(); }
    int Count(const std::string& key) { return S().System<Tally>()->Get(key); }
    // A name without an entry in the statistics counts as none in use.
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    /// Points at world (x, y) on the side-on camera (36 pixels a unit, (0, 5) in the middle).
    void PointAt(float x, float y) {
        // PointAt(3, 4) gives pixel (748, 324). The frame that follows lets the input take in the
        // new position before a weapon asks for it.
        engine.GetPointer().Move({640 + 36 * x, 360 + 36 * (y - 5)});
        Frames(1, kStep);
    }
    void Steps(int n) { Frames(n, kStep); }
};

// ---- black hole ------------------------------------------------------------------------------

TEST_F(DisasterFixture, TheBlackHolesPullRisesToFullAtHalfLifeAndFallsAway) {
    PointAt(3, 4);
    BlackHole& hole = Spawn<BlackHole>("Hole");
    hole.FireWeapon(Input());
    EXPECT_LT(glm::distance(hole.GetTransform().Position(), Vec3(3, 4, 0)), 1e-4f)
        << "at the tapped point";
    // The pull is a triangle over the 5 s of life. At step 63 the 62 steps before it leave 3.76 s,
    // so 1.24 s have gone and the pull is 10 * 1.24 / 2.5 = 4.96. At step 188 there are 1.26 s
    // left, giving 10 * 1.26 / 2.5 = 5.04. The swallowing distance follows the same ramp up to its
    // 1.
    struct Sample {
        int steps; // steps run since firing
        float force, destroy;
    };
    // A step sizes the pull from the life left before it: 5 s at the first, 2.5 s at the 126th.
    const Sample samples[] = {
        {1, 0, 0}, {63, 4.96f, 0.496f}, {126, 10, 1}, {188, 5.04f, 0.504f}, {250, 0.08f, 0.008f}};
    int done = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.steps);
        // The step counts in the table run from the firing, so only the difference is run: 62
        // steps for the second row.
        Steps(s.steps - done);
        done = s.steps;
        EXPECT_NEAR(hole._force, s.force, 0.02f);
        EXPECT_NEAR(hole._destroyDistance, s.destroy, 0.002f);
        // The template's sphere has scale 2 at the full pull of 10, so 4.96 should show as about
        // 0.99.
        EXPECT_NEAR(hole._sphere->LocalScale().x, 2 * s.force / 10, 0.05f) << "size follows pull";
    }
    // Past the end the last pull is kept for any further sweep, and the hole goes back.
    Steps(3);
    EXPECT_LT(hole._force, 0.1f);
    EXPECT_EQ(InUse("Hole"), 0);
    // Handed out again, it starts from its configured values.
    BlackHole* again = &Spawn<BlackHole>("Hole");
    // The pool may hand out another hole first; one more request must then bring back the one that
    // was returned.
    if (again != &hole)
        again = &Spawn<BlackHole>("Hole");
    ASSERT_EQ(again, &hole);
    // The pull had died down to almost nothing, so finding exactly 10 here shows that the values
    // were set back and not carried over.
    EXPECT_EQ(hole._force, 10);
    EXPECT_EQ(hole._destroyDistance, 1);
}

// The limit is strict and is taken to the storey's position, not to its nearest face. At x = 10
// the box reaches in to x = 9, well inside the effect radius of 12, and must still be untouched by
// a pull of 10, while 9.9 is near enough.
TEST_F(DisasterFixture, TheBlackHoleBreaksOnlyStoreysNearerThanItsPull) {
    struct Case {
        float x;
        bool touched;
    };
    for (Case c : {Case{10, false}, Case{9.9f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.x);
        GameObject& storey = Place("Storey", {c.x, 0, 0});
        Steps(1);
        BlackHole& hole = Spawn<BlackHole>("Hole");
        // The sweep is called by hand without firing, so the pull is fixed here and no ramp
        // changes it between cases.
        hole._force = 10;
        hole.FindBlocks();
        BuildingBlock& block = Block(storey);
        // Either outcome counts as touched, because a storey may shatter or only lose hit points.
        EXPECT_EQ(block._shattered || block._HP < 100, c.touched) << block._HP;
        EXPECT_GE(block._HP, 98) << "at most two hit points a sweep";
        hole.CallBaseRecycle();
        // Both the hole and the storey are cleared away, and a step is run, so that the next case
        // sweeps only its own storey.
        S().Destroy(storey);
        Steps(1);
    }
}

// The car lies 0.6 from the centre, inside the swallowing distance of 1 from the template. The
// ball at 6 is beyond that but within the effect radius of 12, so it can only be pulled.
TEST_F(DisasterFixture, TheBlackHoleSwallowsACarWithoutAnExplosionAndPullsWhatIsFurther) {
    GameObject& car = Place("Car", {0.6f, 0, 0});
    GameObject& ball = Place("Ball", {0, 6, 0});
    Steps(1);
    BlackHole& hole = Spawn<BlackHole>("Hole");
    hole.FindBlocks();
    // The reference turns false once its object is gone, so it can be asked after the step, when
    // the plain reference to the car may no longer be used.
    Ref<GameObject> swallowed(&car);
    Steps(1);
    EXPECT_FALSE(swallowed) << "within the swallowing distance";
    EXPECT_EQ(Count("carsExploded"), 0);
    // The car's template has a blast and a sound of its own, so zero counts here mean that it was
    // removed without going through them.
    EXPECT_EQ(Count("explosions"), 0);
    EXPECT_EQ(Count("swallowed"), 1);
    const Vec3 v = Body(ball).Velocity();
    // One step of 0.02 s at 10 gives 0.2, downwards because the hole is below the ball.
    EXPECT_NEAR(v.y, -10 * kStep, 1e-3f) << "pulled at _force as an acceleration";
    EXPECT_NEAR(v.x, 0, 1e-4f);
}

TEST_F(DisasterFixture, TheCameraEndsWhereItWasWhenTheBlackHoleWasFiredEvenAfterADrag) {
    const Vec3 fired = CameraAt().Position();
    BlackHole& hole = Spawn<BlackHole>("Hole");
    hole.FireWeapon(Input());
    Steps(60);
    EXPECT_NE(CameraAt().Position(), fired) << "shaking";
    EXPECT_LT(glm::distance(CameraAt().Position(), fired), 5.0f / 40 + 1e-4f);
    // The move comes 1.2 s into the effect. With the 200 steps after it the total is 260, past the
    // 250 of the hole's life, and the comparison is exact: the camera is put back on the stored
    // position, not eased towards it.
    CameraAt().SetPosition({20, 30, -20}); // a drag
    Steps(200);
    EXPECT_EQ(CameraAt().Position(), fired);
    EXPECT_EQ(InUse("Hole"), 0);
}

// ---- hurricane -------------------------------------------------------------------------------

TEST_F(DisasterFixture, TheHurricaneIsQuietForASecondThenGustsEveryFifthOfASecond) {
    Hurricane& wind = Spawn<Hurricane>("Wind");
    wind.FireWeapon(Input());
    EXPECT_EQ(wind.GetTransform().Position(), Hurricane::kPosition);
    std::vector<float> gusts;
    // The limit of 400 steps, 8 s, only keeps the test from hanging should the hurricane never
    // return; its length is 6 s.
    for (int i = 0; i < 400 && InUse("Wind") > 0; ++i) {
        // Counting around a single step ties each gust to the play time of the step that made it.
        int before = Count("gusts");
        Steps(1);
        if (Count("gusts") > before)
            gusts.push_back(wind._playTime);
    }
    EXPECT_EQ(InUse("Wind"), 0) << "back in the pool after its length";
    // The first gust is at 1.02 s and the 25th at 1.02 + 24 * 0.2 = 5.82 s. The next would fall at
    // 6.02 s, after the end.
    ASSERT_EQ(gusts.size(), 25u) << "from just after 1 s to before 6 s";
    EXPECT_NEAR(gusts.front(), 1.02f, 1e-3f);
    for (size_t i = 1; i < gusts.size(); ++i)
        EXPECT_NEAR(gusts[i] - gusts[i - 1], 0.2f, 1e-3f);
}

TEST_F(DisasterFixture, GustsBlowAtWholeUnitsFromMinusTwentyToNineteenAlongX) {
    GameObject& ball = Place("Ball", {0, 16, 0});
    Steps(1);
    Hurricane& wind = Spawn<Hurricane>("Wind", Hurricane::kPosition);
    std::set<int> offsets;
    // There are 40 possible offsets, so with even draws 2000 of them leave practically no chance
    // of missing one. The sweeps all happen before the next physics step, and their forces add up
    // on the ball.
    for (int i = 0; i < 2000; ++i) {
        wind.FindBlocks();
        Vec3 d = wind.GustCentre() - Hurricane::kPosition;
        // Comparing with the rounded value shows that the offset is a whole number, so the cast
        // below loses nothing.
        ASSERT_EQ(d.x, std::round(d.x));
        ASSERT_EQ(d.y, 0);
        ASSERT_EQ(d.z, 0);
        offsets.insert(int(d.x));
    }
    EXPECT_EQ(offsets.size(), 40u);
    EXPECT_EQ(*offsets.begin(), -20);
    EXPECT_EQ(*offsets.rbegin(), 19);
    // Each gust gave the ball the hurricane's force along +x, whatever its mass.
    Steps(1);
    // 2000 gusts of 50, applied over one step of 0.02 s, make a speed of 2000.
    EXPECT_NEAR(Body(ball).Velocity().x, 2000 * 50 * kStep, 1.0f);
    EXPECT_NEAR(Body(ball).Velocity().y, 0, 1e-3f);
}

// ---- tornado ---------------------------------------------------------------------------------

TEST_F(DisasterFixture, TheTornadosJointsJumpSideOnAndGlideIn3D) {
    // Covers both camera modes with one tornado. On the orthographic camera a shot sets every
    // joint to the tapped x at once; in perspective it only sets a target, and the joints move
    // towards it frame by frame.
    Tornado& twister = Spawn<Tornado>("Twister");
    PointAt(4, 2);
    twister.FireWeapon(Input());
    EXPECT_TRUE(Near(twister.GetTransform().Position(), {4, Tornado::kHeight, 0}));
    for (auto& joint : twister._joints)
        EXPECT_NEAR(joint->Position().x, 4, 1e-4f) << "all at the tapped x at once";
    EXPECT_TRUE(Near(twister._joints[0]->Position(), {4, Tornado::kHeight, 0}));

    Get("Main Camera").GetComponent<Camera>()->orthographic = false;
    engine.GetPointer().Move({900, 360});
    Frames(1, kStep);
    std::vector<Vec3> before;
    for (auto& joint : twister._joints)
        before.push_back(joint->Position());
    twister.FireWeapon(Input());
    const float hitX = twister.GetTransform().Position().x;
    EXPECT_GT(hitX, 10) << "the ray met the backdrop to the right";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(Near(twister._joints[i]->Position(), before[i])) << "not moved by the shot";
    const float dt = 1.0f / 60;
    // The target is read after the shot and before the frame, because it is what the glide of that
    // one frame is measured against.
    const Vec3 target = twister._setPos;
    Frames(1, dt);
    // A frame covers dt / 2 of the distance left, which at 1/60 s is 1/120: a target 12 units away
    // moves the foot by 0.1.
    const float expected = before[0].x + (target.x - before[0].x) * dt * 0.5f;
    EXPECT_NEAR(twister._joints[0]->Position().x, expected, 1e-3f) << "the foot glides";
    // The next joint up lags behind the foot, so the funnel bends instead of moving as one.
    EXPECT_LT(twister._joints[1]->Position().x, twister._joints[0]->Position().x);
}

TEST_F(DisasterFixture, TheTornadosTargetWandersOnlyBackIntoItsBand) {
    Tornado& twister = Spawn<Tornado>("Twister");
    // Two starts lie outside the band, one on each side, and one in the middle.
    for (float start : {10.5f, -10.5f, 0.0f}) {
        SCOPED_TRACE(start);
        twister._setPos.x = start;
        float out = 0;
        bool cameBack = false;
        for (int i = 0; i < 3000; ++i) {
            twister.MoveAround();
            out = std::max(out, std::abs(twister._setPos.x));
            cameBack = cameBack || std::abs(twister._setPos.x) < 10;
        }
        // The target may cross the edge of the band by up to 2.5, but one that is already outside
        // must turn back and not wander further out.
        EXPECT_LE(out, std::max(std::abs(start), Tornado::kBand + 2.5f));
        EXPECT_TRUE(cameBack);
    }
}

TEST_F(DisasterFixture, TheTornadoSwallowsOnlyAtItsFootAndFlingsTheRest) {
    Tornado& twister = Spawn<Tornado>("Twister");
    twister._effectRadius = 8; // whichever joint the sweep is centred on reaches both
    PointAt(0, 0);
    twister.FireWeapon(Input());
    // The funnel has wandered off; the foot stays where the tornado was placed.
    for (auto& joint : twister._joints)
        joint->SetPosition(joint->Position() + Vec3(1.5f, 0, 0));
    GameObject& atFoot = Place("Ball", {0.2f, Tornado::kHeight, 0});
    GameObject& byFunnel = Place("Ball", {1.5f, Tornado::kHeight + 2.4f, 0});
    Steps(1);
    Ref<GameObject> foot(&atFoot), funnel(&byFunnel);
    twister.FindBlocks();
    Steps(1);
    EXPECT_FALSE(foot);
    ASSERT_TRUE(funnel);
    EXPECT_GT(glm::length(Body(byFunnel).Velocity()), 0) << "flung";
    EXPECT_EQ(Count("swallowed"), 1);
}

TEST_F(DisasterFixture, ATornadoWithMoreThanElevenSecondsLeftDoesNotSweep) {
    Tornado& twister = Spawn<Tornado>("Twister");
    // Set after the pool has handed the tornado out and before it is fired, so that the shot runs
    // with 12 s instead of the template's 5.
    twister._length = 12;
    PointAt(0, 0);
    twister.FireWeapon(Input());
    const float dt = 0.05f;
    Frames(19, dt); // 0.95 s: 11.05 s left
    EXPECT_EQ(Count("sweeps"), 0);
    // Four more frames make 1.15 s and leave 10.85 s, below the limit of 11.
    Frames(4, dt);
    EXPECT_GE(Count("sweeps"), 1);
    EXPECT_GT(twister.Opacity(), 0) << "fading in";
}

TEST_F(DisasterFixture, TheTornadoFadesInAndOutAndGoesBack) {
    Tornado& twister = Spawn<Tornado>("Twister");
    EXPECT_EQ(twister.Opacity(), 0);
    PointAt(0, 0);
    twister.FireWeapon(Input());
    // These 150 frames are the whole length of 5 s. The fade-out comes on top of it: one second
    // later the opacity is half, so it takes about two, and the last 40 frames reach 2.33 s.
    Frames(5 * 30, 1.0f / 30);
    EXPECT_NEAR(twister.Opacity(), 1, 0.05f);
    const int sweeps = Count("sweeps");
    Frames(30, 1.0f / 30);
    EXPECT_NEAR(twister.Opacity(), 0.5f, 0.05f);
    EXPECT_EQ(Count("sweeps"), sweeps) << "the fade-out does not sweep";
    Frames(40, 1.0f / 30);
    EXPECT_EQ(InUse("Twister"), 0);
}

// ---- tsunami ---------------------------------------------------------------------------------

TEST_F(DisasterFixture, TheWaveSlowsItsPushFadesAndItSinksBackIntoThePool) {
    Tsunami& wave = Spawn<Tsunami>("Wave");
    wave.FireWeapon(Input());
    EXPECT_EQ(wave.GetTransform().Position(), Vec3(-10, 9, 0));
    // The speed drops by 1 every 1.5 s, from 5 to 2 at 4.5 s, and x is the mean speed times the
    // time: 4.5 * (5 + 2) / 2 = 15.75. From then on the wave runs at 2 and sinks by 0.5 a second,
    // so at 6.5 s it is 4 units further and 1 lower.
    struct Sample {
        int steps;
        float speed, force, x, y;
    };
    // 0.5 s: speed 5 - 0.5 / 1.5; push 10 - 5. Fast until 4.5 s, 15.75 units on.
    const Sample samples[] = {{25, 5 - 1.0f / 3, 5, -10 + 2.4167f, 9},
                              {50, 5 - 2.0f / 3, 0, -10 + 4.6667f, 9},
                              {225, 2, 0, -10 + 15.75f, 9},
                              {325, 2, 0, -10 + 15.75f + 4, 8}};
    int done = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.steps);
        Steps(s.steps - done);
        done = s.steps;
        EXPECT_NEAR(wave._speed, s.speed, 0.02f);
        // The push falls by 0.2 a step, so the tolerance allows for being one step early or late.
        EXPECT_NEAR(wave._force, s.force, 0.21f);
        EXPECT_NEAR(wave.GetTransform().Position().x, s.x, 0.1f);
        EXPECT_NEAR(wave.GetTransform().Position().y, s.y, 0.02f);
    }
    // That makes 423 steps or 8.46 s, 3.96 s of them sinking, which puts the wave at about 7.02.
    Steps(98);
    EXPECT_GT(InUse("Wave"), 0) << "still at 7 or above";
    Steps(5); // below 7 after 4 s of sinking
    EXPECT_EQ(InUse("Wave"), 0);
}

TEST_F(DisasterFixture, AWaveHandedOutAgainPushesAsHardAsTheFirst) {
    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE(shot);
        Tsunami& wave = Spawn<Tsunami>("Wave");
        wave.FireWeapon(Input());
        // The first shot ran down to a push of 0 and a speed of 2, so on the second round these
        // lines fail if anything is carried over.
        EXPECT_EQ(wave._force, 10);
        EXPECT_EQ(wave._speed, 5);
        // The ball is 2 below the wave's centre, so a push straight away from the centre would
        // also move it down; the test wants none of that.
        GameObject& ball = Place("Ball", {-10, 7, 0});
        Steps(5); // the first sweep at 0.1 s
        EXPECT_GT(Body(ball).Velocity().x, 0.1f) << "pushed along +x";
        EXPECT_NEAR(Body(ball).Velocity().y, 0, 1e-4f);
        S().Destroy(ball);
        Steps(500);
        ASSERT_EQ(InUse("Wave"), 0);
    }
}

TEST_F(DisasterFixture, TheWaveHurtsNearStoreysMostAndDestroysWhatItsLayerHolds) {
    GameObject& near = Place("Storey", {-10, 8.5f, 0});
    GameObject& buoy = Place("Buoy", {-9.5f, 9, 0});
    // The wave's box reaches 2 units either side of x = -10. This buoy, 5 away, stays outside it
    // even after the two steps of travel, while the other at -9.5 is inside.
    GameObject& dry = Place("Buoy", {-5, 9, 0});
    Steps(1);
    Ref<GameObject> wet(&buoy), far(&dry);
    Tsunami& wave = Spawn<Tsunami>("Wave");
    wave.FireWeapon(Input());
    wave.GetTransform().SetPosition(Vec3(-10, 9, 0));
    wave.FindBlocks();
    // The storey is 0.5 from the wave and loses exactly 10 of its 100, so a fraction of a unit
    // takes nothing off the damage.
    EXPECT_EQ(Block(near)._HP, 90) << "10 less the distance under 1";
    Steps(2);
    EXPECT_FALSE(wet) << "inside the wave";
    EXPECT_TRUE(far);
}

// ---- earthquake ------------------------------------------------------------------------------

TEST_F(DisasterFixture, TheQuakeJoltsSidewaysWhatWasThereAndPutsTheCameraBack) {
    GameObject& there = Place("Ball", {2, 1, 1});
    Steps(1);
    const Vec3 camera = CameraAt().Position();
    EarthQuake& quake = Spawn<EarthQuake>("Quake");
    quake.FireWeapon(Input());
    // The colliders are gathered once, when the quake is fired, so the ball placed afterwards must
    // stay still for the whole test.
    EXPECT_EQ(quake._overlappedColliders.size(), 1u);
    // The ground is 1 thick around y = -30.5, so its top is at -30; the dust starts 5 above the
    // origin in the template.
    EXPECT_NEAR(quake._dust->Position().y, -30, 1e-3f) << "its dust on the ground below";
    GameObject& later = Place("Ball", {-2, 1, 1});
    bool shook = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1, kStep);
        const Vec3 v = Body(there).Velocity();
        ASSERT_EQ(v.y, 0) << "horizontal jolts only";
        shook = shook || (v.x != 0 && v.z != 0);
        ASSERT_EQ(Body(later).Velocity(), Vec3(0)) << "it came after the quake started";
        if (CameraAt().Position() != camera)
            shook = true;
    }
    EXPECT_TRUE(shook);
    // 60 and 50 steps make 2.2 s, past the quake's 2 s.
    Frames(50, kStep);
    EXPECT_EQ(CameraAt().Position(), camera);
    EXPECT_EQ(InUse("Quake"), 0);
}

TEST_F(DisasterFixture, AQuakeSkipsAPieceDestroyedDuringIt) {
    GameObject& doomed = Place("Ball", {1, 1, 0});
    GameObject& kept = Place("Ball", {-1, 1, 0});
    Steps(1);
    EarthQuake& quake = Spawn<EarthQuake>("Quake");
    quake.FireWeapon(Input());
    // Destroyed after the colliders were gathered, so the quake's list now holds an entry whose
    // object goes away while the jolts continue.
    S().Destroy(doomed);
    Frames(20, kStep);
    EXPECT_NE(Body(kept).Velocity(), Vec3(0));
    // After 0.4 s of its 2 s the quake must still be running: the lost piece neither stops it nor
    // ends it early.
    EXPECT_GT(InUse("Quake"), 0);
}

} // namespace
} // namespace sm::test
