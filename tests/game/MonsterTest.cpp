// The monster in a small side-on scene (a storey or loose pieces on the ground, the pool, the
// input on a camera) with a short animation of its own, and the game's own monster fired by
// its button on the side-on streets.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/Monster.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <limits>
#include <string>

namespace sm::test {
namespace {

// Runs the monster through fixed steps and checks its walk, beam, glow, shake, sound, dust and
// return to the pool. The first group of tests loads a scene assembled from JSON text, where the
// events of a short animation call the monster's methods at known times, so effects can be
// predicted to the step. Light, shake, the piece list and the city number are static and outlive a
// scene, so that fixture resets them on both sides of a test. A second fixture loads the game's
// own monster data, and the last tests play scripted runs of whole cities. The step length here
// has to equal the scenes' fixedStep, since a frame is taken to be one physics step.
constexpr float kStep = 0.02f;

// The beam sequence: on at 0.2 s, off at 0.7 s, walking on at 5 s, long enough for the glow to
// reach its cap. Two footfalls a walk cycle, foot 0 first.
const char* const kMoves = R"({"kind": "animator", "generator": "controller",
  "parameters": {"FireBeam": false},
  "clips": {
    "Walk": {"length": 0.4, "loop": true,
             "events": [{"time": 0.1, "method": "WalkShake", "argument": 0},
                        {"time": 0.3, "method": "WalkShake", "argument": 1}]},
    "Beam": {"length": 5,
             "events": [{"time": 0.2, "method": "BeamState"}, {"time": 0.7, "method": "BeamState"},
                        {"time": 5, "method": "ContinueWalking"}]}},
  "states": {"Walk": {"clip": "Walk"}, "Beam": {"clip": "Beam"}},
  "default": "Walk",
  "transitions": [
    {"from": "Walk", "to": "Beam", "conditions": [{"parameter": "FireBeam", "value": true}]},
    {"from": "Beam", "to": "Walk", "conditions": [{"parameter": "FireBeam", "value": false}]}]})";

