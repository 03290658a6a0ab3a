// C4 charges, the bomber plane and the firework, with the game's own templates, in a small
// side-on scene: a storey with four pieces (and a charge the level data put under it), a
// cart on the car layer, a wall, the ground, the pool and the input on an orthographic camera.

#include "GameFixture.h"

#include "app/Run.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiSystem.h"
#include "game/city/BuildingBlock.h"
#include "game/city/CombineShatterMesh.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/frame/Tally.h"
#include "game/input/InputProcess.h"
#include "game/ui/SkyChanger.h"
#include "game/weapons/BomberPlane.h"
#include "game/weapons/C4.h"
#include "game/weapons/C4Manager.h"
#include "game/weapons/Firework.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sm::test {
namespace {

// The block spans x -2 to 2, y 0 to 3 and z -1 to 1, so its face towards the camera is at z = -1.
// The ground's top is y = 0, and the cart's underside starts 0.01 above it. The camera sits at
// height 5 with a half height of 10 and sees y from -5 to 15 when orthographic, so a tap at y = 12
// is on screen but above everything. With `orthographic` false the same scene stands for the 3D
// cities.
std::string ArsenalScene(bool orthographic) {
    const std::string pieces = FourPieces("1.5");
    return R"({
      "include": ["templates/weapons/Blast.json", "templates/weapons/Bomb.json",
                  "templates/weapons/C4.json", "templates/weapons/BomberPlane.json",
                  "templates/weapons/Firework.json"],
      "settings": {"layers": {"8": "Missiles", "9": "Pieces", "10": "Blocks", "12": "Ground",
                              "18": "Cars"},
                   "physics": {"ignore": [["Missiles", "Missiles"]]}},
      "templates": {
        "Crumble": {"name": "Crumble", "components": [{"type": "GfxEffect"}]},
        "Storey": {"name": "Storey", "children": [
          {"name": "Block", "layer": 10, "components": [
            {"type": "BoxCollider", "size": [4, 3, 2], "center": [0, 1.5, 0]},
            {"type": "BuildingBlock", "_shatteredBlock": "Shattered",
             "_damagedPSPrefab": "@Crumble"}],
           "children": [{"name": "Charge", "instance": "@C4", "position": [0, 2.5, -1]}]},
          {"name": "Shattered", "components": [{"type": "DisableOnStart"}], "children": [)" +
           pieces + R"(]}]}},
      "objects": [
        {"name": "Main Camera", "position": [0, 5, -20], "components": [
          {"type": "Camera", "orthographic": )" +
           (orthographic ? "true" : "false") + R"(, "orthographicSize": 10},
          {"type": "InputProcess"}]},
        {"name": "Pool", "position": [0, -100, 0], "components": [
          {"type": "PoolManager", "_initialPoolSize": 4}]},
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Charges", "components": [{"type": "C4Manager"}]},
        {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
          {"type": "BoxCollider", "size": [400, 1, 40]}]},
        {"name": "Storey", "instance": "@Storey"},
        {"name": "Cart", "layer": 18, "position": [9, 0.76, 0], "components": [
          {"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider", "size": [3, 1.5, 2]}]},
        {"name": "Wall", "position": [-9, 2, 0], "components": [
          {"type": "BoxCollider", "size": [2, 4, 2]}]},
        {"name": "Debris", "components": [{"type": "DebrisManager"}]}]})";
}

// The weapons keep part of their state in statics, which outlive both scene and test. They are
// cleared before each load and again at the end, so no test starts with another's charges or
// light.
struct ArsenalFixture : GameFixture {
    ArsenalFixture() { Reload(); }
    ~ArsenalFixture() override { ResetShared(); }

    // Static so that the main scene's fixture, which does not derive from this one, can use it as
    // well. A new static that the weapons write to belongs in this list.
    static void ResetShared() {
        C4Manager::_c4List.clear();
        C4Manager::_detonateC4 = false;
        C4Manager::_timer = 0;
        ShakeManager::_shakeIntensity = 0;
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        CombineShatterMesh::_pieceRigidbodies.clear();
    }
    // The statics are cleared before the load, so the new scene starts from a clean state; the
    // frame afterwards lets it begin. References into the previous scene are no longer valid after
    // this.
    void Reload(bool orthographic = true) {
        ResetShared();
        Load(ArsenalScene(orthographic));
        Frames(1);
    }
    // Looked up afresh on each call because Reload replaces the scene, and a stored pointer would
    // still lead to the old one.
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    int Explosions() { return S().System<Tally>()->Get("explosions"); }
    int InUse(const std::string& name) {
        // A template the pool has no entry for counts as 0 in use. Both calls of Stats must give
        // the same map, as the iterator from one is compared with the end of the other.
        auto it = PoolManager::Instance->Stats().find(name);
        return it == PoolManager::Instance->Stats().end() ? 0 : it->second.inUse;
    }

    /// Selects the weapon of template `name` and taps at the world point `at`: the input
    /// takes an instance from the pool and fires it, as a player's tap does.
    void Shoot(const std::string& name, const Vec3& at) {
        // The weapon is taken from the template, not from an instance. A frame passes before the
        // tap so that the choice has taken effect.
        Input().SetProjectile(S().Template(name)->GetComponent<WeaponBase>(), 0);
        Frames(1);
        // The depth is dropped when this becomes a Vec2, so the tap lands on whatever lies nearest
        // along that line of sight. A point inside the storey therefore ends up on its front face.
        Vec3 screen = Input().GetCamera()->WorldToScreenPoint(at);
        // Press and release both arrive before the next frame, which makes them a tap and not a
        // drag.
        engine.GetPointer().Down(Vec2(screen));
        engine.GetPointer().Up(Vec2(screen));
        Frames(1);
    }
    /// The active instances of weapon class T (the pool's clones that are handed out).
    template <class T> std::vector<T*> Active() { return S().FindObjectsOfType<T>(); }
    // Needs a charge in the list whose object still lives. New charges join at the back, so call
    // it straight after the shot it is meant for.
    C4& LastCharge() { return *C4Manager::_c4List.back().Get(); }
};

// ---- C4 ---------------------------------------------------------------------------------------

TEST_F(ArsenalFixture, ThreeChargesAndOnePressGoOffAtOnceThenAFifthOfASecondApart) {
    // All three points lie on the storey, which reaches from x = -2 to 2.
    for (float x : {-1.2f, 0.0f, 1.2f})
        Shoot("C4", {x, 1, 0});
    ASSERT_EQ(C4Manager::_c4List.size(), 3u);
    // Plain pointers are kept because the list shrinks as the charges go off. The objects remain
    // readable, since they go back to the pool and are not destroyed.
    std::vector<C4*> charges;
    for (const Ref<C4>& c : C4Manager::_c4List)
        charges.push_back(c.Get());

    // A power of two, so adding up frame times brings in no rounding. The 0.2 s between charges is
    // 12.8 frames, so the next one goes off on the 13th, after about 0.203 s, within the tolerance
    // of one frame.
    const float dt = 1.0f / 64;
    const int before = Explosions();
    C4Manager::_detonateC4 = true; // what the button's press does (Menu::TriggerC4Button)
    const double start = engine.GetTime().GameTime();
    // -1 stands for "not yet", so only the first frame in which a charge is found dead is
    // recorded.
    std::vector<double> wentOff(3, -1);
    double ended = -1;
    // The whole sequence takes about 40 frames: one for the first charge and three waits of 13.
    // The bound of 60 ends the loop if the flag is never cleared.
    for (int frame = 0; frame < 60 && ended < 0; ++frame) {
        engine.Frame(dt);
        const double t = engine.GetTime().GameTime() - start;
        for (size_t i = 0; i < charges.size(); ++i)
            if (wentOff[i] < 0 && !charges[i]->_alive)
                wentOff[i] = t;
        if (!C4Manager::_detonateC4)
            ended = t;
    }
    // The first in the frame of the press; each next one in the first frame 0.2 s after it.
    EXPECT_NEAR(wentOff[0], dt, 1e-6);
    EXPECT_NEAR(wentOff[1] - wentOff[0], 0.2, dt);
    EXPECT_NEAR(wentOff[2] - wentOff[1], 0.2, dt);
    EXPECT_NEAR(ended - wentOff[2], 0.2, dt) << "the list is found empty in its turn";
    // And the charge the level data put under the storey, set off when it broke.
    EXPECT_EQ(Explosions() - before, 4);
    // The blasts on the storey's face break the block, and the break is what sets off the fourth
    // charge, which was never in the list.
    EXPECT_TRUE(Get("Storey/Block").GetComponent<BuildingBlock>()->_shattered);
    EXPECT_EQ(InUse("C4"), 0) << "every charge went back to the pool";
}

// The charge under the storey does not count here: it comes from the level data and has not been
// added to the list, which is empty at the press.
TEST_F(ArsenalFixture, APressWithNoChargePlacedEndsTheSequenceInTheSameFrame) {
    C4Manager::_detonateC4 = true;
    Frames(1);
    EXPECT_FALSE(C4Manager::_detonateC4);
}

TEST_F(ArsenalFixture, AChargeSticksToWhatTheTapHitsAndNothingElse) {
    struct Case {
        const char* what;
        bool orthographic;
        Vec3 at;
        bool armed;
        bool stays; // the charge object is still there
    };
    // A charge that finds nothing to hold on to side-on goes back to the pool. In 3D it is handed
    // out and stays active, but it is not armed, so it does not join the list.
    const Case cases[] = {
        {"the storey", true, {0, 1, 0}, true, true},
        {"the sky: nothing to stick to", true, {0, 12, 0}, false, false},
        {"any tap in 3D", false, {0, 1, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload(c.orthographic);
        Shoot("C4", c.at);
        std::vector<C4*> out = Active<C4>();
        EXPECT_EQ(C4Manager::_c4List.size(), c.armed ? 1u : 0u);
        // The charge the level data put under the storey is active too.
        EXPECT_EQ(out.size(), c.stays ? 2u : 1u);
        if (c.armed) {
            // The height is the tap's own, while z is the block's front face: centre 0 minus half
            // its depth of 2.
            EXPECT_NEAR(LastCharge().GetTransform().Position().y, 1, 1e-3f);
            EXPECT_NEAR(LastCharge().GetTransform().Position().z, -1, 1e-3f) << "on its face";
        } else if (c.stays) {
            // Two charges are active and their order is not relied on. The one from the pool is
            // known by its parent, the Pool object; the other hangs under the storey.
            C4* placed =
                out[0]->GetTransform().Parent() == &Get("Pool").GetTransform() ? out[0] : out[1];
            EXPECT_EQ(placed->GetTransform().Position(), Vec3(0)) << "where the pool put it";
        }
    }
}

TEST_F(ArsenalFixture, AChargeMovesWithTheCarItIsStuckToAndStaysWhereNothingMoves) {
    Shoot("C4", {9, 1, 0});
    // Taken before the second shot, because after it the back of the list is the charge on the
    // wall.
    C4& onCart = LastCharge();
    Shoot("C4", {-9, 2, 0});
    C4& onWall = LastCharge();
    Frames(5);
    GameObject& cart = Get("Cart");
    // What must hold is the offset from the cart, as the charge's own position changes with it. It
    // is measured after a few frames, when the cart has settled on the ground.
    const Vec3 offset = onCart.GetTransform().Position() - cart.GetTransform().Position();
    const Vec3 wallSpot = onWall.GetTransform().Position();
    const Vec3 cartStart = cart.GetTransform().Position();
    cart.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    Frames(40);
    // Without this check a cart that did not move would let the offset comparison pass without
    // proving anything.
    EXPECT_GT(cart.GetTransform().Position().x - cartStart.x, 2) << "the cart was driven";
    EXPECT_LT(
        glm::distance(onCart.GetTransform().Position() - cart.GetTransform().Position(), offset),
        0.05f);
    EXPECT_LT(glm::distance(onWall.GetTransform().Position(), wallSpot), 1e-3f);

    // The cart leaves (back to a pool, say) and comes back elsewhere: the charge stays.
    const Vec3 left = onCart.GetTransform().Position();
    // Deactivating the cart has to release the charge for good. The cart then returns at x = -20,
    // some thirty units away, so a charge still tied to it would be pulled along; one that merely
    // lost its hold and fell would fail the same check.
    cart.SetActive(false);
    Frames(2);
    cart.GetTransform().SetPosition({-20, 0.76f, 0});
    cart.SetActive(true);
    Frames(20);
    EXPECT_LT(glm::distance(onCart.GetTransform().Position(), left), 0.01f);
}

TEST_F(ArsenalFixture, AChargeUnderAStoreyGoesOffWhenItBreaksAndOnceOnlyWhenTheSequenceComes) {
    C4& charge = *Get("Storey/Block/Charge").GetComponent<C4>();
    // Added by hand, since the level data leaves it out of the list. It is now reachable both
    // through the break and through the sequence, and must go off only once.
    C4Manager::AddC4(charge);
    const int before = Explosions();
    Get("Storey/Block").GetComponent<BuildingBlock>()->Shatter(0);
    EXPECT_FALSE(charge._alive);
    EXPECT_FALSE(charge.GetTransform().IsChildOf(Get("Storey").GetTransform()))
        << "taken out of the storey before it was hidden";
    EXPECT_EQ(Explosions() - before, 1);
    // The list still holds the spent charge. The sequence has to pass over it without a second
    // explosion and then end.
    C4Manager::_detonateC4 = true;
    Frames(30);
    EXPECT_EQ(Explosions() - before, 1);
    EXPECT_FALSE(C4Manager::_detonateC4);
}

TEST_F(ArsenalFixture, ChargesOfAnUnloadedSceneAreSkippedAndTheNewOnesGoOffInTurn) {
    Shoot("C4", {0, 1, 0});
    const std::vector<Ref<C4>> kept = C4Manager::_c4List;
    // Load and not Reload, because Reload would empty the list this test is about.
    Load(ArsenalScene(true)); // a restart: the list outlives the scene
    Frames(1);
    // Puts the old handle back at the front whatever the new scene has done to the list, so that
    // the new charge has to come second.
    C4Manager::_c4List = kept;
    Shoot("C4", {-9, 2, 0});
    C4& fresh = LastCharge();
    ASSERT_EQ(C4Manager::_c4List.size(), 2u);
    EXPECT_EQ(C4Manager::_c4List.front().Get(), nullptr) << "the old scene's charge is gone";
    const int before = Explosions();
    C4Manager::_detonateC4 = true;
    // A single frame is enough only if the dead handle is skipped within it. Had it used up a
    // turn, the new charge would have waited another 0.2 s.
    Frames(1);
    EXPECT_FALSE(fresh._alive) << "the dead handle cost no turn";
    EXPECT_EQ(Explosions() - before, 1);
    Frames(20);
    EXPECT_FALSE(C4Manager::_detonateC4);
    EXPECT_TRUE(C4Manager::_c4List.empty());
}

// ---- their level data --------------------------------------------------------------------------

TEST_F(ArsenalFixture, AChargeBomberOrFireworkThatCouldNotWorkIsRefusedAtLoad) {
    // The game's own templates with one more, `definition`.
    auto with = [](const std::string& definition) {
        // The definition goes in right behind the opening brace, ahead of the scene's own
        // templates, so it must end in a comma. The include paths also contain the word
        // "templates", but not followed by the quote, colon and brace searched for.
        std::string text = ArsenalScene(true);
        const std::string templates = R"("templates": {)";
        return text.insert(text.find(templates) + templates.size(), definition);
    };
    // One of the game's templates made again with a setting broken.
    auto broken = [&](const std::string& weapon, const std::string& type,
                      const std::string& setting) {
        // An instance of the real template whose component entry repeats the type and changes one
        // setting. All else is as in the game, so a refusal can only come from that setting.
        return with(R"("Broken": {"name": "Broken", "instance": "@)" + weapon +
                    R"(", "components": [{"type": ")" + type + R"(", )" + setting + "}]},");
    };
    const std::string at = "test.json: /templates/Broken/components/0/";
    // In the second case "@C4" names the joint on the original template, which is not the one on
    // Broken. The case without a body is written out in full, since an instance of C4 would bring
    // the template's own parts along; the charge is the third component there, hence index 2 in
    // the path.
    const BadCase cases[] = {
        {"a charge without its joint", broken("C4", "C4", R"("_fj": null)"), {at + "_fj", "joint"}},
        {"a charge held by a joint of another object",
         broken("C4", "C4", R"("_fj": "@C4")"),
         {at + "_fj", "own object"}},
        {"a charge without a body for its joint to hold",
         with(R"("Broken": {"name": "Broken", "components": [{"type": "BoxCollider"},
                {"type": "FixedJoint"}, {"type": "C4", "_fj": "."}]},)"),
         {"/templates/Broken/components/2/_fj", "Rigidbody beside the charge"}},
        {"a charge that never beeps",
         broken("C4", "C4", R"("_beepInterval": 0)"),
         {at + "_beepInterval", "above 0"}},
        {"a bomber with no bomb",
         broken("BomberPlane", "BomberPlane", R"("_bomb": null)"),
         {at + "_bomb", "the bomb it drops"}},
        {"a bomber that does not fly",
         broken("BomberPlane", "BomberPlane", R"("_speed": 0)"),
         {at + "_speed", "above 0"}},
        {"a firework without its stars",
         broken("Firework", "Firework", R"("_explosion": null)"),
         {at + "_explosion", "stars"}},
        {"a firework whose burst reaches nothing",
         broken("Firework", "Firework", R"("_blastRadius": 0)"),
         {at + "_blastRadius", "above 0"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// ---- bomber plane -----------------------------------------------------------------------------

struct Pass {
    std::vector<float> dropX;  // the plane's x at each bomb
    std::vector<double> dropT; // game time of each bomb
    double zoneT = -1;         // when it entered the drop zone
    float zoneX = 0;
    bool recycled = false;
};

// Flies one plane at targetX and records the pass until it returns to the pool. It reports trouble
// by throwing because the ASSERT macros return without a value and cannot be used in a function
// that returns one.
Pass Fly(ArsenalFixture& f, float targetX) {
    f.Shoot("BomberPlane", {targetX, 5, 0});
    std::vector<BomberPlane*> planes = f.Active<BomberPlane>();
    if (planes.size() != 1)
        throw std::runtime_error("one plane in the air");
    BomberPlane& plane = *planes[0];
    // The tap went through the screen and back into the world. If that lost the target, the drop
    // positions below would be measured against the wrong point.
    if (std::abs(plane._targetPos.x - targetX) > 1e-3f)
        throw std::runtime_error("the plane aims at the tap");
    Pass pass;
    int left = plane._currentBombAmount;
    // At most 600 steps of 0.02 s, which is 12 s of flight. A plane that does not come back leaves
    // recycled false, and the test reports it.
    for (int step = 0; step < 600 && !pass.recycled; ++step) {
        f.engine.Frame(0.02f); // one physics step a frame
        const double t = f.engine.GetTime().GameTime();
        // Checked before the plane's fields are read, because once it is back in the pool they no
        // longer describe this pass.
        if (plane.InPool()) {
            pass.recycled = true;
            break;
        }
        if (plane._dropBombs && pass.zoneT < 0) {
            pass.zoneT = t;
            pass.zoneX = plane.GetTransform().Position().x;
        }
        // A drop is seen as the counter going down. Drops are 0.3 s apart, or 15 steps, so no two
        // fall within one step.
        if (plane._currentBombAmount < left) {
            left = plane._currentBombAmount;
            pass.dropX.push_back(plane.GetTransform().Position().x);
            pass.dropT.push_back(t);
        }
    }
    return pass;
}

TEST_F(ArsenalFixture, ABomberOverATargetAtZeroDropsItsStickHalfASecondIntoTheZone) {
    Pass pass = Fly(*this, 0);
    // At 10 units a second a step covers 0.2, so the plane is first seen in the zone up to that
    // far past x = 15. The bombs then fall at about 10, 7, 4, 1 and -2, which puts the target
    // inside the stick.
    EXPECT_NEAR(pass.zoneX, 15, 0.21f) << "the zone begins 15 units before the target";
    ASSERT_EQ(pass.dropT.size(), 5u);
    EXPECT_NEAR(pass.dropT[0] - pass.zoneT, 0.5, 1e-3);
    EXPECT_NEAR(pass.dropX[0], 10, 0.41f) << "5 units further at 10 units a second";
    for (size_t i = 1; i < pass.dropT.size(); ++i)
        EXPECT_NEAR(pass.dropT[i] - pass.dropT[i - 1], 0.3, 1e-3) << i;
    EXPECT_NEAR(pass.dropT[4] - pass.dropT[0], 1.2, 1e-3);
    EXPECT_TRUE(pass.recycled) << "back in the pool past x = -30";
}

TEST_F(ArsenalFixture, ABomberDropsOnlyTheBombsItCanBeforeLeavingTheScene) {
    struct Case {
        float targetX;
        size_t bombs;
    };
    // Bombs fall 5, 8, 11, 14 and 17 units into the zone, which begins 15 before the target;
    // the plane leaves at x = -30. Right of its start x minus 15 it is in the zone from its first
    // step.
    const Case cases[] = {{0, 5}, {14, 5}, {-30, 4}, {-38, 1}, {-42, 0}, {-50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetX);
        Reload();
        Pass pass = Fly(*this, c.targetX);
        EXPECT_EQ(pass.dropT.size(), c.bombs);
        EXPECT_TRUE(pass.recycled);
    }
}

TEST_F(ArsenalFixture, ABomberHeadsLeftRocksWithTheClockAndTurnsItsPropellers) {
    Shoot("BomberPlane", {0, 5, 0});
    BomberPlane& plane = *Active<BomberPlane>()[0];
    ASSERT_EQ(plane._propellorLength, 2);
    Transform& propeller = *plane._propellors[0].Get();
    // A copy, since the propeller's own rotation changes over the frames that follow.
    const Quat before = propeller.LocalRotation();
    Frames(3, 0.02f);
    // The two bounds ask for a heading along -x. The upper one lies a little above 1 because
    // rounding can lift the product of two unit vectors past it.
    EXPECT_LT(glm::dot(plane.GetTransform().Forward(), Vec3(-1, 0, 0)), 1.0001f);
    EXPECT_GT(glm::dot(plane.GetTransform().Forward(), Vec3(-1, 0, 0)), 0.999f);
    // The bank is 5 degrees times the sine of twice the game time. Tilting by an angle gives the
    // right vector a height of its sine; absolute values leave open to which side the plane leans.
    const float bank = 5 * std::sin(2 * float(engine.GetTime().GameTime()));
    EXPECT_NEAR(std::abs(plane.GetTransform().Right().y), std::abs(std::sin(bank * math::kDeg2Rad)),
                0.01f);
    // Two quaternions describe the same rotation when their product is 1 or -1, so the absolute
    // value has to drop below 1 for the propeller to have turned.
    EXPECT_LT(std::abs(glm::dot(before, propeller.LocalRotation())), 0.999f) << "it turned";
}

// ---- firework ---------------------------------------------------------------------------------

TEST_F(ArsenalFixture, AFireworkBurstsOnceJustAboveItsHeightEvenWhenLeftActive) {
    // With a delay of 0 the rocket goes back to the pool as it bursts. With 2 it stays active
    // above its height for a while, where it could burst again in a later frame.
    for (float delay : {0.0f, 2.0f}) {
        SCOPED_TRACE(delay);
        Reload();
        // Changed on the template before the shot, so that the instance fired gets it. It comes
        // after Reload, which brings in a fresh template.
        S().Template("Firework")->GetComponent<Firework>()->_delayRecycling = delay;
        Shoot("Firework", {3, 2, 0});
        Firework& rocket = *Active<Firework>()[0];
        EXPECT_LT(glm::distance(rocket.GetTransform().Position(), Vec3(3, 10, 0)), 1e-3f)
            << "under the tap, at 10";
        // Stored now because the height is drawn anew each time the rocket is initialised.
        const float burstAt = rocket._explodePoint;
        const int before = Explosions();
        float highest = 0;
        for (int i = 0; i < 250; ++i) {
            highest = std::max(highest, rocket.GetTransform().Position().y);
            Frames(1);
        }
        EXPECT_EQ(Explosions() - before, 1);
        EXPECT_GT(highest, burstAt);
        // The burst comes in the first frame that finds the rocket above its height, so it can
        // overshoot by one frame's climb, 12 / 60 = 0.2 units, plus a little for rounding.
        EXPECT_LE(highest, burstAt + 12.0f / 60 + 1e-3f);
        EXPECT_EQ(ShakeManager::_shakeIntensity, 0) << "no camera shake";
        EXPECT_EQ(InUse("Firework"), 0);
    }
}

TEST_F(ArsenalFixture, AFireworksBurstHeightIsAWholeNumberFromTwentyToTwentySeven) {
    Firework& rocket = *PoolManager::Instance->NewObject(
        S().Template("Firework")->GetComponent<Firework>(), Vec3(0), math::Identity());
    std::set<float> seen;
    // Initialise draws a new height each time, so one rocket is enough. With eight equally likely
    // heights, the chance that 400 draws miss one of them is vanishingly small.
    for (int i = 0; i < 400; ++i) {
        rocket.Initialise();
        seen.insert(rocket._explodePoint);
    }
    std::set<float> expected;
    for (int h = 20; h <= 27; ++h)
        expected.insert(float(h));
    // Comparing floats exactly is sound here, since whole numbers of this size have no rounding.
    // Equal sets mean that each height occurs and that none lies between or outside them.
    EXPECT_EQ(seen, expected);
}

TEST_F(ArsenalFixture, AFireworkFlashesTheLightRed) {
    Shoot("Firework", {0, 2, 0});
    // The wait has to outlast the climb from 10 to a burst height that may be as much as 27, yet
    // end before the flash has faded.
    Frames(120);
    EXPECT_GT(SkyChanger::_lightColourAdd.r, 0);
    EXPECT_EQ(SkyChanger::_lightColourAdd.g, 0);
}

} // namespace
} // namespace sm::test

namespace sm::test {
namespace {

// ---- in the game's main scene -------------------------------------------------------------------

struct MainArsenalFixture : GameFixture {
    // Holds the preferences of one test, so the player's own are neither read nor changed.
    TempDir dir;
    MainArsenalFixture() { engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path())); }
    ~MainArsenalFixture() override {
        // The scene goes first, while the engine and the folder still exist. The statics are
        // cleared after it, so whatever the scene writes on its way out is cleared too.
        engine.SetScene(nullptr);
        ArsenalFixture::ResetShared();
    }
    void Start(int city) {
        // The city is chosen through the preferences, so it has to be stored before the scene is
        // loaded.
        engine.Prefs().SetInt("City", city);
        std::ifstream in(std::filesystem::path(SMITHEREENS_DATA_DIR) / "scenes/Main.json");
        std::stringstream text;
        text << in.rdbuf();
        engine.SetScene(data->LoadSceneText(engine, "Main", text.str(), "Main.json"));
        Frames(2);
    }
    std::optional<Vec2> Locate(const std::string& name) {
        // Empty when the element is not on show, and the tests use this to ask whether a button is
        // there.
        return S().System<UiSystem>()->Locate(name);
    }
    void Tap(Vec2 at) {
        engine.GetPointer().Down(at);
        engine.GetPointer().Up(at);
        Frames(2);
    }
};

TEST_F(MainArsenalFixture, C4AndTheBomberAreOfferedSideOnAndTheFireworkEverywhere) {
    // City 0 stands for the side-on cities and 9 for the 3D one, where charges and the bomber are
    // not offered.
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        Start(city);
        EXPECT_EQ(Locate("C4").has_value(), city < 9);
        EXPECT_EQ(Locate("BomberPlane").has_value(), city < 9);
        EXPECT_TRUE(Locate("Firework").has_value());
    }
}

TEST_F(MainArsenalFixture, TheDetonateButtonComesWithTheFirstChargeAndGoesWhenTheSequenceEnds) {
    Start(0);
    EXPECT_FALSE(Locate("DetonateC4").has_value());
    Tap(*Locate("C4"));
    Camera& camera = *Get("Main Camera").GetComponent<Camera>();
    // An upper storey (not a roof) nearest the middle: the cars parked along the street stand
    // in front of the ground floors.
    GameObject* storey = nullptr;
    // Height above 16 leaves out the lower storeys, and a box more than 2 high leaves out the
    // roofs. Of what remains, the one closest to x = 0 is kept, so that it is in view.
    for (BuildingBlock* block : S().FindObjectsOfType<BuildingBlock>()) {
        const Vec3 at = block->GetTransform().Position();
        const auto* box = block->GetGameObject().GetComponent<BoxCollider>();
        if (at.y > 16 && box && box->size.y > 2 &&
            (!storey || std::abs(at.x) < std::abs(storey->GetTransform().Position().x)))
            storey = &block->GetGameObject();
    }
    ASSERT_NE(storey, nullptr);
    // A block's position is at its base, so 1.5 higher is still within a box that is more than 2
    // high.
    const Vec3 on = storey->GetTransform().Position() + Vec3(0, 1.5f, 0);
    Tap(Vec2(camera.WorldToScreenPoint(on)));
    ASSERT_EQ(C4Manager::_c4List.size(), 1u);
    C4& charge = *C4Manager::_c4List.front().Get();
    std::optional<Vec2> button = Locate("DetonateC4");
    ASSERT_TRUE(button) << "shown with the first charge";
    Tap(*button);
    Frames(1);
    EXPECT_FALSE(charge._alive);
    EXPECT_FALSE(Locate("DetonateC4").has_value()) << "hidden while the sequence runs";
    EXPECT_TRUE(storey->GetComponent<BuildingBlock>()->_shattered);
    // After the only charge the sequence waits one more turn of 0.2 s before it finds the list
    // empty and clears the flag. The button must not come back when it does.
    Frames(30);
    EXPECT_FALSE(C4Manager::_detonateC4);
    EXPECT_FALSE(Locate("DetonateC4").has_value());
}

// ---- headless runs of the game ------------------------------------------------------------------

app::Options Run(int city, double seconds) {
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.seconds = seconds;
    o.city = city;
    return o;
}

/// The middle of the upper storeys (not roofs) of `city`, nearest the middle of the street
/// first: the cars parked along the street stand in front of the ground floors. A headless
/// run of the same seed builds the same city.
std::vector<Vec3> UpperStoreys(int city) {
    // A very short run is enough, as only the finished city is wanted. Positions are returned and
    // not blocks, because the scene ends together with this run.
    app::HeadlessRun run(Run(city, 0.05));
    run.Run();
    std::vector<Vec3> found;
    for (BuildingBlock* block :
         run.GetEngine().CurrentScene()->FindObjectsOfType<BuildingBlock>()) {
        const Vec3 at = block->GetTransform().Position();
        const auto* box = block->GetGameObject().GetComponent<BoxCollider>();
        if (at.y > 16 && box && box->size.y > 2)
            found.push_back(at + Vec3(0, box->size.y / 2, 0));
    }
    // Storeys above one another share an x, and std::sort sets no order between equals. Callers
    // can rely on the distance from the middle, not on which floor comes first.
    std::sort(found.begin(), found.end(),
              [](const Vec3& a, const Vec3& b) { return std::abs(a.x) < std::abs(b.x); });
    return found;
}

// WorldTap(0.6, {0, 17, 0}) gives {"t": 0.6, "do": "tap", "world": [0, 17, 0]}. The z of the point
// is left out and written as 0.
std::string WorldTap(double t, const Vec3& at) {
    std::ostringstream s;
    s << R"({"t": )" << t << R"(, "do": "tap", "world": [)" << at.x << ", " << at.y << ", 0]}";
    return s.str();
}

/// A run of `city` with the script `events` (after the weapon's button is pressed at 0.3 s).
Json ScriptedRun(int city, double seconds, const std::string& weapon, const std::string& events) {
    TempDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the run opens it. `events` must hold at least one event, because a comma is written
    // ahead of it.
    std::ofstream(dir / "script.json")
        << R"([{"t": 0.3, "do": "press", "name": ")" << weapon << R"("}, )" << events << "]";
    app::Options o = Run(city, seconds);
    o.scriptFile = dir / "script.json";
    return app::HeadlessRun(o).Run();
}

TEST(ArsenalRuns, ThreeChargesOnTheStoreysAndAPressOfDetonateBreakThem) {
    std::vector<Vec3> storeys = UpperStoreys(0);
    ASSERT_GE(storeys.size(), 3u);
    // The button exists only once a charge is placed, so the press comes after the taps. The last
    // charge then goes off at about 2.4 s, well within the 3.5 s of the run.
    const std::string events = WorldTap(0.6, storeys[0]) + ", " + WorldTap(1.1, storeys[1]) + ", " +
                               WorldTap(1.6, storeys[2]) +
                               R"(, {"t": 2.0, "do": "press", "name": "DetonateC4"})";
    Json r = ScriptedRun(0, 3.5, "C4", events);
    EXPECT_EQ(r["weaponsFired"]["C4"], 3) << r.dump(2);
    EXPECT_GE(r["explosions"].get<int>(), 3);
    EXPECT_GE(r["blocksShattered"].get<int>(), 3) << "each charge breaks the storey it is on";
    EXPECT_EQ(r["pool"]["C4"]["inUse"], 0) << "all three went off";
}

TEST(ArsenalRuns, ABomberPassOverTheStreetDropsItsStickAndLeaves) {
    // The run has to last until the plane has crossed the street and left, and until the last bomb
    // has landed, or the pool would still show some in use.
    Json r = ScriptedRun(0, 7.5, "BomberPlane", WorldTap(0.6, {0, 17, 0}));
    EXPECT_EQ(r["weaponsFired"]["BomberPlane"], 1) << r.dump(2);
    EXPECT_GE(r["pool"]["PlaneBomb"]["created"].get<int>(), 5);
    EXPECT_EQ(r["pool"]["PlaneBomb"]["inUse"], 0) << "every bomb exploded";
    EXPECT_GE(r["explosions"].get<int>(), 5);
    EXPECT_GE(r["blocksShattered"].get<int>(), 1);
    EXPECT_EQ(r["pool"]["BomberPlane"]["inUse"], 0) << "it flew off the left edge";
}

TEST(ArsenalRuns, AFireworkRisesAndBurstsSideOnAndInTheGridCity) {
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        // The tap is given in screen coordinates and not as a world point, so the same script
        // serves both kinds of camera.
        Json r = ScriptedRun(city, 2.5, "Firework", R"({"t": 0.6, "do": "tap", "at": [640, 400]})");
        EXPECT_EQ(r["weaponsFired"]["Firework"], 1) << r.dump(2);
        EXPECT_EQ(r["explosions"], 1);
        EXPECT_EQ(r["pool"]["Firework"]["inUse"], 0) << "it burst and went back";
    }
}

} // namespace
} // namespace sm::test
