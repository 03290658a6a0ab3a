// The saucer and the lightning in a small scene (a storey on the ground, the pool, the input on
// a camera, the scene's lightning with three bolts), and each of them fired by its button in
// the main scene on a side-on city and on the grid city.

#include "GameFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/Lightning.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/UFO.h"
#include "game/weapons/UFOBlast.h"
#include "game/weapons/UfoDestroyed.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <string>

namespace sm::test {
namespace {

// Equal to `fixedStep` in the scene below, so that one frame of this length runs one physics step;
// the two must change together.
constexpr float kStep = 0.02f;

// `ufo` is added behind the last field of the saucer's component, so it must start with a comma.
std::string SkyScene(const std::string& ufo = "") {
    const std::string pieces = FourPieces("1.5");
    // UfoBlasts and UfoShips ignore each other, or the blast would strike the saucer it drops
    // from. The hose hits nothing but UfoShips and points straight down. Start, Hover and End are
    // children of the saucer's root, so their places move with the tapped point; Start lies 10 off
    // in z, Hover straight over the root.
    return R"({
      "settings": {"fixedStep": 0.02,
                   "layers": {"8": "Missiles", "9": "Pieces", "10": "Blocks", "12": "Ground",
                              "17": "UfoShips", "18": "Cars", "21": "UfoBlasts"},
                   "physics": {"ignore": [["UfoBlasts", "UfoShips"]]}},
      "resources": {
        "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
                 "recipe": {"duration": 0.05, "layers": [{"noise": "white"}]}}},
      "templates": {
        "Dust": {"name": "Dust", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 3, 2], "center": [0, 1.5, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]},
        "UfoBlast": {"name": "UfoBlast", "layer": 21, "components": [
          {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.3},
          {"type": "UFOBlast", "_blastHitLayerMask": [0, 9, 10, 18], "_DebrisPsPrefab": "@Dust",
           "_BlastPsPrefab": "@Dust", "_explosion": "Boom", "_explosionForce": 100}]},
        "Wreck": {"name": "Wreck", "components": [{"type": "UfoDestroyed", "_timeBeforeRecycle": 0}],
          "children": [
            {"name": "PartA", "position": [-1, 0, 0], "rotation": [0, 0, 10], "components": [
              {"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1.5, 0.5, 3]}]},
            {"name": "PartB", "position": [1.2, 0.6, 0], "rotation": [0, 20, 0], "components": [
              {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]},
        "UfoDebris": {"name": "UfoDebris", "components": [{"type": "ParticleSystem",
          "destroyWhenDone": true, "duration": 0.1, "rateOverTime": 0, "startLifetime": 0.2,
          "bursts": [{"time": 0, "count": 3}]}]},
        "UFO": {"name": "UFO", "components": [{"type": "UFO", "_ufoMesh": "Saucer",
          "_startPos": "Start", "_firePos": "Hover", "_endPos": "End",
          "_leftSpinner": "Saucer/Left", "_rightSpinner": "Saucer/Right",
          "_ufoBlast": "@UfoBlast", "_sound": "Boom", "_shootSound": "Boom",
          "_ufoDestroyedVisualEffect": "@Wreck", "_ufoDestroyedDebrisEffect": "@UfoDebris",
          "_ufoDestroyedSoundEffect": "Boom")" +
           ufo + R"(}],
          "children": [
            {"name": "Saucer", "layer": 17, "components": [
              {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [4, 1, 4]},
              {"type": "UFOShip"}],
             "children": [{"name": "Left", "rotation": [0, 30, 0]}, {"name": "Right"}]},
            {"name": "Start", "position": [0, 10, 10], "rotation": [0, 0, -20]},
            {"name": "Hover", "position": [0, 6, 0]},
            {"name": "End", "position": [30, 8, 0], "rotation": [0, 0, 20]}]},
        "Strike": {"name": "Strike", "components": [{"type": "LightningWeapon"}]},
        "Bolts": {"name": "Bolts", "position": [0, 40, 0], "components": [
          {"type": "Lightning", "_sound": "Boom", "_beams": ["Main", "Branch1", "Branch2"]}],
          "children": [{"name": "Main", "components": [{"type": "LineRenderer"}]},
                       {"name": "Branch1", "components": [{"type": "LineRenderer"}]},
                       {"name": "Branch2", "components": [{"type": "LineRenderer"}]}]}},
      "objects": [
        )" +
           WeaponStage(2) + R"(,
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 400]}]},
        {"name": "Hose", "position": [0, 30, 0], "rotation": [90, 0, 0], "components": [
          {"type": "ParticleSystem", "playOnAwake": false, "looping": true, "rateOverTime": 60,
           "startSpeed": 40, "startLifetime": 1, "shape": {"type": "Cone", "radius": 0.1, "angle": 2},
           "collision": {"enabled": true, "collidesWith": ["UfoShips"]}}]},
        {"name": "Lightning", "instance": "@Bolts"},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

struct SaucerFixture : GameFixture {
    SaucerFixture() { Reload(); }
    ~SaucerFixture() override { ResetShared(); }

    // These are static and outlive the scene. The list refers to the bodies of pieces in the old
    // scene, so it has to be emptied before another is loaded.
    static void ResetShared() {
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        SkyChanger::_lightningFlash = false;
        ShakeManager::_shakeIntensity = 0;
        CombineShatterMesh::_pieceRigidbodies.clear();
    }
    void Reload() {
        ResetShared();
        Load(SkyScene());
        Frame();
    }
    /// One frame of exactly one physics step.
    void Frame() { engine.Frame(kStep); }

    template <class T> T& Spawn(const std::string& name, Vec3 at = {0, 0, 0}) {
        auto* prototype = S().Template(name)->GetComponent<T>();
        T* made = PoolManager::Instance->NewObject(prototype, at, math::Identity());
        if (!made)
            throw std::runtime_error("the pool gave no " + name);
        return *made;
    }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    Camera& MainCamera() { return *Get("Main Camera").GetComponent<Camera>(); }
    int InUse(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.inUse;
    }
    // Counts the instances ever made, in use or not, so 0 here proves more than none in use:
    // nothing was asked of that template.
    int Created(const std::string& name) {
        auto& stats = PoolManager::Instance->Stats();
        auto it = stats.find(name);
        return it == stats.end() ? 0 : it->second.created;
    }
    /// A saucer fired at the screen's centre, which is the camera's (0, 5).
    UFO& Launch() {
        // The pointer is moved a frame before the saucer is fired, so that the input has taken it
        // over by then.
        engine.GetPointer().Move({640, 360});
        Frame();
        UFO& ufo = Spawn<UFO>("UFO");
        ufo.FireWeapon(Input());
        return ufo;
    }
    bool Hovering(const UFO& ufo) {
        return glm::distance(ufo._ufoMesh->Position(), ufo._firePos->Position()) < 1e-4f;
    }
    int64_t GetTimeSteps() { return engine.GetTime().FixedStepCount(); }
    // Looks before each frame, so a condition already met costs no frame, and once more after the
    // last. The default limit is 1500 * 0.02 = 30 s of game time.
    template <class F> bool FramesUntil(F done, int limit = 1500) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    GameObject& Storey(Vec3 at = {0, 0, 0}) {
        return S().Instantiate(*S().Template("Storey"), at, math::Identity());
    }
};

TEST_F(SaucerFixture, TheSaucerHoversOverTheTapAndDropsOneBlastHalfwayThroughItsHover) {
    UFO& ufo = Launch();
    EXPECT_EQ(ufo.GetTransform().Position(), Vec3(0, UFO::kHeight, 0));
    EXPECT_EQ(ufo._ufoMesh->Position(), ufo._startPos->Position()) << "starts at its start pose";
    float droppedAt = -1, timerBefore = 0;
    bool belowHalfBefore = false;
    int blasts = 0;
    for (int i = 0; i < 1500 && !ufo._fired; ++i) {
        // Kept from before the frame: if it had been below half already, the blast would have come
        // a step or more late.
        timerBefore = ufo._shootTimer;
        Frame();
        if (ufo._fired) {
            droppedAt = ufo._shootTimer;
            belowHalfBefore = timerBefore < 0.5f;
            blasts = InUse("UfoBlast");
            EXPECT_TRUE(Hovering(ufo));
            EXPECT_EQ(ufo._ufoMesh->Position(), Vec3(0, UFO::kHeight + 6, 0));
        }
    }
    ASSERT_TRUE(ufo._fired);
    EXPECT_LT(droppedAt, 0.5f);
    EXPECT_FALSE(belowHalfBefore) << "at the first step below half, not later";
    EXPECT_EQ(blasts, 1);

    // The blast falls straight down and explodes on the ground; none follows it.
    ASSERT_TRUE(FramesUntil([&] { return InUse("UfoBlast") == 0; }));
    EXPECT_FLOAT_EQ(ShakeManager::_shakeIntensity, 0.3f);
    EXPECT_EQ(SkyChanger::_lightColourAdd, Color(0.5f, 1, 0.2f, 1));
    ASSERT_TRUE(FramesUntil([&] { return ufo.InPool(); })) << "flies off and goes back";
    EXPECT_EQ(Created("UfoBlast"), 2) << "one batch: a single blast was asked for";
    EXPECT_LT(glm::distance(ufo._ufoMesh->Position(), ufo._endPos->Position()), UFO::kArrived);
}

TEST_F(SaucerFixture, InThreeDimensionsTheSaucerStandsOverTheHitPoint) {
    Camera& camera = MainCamera();
    camera.orthographic = false;
    camera.GetTransform().SetPose({3, 12, -20}, math::Euler(30, 10, 0));
    engine.GetPointer().Move({700, 300});
    Frame();
    // Cast before the saucer exists, so this ray cannot end on its hull instead of on the scene
    // behind it.
    RayHit hit;
    ASSERT_TRUE(Input().Raycast3D(hit));
    UFO& ufo = Spawn<UFO>("UFO");
    ufo.FireWeapon(Input());
    // On the side-on street z would be 0; a point off that plane shows that the hit point was
    // used.
    EXPECT_NE(hit.point.z, 0);
    // The same ray cast again, with the saucer now in the world: the same point within the
    // library's precision.
    const Vec3 at = ufo.GetTransform().Position();
    EXPECT_EQ(at.y, UFO::kHeight);
    EXPECT_LT(glm::distance(at, Vec3(hit.point.x, UFO::kHeight, hit.point.z)), 0.01f);
    ASSERT_TRUE(FramesUntil([&] { return Hovering(ufo); }));
    EXPECT_LT(glm::distance(ufo._ufoMesh->Position(), at + Vec3(0, 6, 0)), 1e-4f);
}

TEST_F(SaucerFixture, TheSpinnersTurnOppositeWaysAndStartOverOnReuse) {
    UFO& ufo = Launch();
    // Read before any frame has run, so it is still the turn of 30 degrees given in the scene.
    const Quat left = ufo._leftSpinner->LocalRotation();
    EXPECT_EQ(left, math::Euler(0, 30, 0));
    // Steps are counted rather than assumed to be 10, so the expected turn holds however many the
    // frames ran.
    const int64_t before = GetTimeSteps();
    for (int i = 0; i < 10; ++i)
        Frame();
    const float turned = UFO::kSpinRate * kStep * float(GetTimeSteps() - before);
    EXPECT_GT(turned, 0);
    EXPECT_NEAR(ufo.spin1, turned, 1e-3f);
    EXPECT_NEAR(ufo.spin2, -turned, 1e-3f);
    // The left spinner's start turn of 30 degrees does not appear: the spin replaces the local
    // rotation instead of adding to it, and with opposite spins the two stand twice the turn
    // apart.
    EXPECT_NEAR(math::Angle(ufo._leftSpinner->LocalRotation(), ufo._rightSpinner->LocalRotation()),
                2 * turned, 0.05f);
    // Puts the saucer back as it has to be for its next use: the spinners at their first turns, 30
    // and 0 degrees, and the hull at its start.
    ufo.Initialise();
    EXPECT_EQ(ufo._leftSpinner->LocalRotation(), left);
    EXPECT_EQ(ufo._rightSpinner->LocalRotation(), math::Identity());
    EXPECT_EQ(ufo._ufoMesh->Position(), ufo._startPos->Position());
}

// Contact and particles reach it as it arrives, lightning while it hovers; each time the
// saucer vanishes at once into its wreckage and drops nothing afterwards.
TEST_F(SaucerFixture, ContactParticlesAndLightningEachShootTheSaucerDown) {
    enum class Way { Contact, Particles, Lightning };
    for (Way way : {Way::Contact, Way::Particles, Way::Lightning}) {
        SCOPED_TRACE(int(way));
        // A new scene for each way, so the pool's counts of wrecks and blasts start from none.
        Reload();
        UFO& ufo = Launch();
        Transform& saucer = *ufo._ufoMesh;
        // 20 steps, 0.4 s: the saucer is under way and has not dropped its blast, which the next
        // check makes sure of.
        for (int i = 0; i < 20; ++i)
            Frame();
        ASSERT_FALSE(ufo._fired);
        if (way == Way::Contact) {
            // Three units above the saucer and falling 20 units a second, 0.4 a step, the ball
            // reaches the hull within a few steps, before the saucer has moved from under it.
            GameObject& ball = S().CreateObject("Ball");
            ball.GetTransform().SetPosition(saucer.Position() + Vec3(0, 3, 0));
            ball.AddComponent<Rigidbody>()->SetVelocity({0, -20, 0});
            ball.AddComponent<SphereCollider>();
        } else if (way == Way::Particles) {
            // The hose points down and does not play by itself. Its particles fly 40 units a
            // second for one second, so the 8 units to the saucer are well in reach.
            Get("Hose").GetTransform().SetPosition(saucer.Position() + Vec3(0, 8, 0));
            Get("Hose").GetComponent<ParticleSystem>()->Play();
        } else {
            // The bolt strikes at z 0 and the saucer starts at z 10, so the strike has to wait
            // until it has come in over z 0. Its first hovering frame is also before the drop,
            // which comes halfway through the hover.
            ASSERT_TRUE(FramesUntil([&] { return Hovering(ufo); }));
            Lightning::Instance->FireWeapon(saucer.Position().x, 0);
        }
        // Read before the hit, and the saucer may fly on for some steps until it comes, hence the
        // wide 3 units allowed below.
        const Vec3 downAt = saucer.Position();
        ASSERT_TRUE(FramesUntil([&] { return ufo.InPool(); }, 100));
        EXPECT_FALSE(ufo._fired);
        EXPECT_EQ(InUse("Wreck"), 1);
        UfoDestroyed& wreck = *S().FindObjectOfType<UfoDestroyed>();
        EXPECT_LT(glm::distance(wreck.GetTransform().Position(), downAt), 3.0f)
            << "where it was hit";
        EXPECT_NE(S().Find("UfoDebris"), nullptr) << "the debris is a new object";
        // 200 steps are 4 s. The debris lasts 0.1 s of emission and 0.2 s of particle life, so it
        // must be gone by then.
        for (int i = 0; i < 200; ++i)
            Frame();
        EXPECT_EQ(Created("UfoBlast"), 0) << "no blast once shot down";
        EXPECT_EQ(S().Find("UfoDebris"), nullptr) << "the debris has played out and gone";
    }
}

TEST_F(SaucerFixture, TheWreckageStartsFromItsArrangementAtEveryUse) {
    UfoDestroyed& first = Spawn<UfoDestroyed>("Wreck", {0, 10, 0});
    const Transform& a = first.GetTransform().Child(0);
    const Transform& b = first.GetTransform().Child(1);
    const Vec3 aLocal = a.LocalPosition(), bLocal = b.LocalPosition();
    const Quat bTurn = b.LocalRotation();
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_GT(glm::distance(a.LocalPosition(), aLocal), 1.0f) << "the parts fell";
    first.Recycle();
    // The pool's queue holds one more before it: take both.
    Spawn<UfoDestroyed>("Wreck", {20, 5, 0});
    UfoDestroyed& again = Spawn<UfoDestroyed>("Wreck", {-20, 5, 0});
    ASSERT_EQ(&again, &first);
    EXPECT_LT(glm::distance(a.LocalPosition(), aLocal), 1e-4f);
    EXPECT_LT(glm::distance(b.LocalPosition(), bLocal), 1e-4f);
    EXPECT_LT(math::Angle(b.LocalRotation(), bTurn), 0.01f);
    // PartA sits at -1 from its parent, so -20 - 1 = -21. The parts are physics bodies and fell in
    // the world; this shows they were brought along to the new place as well as rearranged.
    EXPECT_LT(glm::distance(a.Position(), Vec3(-21, 5, 0)), 1e-4f) << "inside the effect";
}

TEST_F(SaucerFixture, TheMainBoltRunsFromTheLightningToTheStrikePointExactly) {
    struct Case {
        float height; // of the lightning object
        // Three points to a unit above the strike height of 14, cut down to a whole number and at
        // least 1: 26 * 3 = 78, 10.01 * 3 = 30.03 gives 30, and 0.3 * 3 = 0.9 gives 1.
        int points;
    };
    // Shorter than a third of a unit: one point, and that point is the strike point.
    for (Case k : {Case{14.2f, 1}, Case{14.3f, 1}, Case{40, 78}, Case{24.01f, 30}}) {
        SCOPED_TRACE(k.height);
        Lightning& lightning = *Lightning::Instance;
        lightning.GetTransform().SetPosition({0, k.height, 0});
        lightning.FireWeapon(3.5f, -2);
        const LineRenderer& main = *lightning._beams[0];
        ASSERT_EQ(main.PositionCount(), k.points);
        // The end is compared exactly although the points between stray: it is set to the target,
        // not reached by drifting.
        EXPECT_EQ(main.GetPosition(k.points - 1), Vec3(3.5f, 14, -2));
        if (k.points == 1)
            continue;
        EXPECT_EQ(main.GetPosition(0), Vec3(3.5f, k.height, -2));
        const Vec3 top(3.5f, k.height, -2), bottom(3.5f, 14, -2);
        // A point may stray by another 0.1 along each axis, so the allowance grows with the index:
        // 0.2 at point 1, 1.1 at point 10. The line is divided by the number of points, not by one
        // less, so it would stop short of the target by itself.
        for (int i = 1; i < k.points - 1; ++i) {
            Vec3 line = top + (bottom - top) * (float(i) / float(k.points));
            Vec3 drift = main.GetPosition(i) - line;
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_LE(std::abs(drift[axis]), 0.1f * float(i + 1) + 1e-4f) << i;
        }
        // Branch 1 hangs from point 15 of the main bolt; branch 2 needs point 30.
        const LineRenderer& branch1 = *lightning._beams[1];
        const LineRenderer& branch2 = *lightning._beams[2];
        ASSERT_GT(branch1.PositionCount(), 0);
        EXPECT_EQ(branch1.GetPosition(0), main.GetPosition(15));
        // With 30 points the last index is 29, so there is no point 30 to hang from. That case
        // runs after the one with 78, on the same lightning, so the old second branch must also be
        // cleared.
        EXPECT_EQ(branch2.PositionCount() > 0, k.points > 30);
    }
}

TEST_F(SaucerFixture, BoltsFadeInFourTenthsOfASecondAndBranchesTaper) {
    Lightning& lightning = *Lightning::Instance;
    lightning.FireWeapon(0, 0);
    const LineRenderer& main = *lightning._beams[0];
    const LineRenderer& branch = *lightning._beams[1];
    EXPECT_EQ(branch.Strip().style.startWidth, 0.5f);
    EXPECT_EQ(branch.Strip().style.endWidth, 0.5f);
    EXPECT_TRUE(SkyChanger::_lightningFlash);
    EXPECT_FLOAT_EQ(SkyChanger::_lightIntensityAdd, 4);
    Frame();
    // One step of 0.02 s off 0.4 s leaves 0.38 / 0.4 = 0.95 of the width; the branch starts from
    // 0.5 and comes to 0.475.
    EXPECT_NEAR(main.Strip().style.startWidth, (0.4f - kStep) / 0.4f, 1e-4f);
    EXPECT_NEAR(branch.Strip().style.startWidth, 0.5f * (0.4f - kStep) / 0.4f, 1e-4f);
    EXPECT_EQ(branch.Strip().style.endWidth, 0);
    // With the frame above these make 20 steps, 0.4 s in all. The width must then be exactly 0,
    // with no rest from rounding.
    for (int i = 0; i < 19; ++i)
        Frame();
    EXPECT_EQ(main.Strip().style.startWidth, 0) << "gone after 0.4 s";
    EXPECT_EQ(main.Strip().style.endWidth, 0);
}

TEST_F(SaucerFixture, AStoreyOnTheStrikeLineShattersAndItsPiecesAreThrownInTheSameStrike) {
    GameObject& storey = Storey();
    // Lets the storey run its starts before the strike, including the one on its shattered pieces.
    Frame();
    BuildingBlock& block = *storey.GetComponentInChildren<BuildingBlock>(true);
    GameObject& other = Storey({20, 0, 0});
    Lightning::Instance->FireWeapon(0.3f, 0);
    EXPECT_TRUE(block._shattered);
    // Read after the strike, which has moved the lightning over x 0.3. The point lies 12.5 below
    // it, at y 27.5, and a piece counts as thrown when its velocity points away from there.
    const Vec3 centre = Lightning::Instance->GetTransform().Position() - Vec3(0, 12.5f, 0);
    int thrown = 0;
    for (const Ref<Rigidbody>& piece : block._childRigidbodies) {
        // The box is one unit wide: the pieces at x = 0.5 and -0.5 reach into it.
        Vec3 away = piece->GetTransform().Position() - centre;
        if (glm::dot(piece->Velocity(), away) > 0.1f)
            ++thrown;
    }
    // One strike has to do two things in order: the pieces can be pushed only once the block has
    // shattered.
    EXPECT_GE(thrown, 2) << "thrown outwards by the second pass";
    EXPECT_FALSE(other.GetComponentInChildren<BuildingBlock>(true)->_shattered);
}

TEST_F(SaucerFixture, TheWeaponStrikesOnTheStreetPlaneSideOnAndAtTheHitPointInThreeDimensions) {
    engine.GetPointer().Move({900, 200});
    Frame();
    LightningWeapon& weapon = Spawn<LightningWeapon>("Strike");
    weapon.FireWeapon(Input());
    EXPECT_TRUE(weapon.InPool()) << "back at once";
    // Depth 0 gives the point on the camera's own plane. Its x is right for the street but its z
    // is not, so the strike has to be put at z 0 separately.
    Vec3 expected = MainCamera().ScreenToWorldPoint(Vec3(900, 200, 0));
    EXPECT_NE(expected.z, 0) << "the camera's plane is not the street's";
    Lightning& lightning = *Lightning::Instance;
    EXPECT_EQ(lightning._target, Vec3(expected.x, 14, 0));
    // The lightning takes over x and z of the strike and keeps its own height of 40.
    EXPECT_EQ(lightning.GetTransform().Position(), Vec3(expected.x, 40, 0));

    Camera& camera = MainCamera();
    camera.orthographic = false;
    camera.GetTransform().SetPose({3, 12, -20}, math::Euler(30, 10, 0));
    Frame();
    RayHit hit;
    ASSERT_TRUE(Input().Raycast3D(hit));
    Spawn<LightningWeapon>("Strike").FireWeapon(Input());
    EXPECT_EQ(lightning._target, Vec3(hit.point.x, 14, hit.point.z));
}

TEST_F(SaucerFixture, ASaucerOrLightningThatCouldNotWorkIsRefused) {
    // The text given must match the scene character for character, spaces included; if it is not
    // found, replace throws.
    auto bolts = [](const std::string& beams) {
        std::string text = SkyScene();
        const std::string given = R"("_beams": ["Main", "Branch1", "Branch2"])";
        return text.replace(text.find(given), given.size(), R"("_beams": )" + beams);
    };
    const BadCase cases[] = {
        {"no bolts", bolts("[]"), {"/templates/Bolts/components/0/_beams", "main bolt first"}},
        {"a bolt without its line",
         bolts(R"(["Main", "Nothing"])"),
         {"/templates/Bolts", "Nothing"}},
        {"a delayed return",
         SkyScene(R"(, "_delayRecycling": 1)"),
         {"/templates/UFO/components/0/_delayRecycling", "no delay"}},
        {"no blast",
         [] {
             std::string text = SkyScene();
             const std::string given = R"("_ufoBlast": "@UfoBlast")";
             return text.replace(text.find(given), given.size(), R"("_ufoBlast": null)");
         }(),
         {"/templates/UFO/components/0/_ufoBlast", "energy blast"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// The saucer's green blast is the bomb's, smaller and tinted by the "scaledEffect" generator.
TEST_F(SaucerFixture, TheGreenBlastIsTheBombsTinted) {
    engine.SetScene(data->LoadScene(engine, "Main"));
    GameObject* bomb = S().Template("BlastFx");
    GameObject* green = S().Template("UfoBlastFx");
    ASSERT_TRUE(bomb && green);
    struct Part {
        const char* name;
        Color tint;
    };
    // The tint multiplies red, green and blue, and may exceed 1: 1.3 brightens the fireball's
    // green while 0.3 darkens its red. One channel is checked in each of the two start colours and
    // one in the gradient.
    for (const Part& p :
         {Part{"Fireball", Color(0.3f, 1.3f, 0.6f, 1)}, Part{"Smoke", Color(0.75f, 1, 0.8f, 1)}}) {
        SCOPED_TRACE(p.name);
        const ParticleSettings& a = bomb->GetTransform()
                                        .Find(p.name)
                                        ->GetGameObject()
                                        .GetComponent<ParticleSystem>()
                                        ->Settings();
        const ParticleSettings& b = green->GetTransform()
                                        .Find(p.name)
                                        ->GetGameObject()
                                        .GetComponent<ParticleSystem>()
                                        ->Settings();
        EXPECT_NEAR(b.startColor.a.r, a.startColor.a.r * p.tint.r, 1e-4f);
        EXPECT_NEAR(b.startColor.b.g, a.startColor.b.g * p.tint.g, 1e-4f);
        EXPECT_NEAR(b.startColor.a.a, a.startColor.a.a, 1e-4f) << "alpha kept";
        ASSERT_EQ(b.colorOverLifetime.keys.size(), a.colorOverLifetime.keys.size());
        const Color ka = a.colorOverLifetime.keys[1].second,
                    kb = b.colorOverLifetime.keys[1].second;
        EXPECT_NEAR(kb.b, ka.b * p.tint.b, 1e-4f);
        EXPECT_NEAR(kb.a, ka.a, 1e-4f);
    }
    const BadCase cases[] = {
        {"a tint that is no colour",
         R"({"templates": {"Puff": {"name": "Puff", "children": [{"name": "Smoke"}]},
             "Green": {"generator": "scaledEffect", "from": "Puff", "tint": "green"}}})",
         {"/templates/Green/tint"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// The main scene, fired by the weapons' own buttons.
Json WeaponRun(const std::string& weapon, int city, const std::string& taps, float seconds) {
    // `taps` goes straight after a comma inside the list of inputs, so it must hold at least one
    // entry. The button is pressed at 0.5 s, so the taps have to come later to use the weapon it
    // chooses.
    return ScriptRun(city, R"({"t": 0.5, "do": "press", "name": ")" + weapon + R"("}, )" + taps,
                     seconds);
}

TEST(SkyWeapons, EachBreaksStoreysSideOnAndInTheGridCity) {
    struct Case {
        const char* weapon;
        int city;
        const char* taps;
        float seconds;
    };
    // City 0 is the side-on one and city 9 the grid. The saucer's runs last 8 s because it has to
    // fly in and hover before it drops its blast; lightning strikes at the tap, so 1 s after its
    // last tap is enough.
    const Case cases[] = {
        {"UFO", 0, R"({"t": 1.0, "do": "tap", "at": [640, 330]})", 8},
        {"UFO", 9, R"({"t": 1.0, "do": "tap", "at": [640, 330]})", 8},
        {"Lightning", 0,
         R"({"t": 1.0, "do": "tap", "at": [640, 330]}, {"t": 3.0, "do": "tap", "at": [400, 330]})",
         4},
        {"Lightning", 9, R"({"t": 1.0, "do": "tap", "at": [640, 330]})", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.weapon) + " city " + std::to_string(k.city));
        Json r = WeaponRun(k.weapon, k.city, k.taps, k.seconds);
        EXPECT_GE(r["weaponsFired"][k.weapon].get<int>(), 1) << r.dump(2);
        EXPECT_GT(r["blocksShattered"].get<int>(), 0);
        EXPECT_GE(r["lightFlashes"].get<int>(), 1);
    }
}

// The particle beam held over the saucer's path lands on its hull, and the sparks it strikes
// there bring the saucer down before it drops its blast.
TEST(SkyWeapons, TheParticleBeamOnTheSaucerShootsItDown) {
    // The saucer is sent at 1 s and the beam chosen at 1.5 s, while the saucer is on its way. The
    // beam is then held from 2 to 4 s at a point in the world, not on the screen, so that it lies
    // on the flight path.
    Json r = ScriptRun(0, R"({"t": 0.5, "do": "press", "name": "UFO"},
                             {"t": 1.0, "do": "tap", "at": [640, 330]},
                             {"t": 1.5, "do": "press", "name": "ParticleBeam"},
                             {"t": 2.0, "do": "down", "world": [-2, 26, 0]},
                             {"t": 4.0, "do": "up", "world": [-2, 26, 0]})",
                       6);
    EXPECT_EQ(r["weaponsFired"]["ParticleBeam"], 1) << r.dump(2);
    EXPECT_EQ(r["pool"]["UfoWreck"]["inUse"], 1);
    EXPECT_EQ(r["pool"]["UFO"]["inUse"], 0);
    // The pool has no entry for a template that was not asked for, so a missing "UfoBlast" means
    // that no blast was dropped at any time in the run.
    EXPECT_FALSE(r["pool"].contains("UfoBlast")) << "shot down before it dropped its blast";
}

} // namespace
} // namespace sm::test