// Joins raw JSON with the animation, the pieces and the weapon stage into one document. The
// refusal test edits this text by searching for exact fragments such as "_fire": "Boom", so a
// change of spacing or spelling here has to be repeated there. The first match is the one
// replaced.
std::string MonsterScene() {
    return R"({
      "settings": {"fixedStep": 0.02, "layers": {"9": "Pieces", "10": "Blocks", "12": "Ground"}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}},
        "Thud": {"kind": "clip", "generator": "recipe", "name": "thud",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "brown"}]}},
        "Hide": {"kind": "material", "generator": "material", "shader": "Lit"},
        "Moves": )" +
           std::string(kMoves) + R"(},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 5}]},
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 3, 2], "center": [0, 1.5, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           FourPieces("1.5") + R"(]}]},
        "Loose": {"name": "Loose", "children": [)" +
           FourPieces("0.45") + R"(]},
        "Monster": {"name": "Monster", "components": [
          {"type": "Monster", "_beam": "Head/Beam", "_footDust": ["Dust0", "Dust1"],
           "_DebrisPsPrefab": "@Dust", "_monsterMesh": "Body", "_footstep": "Thud",
           "_fire": "Boom"},
          {"type": "Animator", "_controller": "Moves"}],
          "children": [
            {"name": "Body", "components": [
              {"type": "MeshFilter", "mesh": {"generator": "box", "size": [1, 1, 1]}},
              {"type": "MeshRenderer", "materials": ["Hide"]}]},
            {"name": "Tail", "components": [
              {"type": "MeshFilter", "mesh": {"generator": "box", "size": [1, 1, 1]}},
              {"type": "MeshRenderer", "materials": ["Hide"]}]},
            {"name": "Head", "position": [0, 10, 0], "children": [
              {"name": "Beam", "rotation": [90, 0, 0], "components": [
                {"type": "ParticleSystem", "playOnAwake": false, "duration": 0.8}]}]},
            {"name": "Dust0", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
            {"name": "Dust1", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}},
      "objects": [
        )" +
           WeaponStage(1) + R"(,
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 400]}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

// The derived destructor runs before the base fixture's, so the shared values are already cleared
// when the base begins its own teardown. The constructor resets them before loading as well, so
// that a value left by another fixture cannot reach the first step.
struct MonsterFixture : GameFixture {
    MonsterFixture() {
        ResetShared();
        Load(MonsterScene());
        Step();
    }
    ~MonsterFixture() override { ResetShared(); }
    static void ResetShared() {
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        ShakeManager::_shakeIntensity = 0;
        CombineShatterMesh::_pieceRigidbodies.clear();
        CityController::_currentCity = 0;
    }
    /// One frame of exactly one physics step.
    void Step(int n = 1) { Frames(n, kStep); }
    // Checks the condition before each step, so nothing advances if it already holds. The default
    // limit is 2000 steps of 0.02 s, or 40 s of game time. The condition is evaluated once more
    // for the result, so it must have no side effects.
    template <class F> bool StepUntil(F done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i)
            Step();
        return done();
    }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    /// Points at world x on the side-on camera (36 pixels a unit, its own x in the middle).
    void PointAt(float x) {
        // The camera's x is read afresh because a test may move it first. With the camera at 20
        // and x at 29.5 the pointer goes to 640 + 36 * 9.5 = 982. The step that follows puts the
        // move in a frame of its own before the caller fires.
        const float middle = Get("Main Camera").GetTransform().Position().x;
        engine.GetPointer().Move({640 + 36 * (x - middle), 360});
        Step();
    }
    // Takes a clone through the pool, as opposed to Place, which instantiates a template directly.
    // An empty answer becomes an exception because the fatal ASSERT macros cannot be used in a
    // function that returns a value, and the callers need a valid reference.
    Monster& Spawn(Vec3 at = {0, 0, 0}) {
        auto* prototype = S().Template("Monster")->GetComponent<Monster>();
        Monster* made = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!made)
            throw std::runtime_error("the pool gave no monster");
        return *made;
    }
    /// A monster fired side-on at world x.
    Monster& FireAt(float x) {
        // Aiming comes first because FireWeapon is given the input to work from. No step follows
        // the firing, so the caller still sees the monster exactly where it was put and with its
        // walk animation at time zero.
        PointAt(x);
        Monster& m = Spawn();
        m.FireWeapon(Input());
        return m;
    }
    /// A monster standing where it has arrived, `height` over the ground: its beam, straight
    /// down, comes on at the next steps.
    Monster& Arrived(Vec3 at) {
        // With the target on its own position the distance left is zero, so the monster counts as
        // arrived without FireWeapon or any walk. No step is run here, so the caller can still
        // count steps from the very first one.
        Monster& m = Spawn(at);
        m._target = at;
        return m;
    }
    GameObject& Place(const std::string& name, Vec3 at = {0, 0, 0}) {
        return S().Instantiate(*S().Template(name), at, math::Identity());
    }
    int Count(const std::string& key) { return S().System<Tally>()->Get(key); }
    int InUse(const std::string& name) {
        // A name with no entry yet counts as zero in use, and looking it up with find leaves the
        // statistics unchanged.
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    Vec3 At(const Monster& m) const { return m.GetTransform().Position(); }
};

// Covers the two phases of the way in: a constant pace along x until the monster is within
// kApproach of the target, then a move by a fraction of what remains in x, y and z.
TEST_F(MonsterFixture, ItWalksInFromTheRightAtItsPaceThenClosesInOnAllThreeCoordinates) {
    Monster& m = FireAt(-5);
    EXPECT_LT(glm::distance(At(m), Vec3(Monster::kEntryX, 14.2f, 6.2f)), 1e-4f);
    EXPECT_LT(glm::distance(m.GetTransform().Forward(), Vec3(-1, 0, 0)), 1e-5f) << "faces -x";
    // One pixel is 1/36, about 0.028 of a unit, so the tolerance is roughly a pixel of aim.
    EXPECT_NEAR(m._target.x, -5, 0.03f) << "the tapped x";
    // An aim off the street shows that the walk keeps to x and the approach does not.
    m._target = Vec3(m._target.x, 15, 7);
    const float stopAt = m._target.x + Monster::kApproach;
    int walked = 0;
    // The loop needs no step limit: a monster that stood still would fail the first assertion
    // inside it and end the test.
    while (At(m).x > stopAt) {
        const Vec3 before = At(m);
        Step();
        ASSERT_NEAR(At(m).x, before.x - Monster::kWalkSpeed * kStep, 1e-4f);
        ASSERT_EQ(At(m).y, before.y);
        ASSERT_EQ(At(m).z, before.z);
        ++walked;
    }
    // The walk stops at the first step at or past the line, so the counted time may differ from
    // the exact one by up to a step.
    EXPECT_NEAR(float(walked) * kStep, (Monster::kEntryX - stopAt) / Monster::kWalkSpeed, kStep);
    const Vec3 before = At(m);
    Step();
    // With 10 units left a step covers 10 * 0.02 = 0.2, and each further step leaves 98% of the
    // remaining distance. Such an approach never lands exactly on its target, which is why arrival
    // is judged by the kArrived distance.
    const Vec3 expected = before + (m._target - before) * kStep;
    EXPECT_LT(glm::distance(At(m), expected), 1e-4f) << "a share dt of the way, every coordinate";
    EXPECT_FALSE(m._animator->GetBool("FireBeam"));
    ASSERT_TRUE(StepUntil([&] { return glm::distance(At(m), m._target) < Monster::kArrived; }));
    // The loop above stops as soon as the position is close enough; one more step gives the
    // monster an update that starts from there.
    Step();
    EXPECT_TRUE(m._animator->GetBool("FireBeam")) << "asks for its beam once there";
}

TEST_F(MonsterFixture, ATapRightOfTheEntryStartsTheSlowApproachAtOnce) {
    Get("Main Camera").GetTransform().SetPosition({20, 5, -20});
    Monster& m = FireAt(29.5f);
    Step();
    // The target lies to the right of the entry, so the monster is already left of the line where
    // walking ends. Its first step is 2% of the gap, towards the right. The expected value uses
    // the stored target, not 29.5, to leave out the rounding of the aim.
    EXPECT_NEAR(At(m).x, Monster::kEntryX + (m._target.x - Monster::kEntryX) * kStep, 1e-4f);
}

TEST_F(MonsterFixture, ItWalksAtTheHarboursStreetHeightAndAtTheOthersElsewhere) {
    struct Case {
        int city;
        float y;
    };
    // Cities 6 to 8 use the lower street. Including 5 and 9, their neighbours on either side,
    // shows a range that is off by one.
    const Case cases[] = {{0, 14.2f}, {3, 14.2f}, {5, 14.2f}, {6, 10},
                          {7, 10},    {8, 10},    {9, 14.2f}, {11, 14.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city);
        // Has to be set before firing, as the start position and the target are compared straight
        // after it with no step between. The fixture's reset puts the city back to 0.
        CityController::_currentCity = c.city;
        Monster& m = FireAt(0);
        EXPECT_LT(glm::distance(At(m), Vec3(Monster::kEntryX, c.y, Monster::kStreetZ)), 1e-4f);
        EXPECT_EQ(m._target.y, c.y);
        EXPECT_EQ(m._target.z, Monster::kStreetZ);
        // Handing the monster back keeps the rounds from holding one clone each out of the pool.
        m.Recycle();
    }
}

TEST_F(MonsterFixture, TheGlowRisesByTheStepToItsCapAndFadesAsItWalksOn) {
    Monster& m = Arrived({0, 0, 0});
    float top = 0;
    // 240 steps are 4.8 s, which ends before the walking-on event at 5 s of the beam clip, so the
    // glow is watched only while the monster stays. It starts with the first step at the target,
    // not with the beam: after 50 steps it is 50 * 0.02 = 1.
    for (int i = 1; i <= 240; ++i) {
        Step();
        top = std::max(top, m.Glow());
        if (i == 50) {
            EXPECT_NEAR(m.Glow(), 50 * kStep, 1e-4f);
        }
    }
    EXPECT_EQ(top, Monster::kMaxGlow);
    EXPECT_EQ(m.Glow(), Monster::kMaxGlow) << "held at its cap while it stays";
    // The target changing to kExitX is the visible sign that ContinueWalking has run. The step
    // after it makes both glow readings below fall within the walk out.
    ASSERT_TRUE(StepUntil([&] { return m._target.x == Monster::kExitX; }));
    Step();
    const float e = m.Glow();
    Step();
    // The fade takes a share of what is left, so each step multiplies the glow by 0.98 and it
    // falls ever more slowly.
    EXPECT_NEAR(m.Glow(), e - e * kStep, 1e-5f);
    // Every renderer in the body's material glows with it.
    auto* tail = m.GetTransform().Find("Tail")->GetGameObject().GetComponent<MeshRenderer>();
    // Tail is not the mesh named in _monsterMesh, but it uses the same material resource. It must
    // hold the very object in _mat, not an equal copy, or it would stay dark while the body glows.
    EXPECT_EQ(tail->SharedMaterial(), m._mat);
}

TEST_F(MonsterFixture, FootfallsShakeTheCameraAndRaiseTheDustOfTheirFoot) {
    Monster& m = FireAt(-10);
    // The argument of a WalkShake event is the index into _footDust, so the order of that list in
    // the scene decides which foot raises which dust.
    ParticleSystem* left = m._footDust[0].Get();
    ParticleSystem* right = m._footDust[1].Get();
    Step(6); // 0.12 s into the walk: foot 0 has come down
    EXPECT_FLOAT_EQ(ShakeManager::_shakeIntensity, Monster::kStepShake);
    EXPECT_TRUE(left->IsPlaying());
    EXPECT_FALSE(right->IsPlaying());
    // Sixteen steps make 0.32 s: past the second footfall at 0.3 s and short of the next one,
    // which the looping 0.4 s clip brings at 0.5 s. The two shakes add up.
    Step(10);
    EXPECT_FLOAT_EQ(ShakeManager::_shakeIntensity, 2 * Monster::kStepShake);
    EXPECT_TRUE(right->IsPlaying());
    EXPECT_LT(At(m).x, Monster::kEntryX);
}

TEST_F(MonsterFixture, TheBeamPulsesTheLightAndTheShakeEveryQuarterSecondWhileItFires) {
    Monster& m = Arrived({0, 0, 0});
    auto* beam = m._beam.Get();
    // The beam comes on through the animation event at 0.2 s, after the monster has asked for it
    // by setting FireBeam, so a few steps pass before it fires.
    ASSERT_TRUE(StepUntil([&] { return m._beamFiring; }));
    EXPECT_TRUE(beam->IsEmitting());
    EXPECT_EQ(SkyChanger::_lightIntensityAdd, 0) << "the pulse only tints";
    // Steps counted from the first one with the beam on.
    std::vector<int> pulses;
    for (int i = 0; m._beamFiring; ++i) {
        const float shake = ShakeManager::_shakeIntensity;
        Step();
        // The intensity is compared across a single step, so a pulse shows as a jump. Footfalls
        // cannot be mistaken for one, because the Walk clip is not playing during the beam.
        if (ShakeManager::_shakeIntensity > shake + 0.1f)
            pulses.push_back(i);
        if (i == 0) {
            EXPECT_EQ(SkyChanger::_lightColourAdd, Color(2, 1, 0, 1)) << "at the first step";
        }
    }
    // The beam is on from 0.2 s to 0.7 s, about 25 steps. Pulses at steps 0 and 13 fit into that,
    // and a third at 26 would come too late.
    ASSERT_GE(pulses.size(), 2u);
    EXPECT_EQ(pulses[0], 0);
    // A quarter second is 12.5 steps, and a pulse can only happen on a whole step, so the gap is
    // 13 steps or 0.26 s.
    for (size_t i = 1; i < pulses.size(); ++i)
        EXPECT_EQ(pulses[i] - pulses[i - 1], 13) << "0.25 s in steps of 0.02";
    // The scene gives the effect a duration of 0.8 s and the beam goes off about 0.5 s into it, so
    // the particles are still coming at this point.
    EXPECT_TRUE(beam->IsEmitting()) << "turning the beam off leaves its effect to end itself";
    const float after = ShakeManager::_shakeIntensity;
    // These 0.4 s end long before the clip sends the monster walking at 5 s, so no footfall can
    // add to the shake and any rise would come from a pulse.
    Step(20);
    EXPECT_EQ(ShakeManager::_shakeIntensity, after);
}

TEST_F(MonsterFixture, PiecesInTheBeamAreVaporisedAndTheRestLeftAlone) {
    GameObject& loose = Place("Loose");
    Step(20); // the pieces settle on the ground
    Arrived({0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return Count("piecesVaporised") > 0; }));
    // The wait above ends at the first piece counted; the extra step leaves room for the second
    // before the exact count is checked.
    Step();
    EXPECT_EQ(Count("piecesVaporised"), 2);
    // Dust is set to go back to the pool after 5 s, so both puffs are still in use when they are
    // counted here.
    EXPECT_EQ(InUse("Dust"), 2) << "a puff where each went";
    EXPECT_EQ(loose.GetTransform().ChildCount(), 2u);
    for (const char* kept : {"Loose/P0", "Loose/P3"})
        EXPECT_NE(S().Find(kept), nullptr) << kept;
}

TEST_F(MonsterFixture, AStoreyInTheBeamShattersAndItsPiecesInTheBeamGoOnTheNextSteps) {
    GameObject& storey = Place("Storey");
    Step();
    Monster& m = Arrived({0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return m._beamFiring; }));
    Step();
    // The argument true includes inactive objects. Shattering deactivates the block, so a search
    // of active ones alone would miss it.
    auto* block = storey.GetComponentInChildren<BuildingBlock>(true);
    EXPECT_FALSE(block->GetGameObject().ActiveSelf()) << "shattered";
    ASSERT_TRUE(StepUntil([&] { return !m._beamFiring; }));
    // Checked only when the beam has gone off, since the pieces do not exist as loose bodies until
    // the storey has shattered and are removed on later steps.
    EXPECT_EQ(Count("piecesVaporised"), 2) << "the two pieces under the beam";
}

TEST_F(MonsterFixture, TheBeamSoundPlaysOncePerUseAndTheMonsterLeavesForThePoolAtTheLeft) {
    Monster& m = Arrived({0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return m._target.x == Monster::kExitX; }));
    // By now the beam has been on and off and the monster has stood until 5 s, so a sound
    // restarted by each step or pulse would show as a higher count.
    EXPECT_EQ(Sound().startedByClip["boom"], 1u) << "however long it stayed";
    EXPECT_TRUE(StepUntil([&] { return m.InPool(); }));
    EXPECT_LT(At(m).x, Monster::kGoneX);
    // The position can still be read after the return to the pool. It must lie within 0.1 of the
    // line, so a monster that walked on past it before being recycled would fail.
    EXPECT_GT(At(m).x, Monster::kGoneX - 0.1f) << "at the first step past it";
    EXPECT_FALSE(m._animator->GetBool("FireBeam"));
    // The pool hands its clones out in turn: on to the one that has been used.
    Monster* again = &Arrived({5, 0, 0});
    // Each clone that is not the used one is given back at once, without a step, so none of them
    // can fire and add to the sound count. The limit keeps the search finite, and the assertion
    // after it reports a clone that never came round.
    for (int i = 0; i < 3 && again != &m; ++i) {
        again->Recycle();
        again = &Arrived({5, 0, 0});
    }
    ASSERT_EQ(again, &m);
    ASSERT_TRUE(StepUntil([&] { return m._beamFiring; }));
    // The count runs over the whole test: one from the first use and one from this one. A flag
    // left set from the first use would keep it at 1.
    EXPECT_EQ(Sound().startedByClip["boom"], 2u) << "and again in its next use";
}

TEST_F(MonsterFixture, AMonsterThatCouldNotWorkIsRefused) {
    // Builds a scene with one fragment changed and the rest intact, so a refusal can come only
    // from that change. If the fragment is not found, replace throws std::out_of_range, so a stale
    // search text cannot pass unnoticed as an unchanged scene.
    auto with = [](const std::string& from, const std::string& to) {
        std::string text = MonsterScene();
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const BadCase cases[] = {
        {"no beam", with(R"("_beam": "Head/Beam")", R"("_beam": null)"), {"_beam", "particle"}},
        {"no dust for its feet", with(R"(["Dust0", "Dust1"])", "[]"), {"_footDust", "each foot"}},
        {"a body drawn in nothing",
         with(R"("_monsterMesh": "Body")", R"("_monsterMesh": "Head")"),
         {"_monsterMesh"}},
        {"no animation",
         with(R"({"type": "Animator", "_controller": "Moves"})", R"({"type": "Rigidbody"})"),
         {"Animator"}},
        {"no beam sound", with(R"("_fire": "Boom")", R"("_fire": null)"), {"_fire", "clip"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- the game's own monster --------------------------------------------------------------------

// The game's monster and its animation from the game's own data, in a scene of its own.
struct OwnMonster : GameFixture {
    // The scene holds a pool and nothing else of its own, so there is no camera or input to fire
    // with. The tests take a monster from the pool and set its target by hand.
    OwnMonster() {
        Load(R"({"include": ["templates/weapons/Blast.json", "templates/weapons/ParticleBeam.json",
                             "templates/weapons/Monster.json"],
                 "settings": {"fixedStep": 0.02, "layers": {"9": "Pieces", "10": "Blocks", "12": "Ground",
                                         "17": "UfoShips"}},
                 "objects": [{"name": "Pool", "components": [{"type": "PoolManager"}]}]})");
        Frames(1);
    }
    ~OwnMonster() override { ShakeManager::_shakeIntensity = 0; }
};

// Walking, each foot in turn stands on the ground while the body passes over it: the legs'
// swing matches the walking pace.
TEST_F(OwnMonster, EachFootInTurnStandsStillOnTheGroundWhileTheBodyWalksOn) {
    constexpr float kDt = 0.02f; // one physics step a frame, so the walk and the legs keep step
    auto* prototype = S().Template("Monster")->GetComponent<Monster>();
    Monster& m = *PoolManager::Instance->NewObject(prototype, {20, 0, 0}, math::Identity());
    // Turns the monster to face -x, the way it will walk. This is done by hand because FireWeapon
    // is not used here.
    m.GetTransform().SetRotation(math::Euler(0, -90, 0));
    m._target = Vec3(-30, 0, 0);
    Transform* ankles[] = {m.GetTransform().Find("LegL/Knee/Ankle"),
                           m.GetTransform().Find("LegR/Knee/Ankle")};
    ASSERT_TRUE(ankles[0] && ankles[1]);
    // Standing still: slower than a quarter of the walk, the ankle no higher than a lifted heel.
    auto resting = [&](float dx, const Transform& ankle) {
        // Both conditions are needed: a foot held still in the air is not standing, and a low foot
        // that slides along with the body is not either.
        return std::abs(dx) < 0.25f * Monster::kWalkSpeed * kDt && ankle.Position().y < 1.1f;
    };
    int run[2] = {0, 0}, longest[2] = {0, 0};
    float last[2] = {ankles[0]->Position().x, ankles[1]->Position().x};
    for (int i = 0; i < 200; ++i) { // two and a half walk cycles
        Frames(1, kDt);
        for (int f = 0; f < 2; ++f) {
            const float x = ankles[f]->Position().x;
            // Counts steps at rest in a row; any moving step sets the run back to zero while the
            // longest run is kept. The 0.4 s asked for below is about 20 unbroken steps, so short
            // pauses scattered over the walk do not add up to a pass.
            run[f] = resting(x - last[f], *ankles[f]) ? run[f] + 1 : 0;
            longest[f] = std::max(longest[f], run[f]);
            last[f] = x;
        }
    }
    EXPECT_LT(m.GetTransform().Position().x, 20 - 3 * Monster::kWalkSpeed);
    for (int f = 0; f < 2; ++f)
        EXPECT_GE(float(longest[f]) * kDt, 0.4f) << "foot " << f;
}

// Arrived, its own animation turns the beam on, then off, and only then sends it on its way.
TEST_F(OwnMonster, ItsBeamSequenceStartsAndStopsTheBeamThenSendsItOn) {
    auto* prototype = S().Template("Monster")->GetComponent<Monster>();
    Monster& m = *PoolManager::Instance->NewObject(prototype, {0, 0, 0}, math::Identity());
    m._target = Vec3(0);
    std::vector<std::pair<bool, float>> changes; // beam on or off, and where it walks to
    bool firing = false;
    // Ends when the monster is sent on, or after 600 steps, which is 12 s, if that never happens.
    for (int i = 0; i < 600 && m._target.x != Monster::kExitX; ++i) {
        Frames(1, 0.02f);
        if (m._beamFiring != firing) {
            firing = m._beamFiring;
            // The target is stored together with each change, which shows the order of events: had
            // the monster been sent on before or in the same frame as the beam's end, the second
            // entry would hold kExitX instead of 0.
            changes.emplace_back(firing, m._target.x);
        }
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].first);
    EXPECT_FALSE(changes[1].first);
    EXPECT_EQ(changes[1].second, 0) << "still at the target when the beam stops";
    EXPECT_EQ(m._target.x, Monster::kExitX);
    EXPECT_FALSE(m._animator->GetBool("FireBeam"));
    // At 0.02 a step, a glow above 3 takes more than 150 steps, so the sequence has to keep the
    // monster at its target for over 3 s.
    EXPECT_GT(m.Glow(), 3) << "glowing by the end of its beam";
}

const char* const kPressAndTap =
    R"({"t": 0.5, "do": "press", "name": "Monster"}, {"t": 1.0, "do": "tap", "at": [640, 330]})";

// Its feet on the street of the strip and of the harbour, two seconds into its walk.
TEST(GameMonster, ItsFeetAreOnTheStreetOfEachSideOnLayout) {
    struct Case {
        int city;
        float street;
    };
    for (const Case c : {Case{0, 14.21f}, Case{3, 14.21f}, Case{6, 10}, Case{8, 10}}) {
        SCOPED_TRACE(c.city);
        std::unique_ptr<app::HeadlessRun> run;
        // The run is handed out through the pointer so that the engine and its scene are still
        // there to be examined after the script has ended.
        ScriptRun(c.city, kPressAndTap, 3, &run);
        auto monsters = run->GetEngine().CurrentScene()->FindObjectsOfType<Monster>();
        ASSERT_EQ(monsters.size(), 1u);
        float lowest = std::numeric_limits<float>::max();
        for (const char* foot : {"LegL/Knee/Ankle/Foot", "LegR/Knee/Ankle/Foot"}) {
            Transform* t = monsters[0]->GetTransform().Find(foot);
            ASSERT_NE(t, nullptr) << foot;
            const Bounds b = t->GetGameObject().GetComponent<MeshRenderer>()->WorldBounds();
            // The bottom of a foot is its centre less its half height. The lower of the two feet
            // is used because the other may be lifted in mid-stride.
            lowest = std::min(lowest, b.center.y - b.extents.y);
        }
        EXPECT_NEAR(lowest, c.street, 0.35f);
    }
}

// Pressed by its button and tapped over the middle of a side-on street, it walks in, burns
// through the storeys before it and walks off, back to the pool.
TEST(GameMonster, PressedByNameItBreaksStoreysSideOnAndLeaves) {
    // One city for each of the two street heights, 14.2 and 10.
    for (int city : {0, 6}) {
        SCOPED_TRACE(city);
        Json r = ScriptRun(city, kPressAndTap, 30);
        // Needed beside the pool check below: with no monster fired at all, none would be in use
        // either. The whole report is printed if this fails.
        EXPECT_EQ(r["weaponsFired"]["Monster"], 1) << r.dump(2);
        EXPECT_GT(r["blocksShattered"].get<int>(), 0);
        EXPECT_GT(r["piecesVaporised"].get<int>(), 0);
        EXPECT_EQ(r["pool"]["Monster"]["inUse"], 0) << "walked off at the left";
    }
}

} // namespace
} // namespace sm::test
