// The firing path end to end in a small scene: weapon buttons, cooldown images and arrows on
// a real canvas, the input on the camera, the pool, and a plain test weapon.

#include "GameFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/ui/Menu.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBall.h"

#include <fstream>

namespace sm::test {
namespace {

// JSON for one arrow, a child of the canvas that the menu refers to by path. Its alpha starts at
// 0, so it is invisible until the menu shows it, and it is no raycast target, so an arrow under
// the pointer does not count as interface.
std::string Arrow(const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "RectTransform", "_sizeDelta": [40, 20]},
        {"type": "Image", "_raycastTarget": false, "_color": [1, 1, 1, 0]}]})";
}

// The strip's buttons stand 90 units apart from x = 10, anchored at the canvas's lower left.
std::string SpineScene() {
    // TestBall cools down for 1 s and fires on the press. SlowBall cools down for 0.5 s and fires
    // on the release. Many frame counts in the tests follow from these times and from the ball's
    // life of 2 s, so change them together. The cooldown image covers its whole button, so it must
    // not be a raycast target or it would stand between the pointer and the button.
    return std::string(R"({
  "resources": {
    "Dot": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#ffffff"}},
  "templates": {
    "TestBall": {"name": "TestBall", "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 1, "_lifeTime": 2}]},
    "SlowBall": {"name": "SlowBall", "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 0.5, "_releaseToFire": true}]},
    "WeaponButton": {"name": "WeaponButton", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
         "_anchoredPosition": [0, 10], "_sizeDelta": [80, 80]},
        {"type": "Image", "_color": [1, 1, 1, 1]}, {"type": "Button"}, {"type": "PointerTrigger"}],
      "children": [{"name": "Cooldown", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
        {"type": "Image", "_color": [0, 0, 0, 0.5], "_raycastTarget": false, "_type": "Filled",
         "_fillAmount": 0}]}]}},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -20], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 10},
        {"type": "InputProcess", "_menu": "Canvas"}]},
    {"name": "Game", "components": [{"type": "Game", "_inputProcess": "Main Camera"}]},
    {"name": "Drop", "position": [0, 30, 4], "components": [{"type": "ProjectileDropPosition"}]},
    {"name": "Pool", "components": [{"type": "PoolManager", "_initialPoolSize": 2}]},
    {"name": "Ground", "components": [{"type": "BoxCollider", "size": [200, 1, 20]}]},
    {"name": "Canvas", "components": [
        {"type": "Canvas", "_referenceResolution": [1280, 720]},
        {"type": "Menu", "_weapons": [{"_weapon": "@TestBall", "_icon": "Dot"},
                                      {"_weapon": "@SlowBall", "_icon": "Dot"}],
         "_buttonTemplate": "@WeaponButton", "_firstButtonX": 10, "_buttonSpacing": 90,
         "_weaponsTransform": "Canvas/Strip",
         "_unselectedColour": [1, 1, 1, 1], "_selectedColour": [1, 0.5, 0, 1],
         "_inputProcess": "Main Camera", "_arrows": ["Canvas/A0", "Canvas/A1", "Canvas/A2"],
         "_arrowsVisible": [1, 1, 1, 1], "_arrowsHide": [1, 1, 1, 0]}],
     "children": [
      {"name": "Strip", "components": [{"type": "RectTransform", "_anchorMin": [0, 0],
        "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}]},)") +
           Arrow("A0") + "," + Arrow("A1") + "," + Arrow("A2") + "]}]}";
}

// Loads the scene and runs one frame before looking up the two components that the tests drive.
// Both pointers are borrowed from the scene and last only as long as its objects.
struct SpineFixture : GameFixture {
    InputProcess* input = nullptr;
    Menu* menu = nullptr;
    SpineFixture() {
        // Must come before Load, because the scene's templates name this component type.
        data->Register<TestBall>();
        Load(SpineScene());
        Frames(1);
        input = Get("Main Camera").GetComponent<InputProcess>();
        menu = Get("Canvas").GetComponent<Menu>();
    }
    Pointer& P() { return engine.GetPointer(); }
    // Gives the press and the release with no frame between them, so the input has to notice a
    // press shorter than a frame. Tests that need the button held call Down and Up themselves.
    void Tap(Vec2 at) {
        P().Down(at);
        P().Up(at);
        Frames(2);
    }
    // A weapon's button is found under the weapon's name, "TestBall" for instance, and not under
    // that of the button template.
    void Press(const char* element) { Tap(*engine.LocateElement(element)); }
    // A weapon that has not fired yet may have no entry in the map. That reads as 0, and the
    // lookup adds nothing.
    int Fired(const char* weapon) {
        auto it = input->Fired().find(weapon);
        return it == input->Fired().end() ? 0 : it->second;
    }
    float CooldownFill(int i) { return menu->Cooldown(i)->FillAmount(); }
};

// The default frame is 1/60 s, so 60 frames are one full cooldown of TestBall and 120 frames are
// its whole life.
TEST_F(SpineFixture, AButtonSelectsWithoutFiringAndATapFiresOnThePress) {
    Press("TestBall");
    EXPECT_EQ(Fired("TestBall"), 0) << "a press on a button never fires";
    EXPECT_EQ(input->_projectile->GetGameObject().Name(), "TestBall");
    EXPECT_EQ(menu->_currentWeaponIndex, 0);
    EXPECT_EQ(menu->_buttonIndex[0]->GetColor(), Color(1, 0.5f, 0, 1));

    P().Down({640, 300});
    Frames(1);
    EXPECT_EQ(Fired("TestBall"), 1) << "fires in the frame of the press";
    // Filled by the shot; the menu may already have taken this frame's share off it.
    EXPECT_NEAR(CooldownFill(0), 1.0f, 1.0f / 60 + 1e-4f);
    P().Up({640, 300});
    Frames(1);
    EXPECT_EQ(Fired("TestBall"), 1);

    // Only a few frames of the 1 s cooldown have passed since the shot.
    Tap({700, 300});
    EXPECT_EQ(Fired("TestBall"), 1) << "refused while cooling down";
    Frames(60);
    Tap({700, 300});
    EXPECT_EQ(Fired("TestBall"), 2);
    // The second shot comes little more than 1 s after the first, so the first ball is still
    // within its 2 s life and both are out.
    EXPECT_EQ(PoolManager::Instance->Stats().at("TestBall").inUse, 2);
    // 130 frames are about 2.17 s, enough to outlast the second ball as well as the first.
    Frames(130);
    EXPECT_EQ(PoolManager::Instance->Stats().at("TestBall").inUse, 0) << "each ball went back";
}

TEST_F(SpineFixture, AReleaseWeaponFiresOnReleaseAndADragMovesTheDropPosition) {
    // Selecting away and back gives button 0 the tint and then takes it off again, which the
    // colour check below relies on.
    Press("SlowBall");
    Press("TestBall");
    Press("SlowBall");
    EXPECT_EQ(menu->_buttonIndex[0]->GetColor(), Color(1, 1, 1, 1)) << "the old button untinted";
    EXPECT_EQ(input->_mouseDown, Vec2(0)) << "presses on the interface are no press points";
    Camera* camera = input->GetCamera();
    // Screen y grows upwards, so this drags down. The 200 pixels lie between the least drop of 75
    // and the greatest length of 500, so the last arrow ends exactly at the pointer.
    Vec2 start(640, 500), end(640, 300);
    P().Down(start);
    Frames(1);
    EXPECT_EQ(Fired("SlowBall"), 0) << "not on the press";
    P().Move(end);
    Frames(1);
    EXPECT_EQ(menu->_arrows[2]->GetColor().a, 1.0f) << "arrows shown while held";
    EXPECT_NEAR(menu->_arrows[2]->GetTransform().Position().y, 300, 1e-3f);
    P().Up(end);
    Frames(1);
    EXPECT_EQ(Fired("SlowBall"), 1);
    EXPECT_EQ(menu->_arrows[0]->GetColor().a, 0.0f) << "arrows hidden on release";
    // Dragged 200 px straight down: 50 units above the aim point, z kept.
    Vec3 w = camera->ScreenToWorldPoint(Vec3(end, 0));
    // With 720 pixels for 20 world units, pixel y = 300 lies 60 / 36 = 1.67 units below the
    // camera's y of 5, at about 3.33. The drop position is then expected near y = 53.33.
    Vec3 drop = ProjectileDropPosition::Instance->GetTransform().Position();
    EXPECT_NEAR(drop.x, w.x, 1e-3f);
    EXPECT_NEAR(drop.y, w.y + 50, 1e-3f);
    EXPECT_EQ(drop.z, 4);
}

TEST_F(SpineFixture, NoDragAtTenPixelsAndReleasesOverTheMenuFireNothing) {
    Press("SlowBall");
    Vec3 before = ProjectileDropPosition::Instance->GetTransform().Position();
    P().Down({640, 400});
    Frames(1);
    // The pointer moves from x = 640 to 650, exactly the threshold, so the release still fires but
    // counts as a tap.
    P().Move({650, 400});
    P().Up({650, 400});
    Frames(2);
    EXPECT_EQ(Fired("SlowBall"), 1);
    EXPECT_EQ(ProjectileDropPosition::Instance->GetTransform().Position(), before)
        << "exactly 10 pixels is no drag";
    EXPECT_EQ(menu->_arrows[0]->GetColor().a, 0.0f) << "no arrows for a tap";

    // 40 frames are 0.67 s, longer than SlowBall's 0.5 s cooldown. Without this wait the cooldown
    // alone could refuse the next shot, and the test would say nothing about the menu.
    Frames(40);
    Vec2 button = *engine.LocateElement("TestBall");
    P().Down({640, 400});
    Frames(1);
    P().Move(button);
    P().Up(button);
    Frames(2);
    EXPECT_EQ(Fired("SlowBall"), 1) << "released over the menu";
}

TEST_F(SpineFixture, CooldownsEmptyLinearlyAndStopAtZero) {
    auto* weapon = menu->_weaponIndex[0].Get();
    // Set before SetCooldown starts the countdown. At 4 s and 30 frames a second, each frame takes
    // 1/120 off the fill: 60 frames leave 0.5, and 59 more leave 1/120.
    weapon->_fireCoolDownTime = 4;
    menu->SetCooldown(0);
    Frames(60, 1.0f / 30);
    EXPECT_NEAR(CooldownFill(0), 0.5f, 1e-4f);
    Frames(59, 1.0f / 30);
    EXPECT_NEAR(CooldownFill(0), 1.0f / 120, 1e-4f);
    // The first of these frames uses up the last 1/120. The second would take the fill below zero
    // if it were not held there.
    Frames(2, 1.0f / 30);
    EXPECT_EQ(CooldownFill(0), 0.0f);
}

TEST_F(SpineFixture, ArrowsAreAtMost500PixelsAndEndBelowThePress) {
    // The drag is 800 pixels long, so it is cut to 500 and the last arrow ends at 900 - 500 = 400.
    menu->SetArrows({600, 900}, {600, 100});
    EXPECT_NEAR(menu->_arrows[2]->GetTransform().Position().y, 400, 1e-3f);
    // A level drag keeps its x, but its end is lowered to 75 pixels under the press: 500 - 75 =
    // 425.
    menu->SetArrows({600, 500}, {620, 500});
    Vec3 end = menu->_arrows[2]->GetTransform().Position();
    EXPECT_NEAR(end.x, 620, 1e-3f);
    EXPECT_NEAR(end.y, 425, 1e-3f);
    // Every arrow points from the press towards the end: right and down here.
    Vec3 along = glm::normalize(Vec3(20, -75, 0));
    for (const Ref<UiImage>& arrow : menu->_arrows)
        EXPECT_NEAR(glm::distance(arrow->GetTransform().Right(), along), 0, 1e-4f);
}

} // namespace
} // namespace sm::test

namespace sm::test {
namespace {

TEST_F(SpineFixture, AReturnWaitsOnlyForDelaysOfAThousandthOfASecondOrMore) {
    const std::pair<float, bool> cases[] = {
        {0.001f, true}, {0.0009f, false}, {0.0f, false}, {-1.0f, false}, {0.5f, true}};
    for (auto& [delay, waits] : cases) {
        SCOPED_TRACE(delay);
        // The delay is set on the clone, not on the prototype, so no case changes the objects
        // handed out for another.
        auto* weapon = PoolManager::Instance->NewObject(menu->_weaponIndex[0].Get(), Vec3(0),
                                                        math::Identity());
        ASSERT_NE(weapon, nullptr);
        weapon->_delayRecycling = delay;
        weapon->Recycle();
        EXPECT_EQ(weapon->GetGameObject().ActiveSelf(), waits);
        // 40 frames are 0.67 s, past the longest delay of 0.5 s, so by now every case must have
        // returned its object.
        Frames(40);
        EXPECT_FALSE(weapon->GetGameObject().ActiveSelf());
    }
}

// Counted in frames from the first request, with a delay of 30: the first return is due at 30, the
// second request is made at 18 and due at 48. The check at 33 finds the object returned, and the
// last check, at 63, lies past the time of the request left over from the earlier use.
TEST_F(SpineFixture, AReturnLeftScheduledFromOneUseDoesNotCutTheNextShort) {
    WeaponBase* prototype = menu->_weaponIndex[0].Get();
    prototype->_delayRecycling = 0.5f; // before the pool clones it
    auto take = [&] {
        return PoolManager::Instance->NewObject(prototype, Vec3(0), math::Identity());
    };
    WeaponBase* weapon = take();
    weapon->Recycle();
    Frames(18);
    weapon->Recycle(); // asked again while the first request waits
    Frames(15);
    ASSERT_FALSE(weapon->GetGameObject().ActiveSelf());
    // The pool starts with two clones and the returned one queues behind the other, so this call
    // takes the other clone to bring the returned one to the front.
    take();
    ASSERT_EQ(take(), weapon) << "handed out again";
    Frames(30); // past the second request's time
    EXPECT_TRUE(weapon->GetGameObject().ActiveSelf());
}

TEST_F(SpineFixture, TheAimPointStays75PixelsBelowThePress) {
    // Dragged up, exactly 75 pixels down, and sideways from the press at (640, 500): the drop
    // position lies 50 units from the aim point towards the press point.
    struct Case {
        Vec2 release, aim, towardsPress;
    };
    // The aim point's y is the lower of the release's y and 500 - 75 = 425. In the last case the
    // way from the aim point to the press is (-100, 75), 125 long, which gives (-0.8, 0.6), so the
    // drop position lies 40 units left of the aim point and 30 above it.
    const Case cases[] = {{{640, 600}, {640, 425}, {0, 1}},
                          {{640, 425}, {640, 425}, {0, 1}},
                          {{740, 500}, {740, 425}, {-0.8f, 0.6f}}};
    Press("SlowBall");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "released at " << c.release.x << ", " << c.release.y);
        Frames(40); // the cooldown runs out
        P().Down({640, 500});
        Frames(1);
        P().Move(c.release);
        P().Up(c.release);
        Frames(1);
        Vec3 w = input->GetCamera()->ScreenToWorldPoint(Vec3(c.aim, 0));
        Vec3 drop = ProjectileDropPosition::Instance->GetTransform().Position();
        EXPECT_NEAR(drop.x, w.x + 50 * c.towardsPress.x, 1e-3f);
        EXPECT_NEAR(drop.y, w.y + 50 * c.towardsPress.y, 1e-3f);
        EXPECT_EQ(drop.z, 4);
    }
    EXPECT_EQ(Fired("SlowBall"), 3);
}

TEST_F(SpineFixture, TheCamerasProjectionChoosesTheFiringRoutineAtEachShot) {
    auto* prototype = static_cast<TestBall*>(menu->_weaponIndex[0].Get());
    // Cooldown and life are both about three frames, so the ten frames before each shot end the
    // cooldown and send the previous ball back.
    prototype->_fireCoolDownTime = 0.05f;
    prototype->_lifeTime = 0.05f; // one ball out at a time
    Press("TestBall");
    Camera* camera = input->GetCamera();
    for (bool orthographic : {true, false, true}) {
        SCOPED_TRACE(orthographic);
        // Changed between shots without selecting the weapon again, so a routine chosen once at
        // selection would fail the second round.
        camera->orthographic = orthographic;
        Frames(10);
        P().Down({640, 100});
        Frames(1);
        // The pool's waiting clones must not turn up here: the one ball found has to be the one
        // just fired.
        auto balls = S().FindObjectsOfType<TestBall>();
        ASSERT_EQ(balls.size(), 1u);
        Vec3 at = balls[0]->GetTransform().Position();
        if (orthographic) {
            EXPECT_EQ(at.z, 0) << "side-on: dropped in the city's plane under the pointer";
        } else {
            // 3D: over the ground point the pointer's ray hits (the ground's top is at 0.5).
            EXPECT_LT(at.z, -5);
            EXPECT_NEAR(at.y, 0.5f + prototype->_dropHeight, 1e-3f);
        }
        P().Up({640, 100});
        Frames(1);
    }
    EXPECT_EQ(Fired("TestBall"), 3);
}

TEST_F(SpineFixture, SwitchedOffInputFiresNothingWhileTheMenuKeepsWorking) {
    Game* game = Get("Game").GetComponent<Game>();
    game->EnableInput(false);
    Press("TestBall");
    EXPECT_EQ(menu->_currentWeaponIndex, 0) << "the menu still selects";
    Tap({640, 300});
    EXPECT_EQ(Fired("TestBall"), 0);
    game->EnableInput(true);
    // The selection is still fresh to the input: its first frame back only clears it.
    Frames(1);
    // No button is pressed again: the weapon chosen while the input was off is the one that fires.
    Tap({640, 300});
    EXPECT_EQ(Fired("TestBall"), 1);
}

TEST_F(GameFixture, TheHitTestCountsOnlyTheRaycastersCanvasWhenOneIsSet) {
    // Builds a canvas with one image of 100 by 100. The same value serves as both anchors and the
    // pivot, so 0 puts the image inside the lower left corner and 1 inside the upper right.
    auto corner = [](const char* canvas, const char* image, float anchor) {
        char buf[512];
        // The buffer has to hold the whole text: snprintf cuts off what does not fit, and the cut
        // JSON would no longer parse.
        std::snprintf(buf, sizeof buf, R"({"name": "%s", "components": [{"type": "Canvas"}],
            "children": [{"name": "%s", "components": [
              {"type": "RectTransform", "_anchorMin": [%g, %g], "_anchorMax": [%g, %g],
               "_pivot": [%g, %g], "_sizeDelta": [100, 100]}, {"type": "Image"}]}]})",
                      canvas, image, anchor, anchor, anchor, anchor, anchor, anchor);
        return std::string(buf);
    };
    Load(R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"},
        {"type": "InputProcess", "_raycaster": "Menu"}]},)" +
         corner("Menu", "Strip", 0) + "," + corner("Overlay", "Badge", 1) + "]}");
    auto* input = Get("Main Camera").GetComponent<InputProcess>();
    // Only moves the pointer, with no press, and runs a frame so that the input sees the new
    // position.
    auto Point = [&](Vec2 at) {
        engine.GetPointer().Move(at);
        Frames(1);
    };
    Point({1250, 700}); // over the other canvas's badge only
    EXPECT_FALSE(input->IsMouseOverUI());
    Point({30, 30});
    EXPECT_TRUE(input->IsMouseOverUI());
    EXPECT_EQ(input->_pointerEventData.over.Get(), &Get("Menu/Strip"));
    EXPECT_EQ(input->_pointerEventData.position, Vec2(30, 30));
    // An empty reference lifts the restriction, so the same point that missed before now hits the
    // badge.
    input->_raycaster = Ref<Canvas>();
    Point({1250, 700});
    EXPECT_TRUE(input->IsMouseOverUI()) << "no ray caster: every canvas counts";
}

// The firing path through a headless run, as the command line makes it: the script presses the
// weapon's button by name and taps twice; the run's report counts the shots and the clones.
TEST(SpineRun, SelectingTheTestBallByItsButtonAndTappingTwiceReportsTwoShots) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the run reads it. The script file below relies on the same.
    std::ofstream(dir / "scenes/Spine.json") << SpineScene();
    // The taps are 1.2 s apart, longer than the 1 s cooldown, so both fire. The first ball lives
    // until about 2.6 s, so the two are out together from 1.8 s. The second goes back at about 3.8
    // s, before the run ends at 4.5 s.
    std::ofstream(dir / "two-shots.json") << R"([{"t": 0.3, "do": "press", "name": "TestBall"},
                                                {"t": 0.6, "do": "tap", "at": [500, 400]},
                                                {"t": 1.8, "do": "tap", "at": [800, 420]}])";
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.seconds = 4.5;
    o.dataDir = dir.Path().string();
    o.scene = "Spine";
    o.scriptFile = dir / "two-shots.json";
    // The run has an engine of its own, so the test's component type has to be registered there
    // too for the scene to load.
    app::HeadlessRun run(o, [](Engine& e) { e.Service<LevelData>()->Register<TestBall>(); });
    Json r = run.Run();
    EXPECT_EQ(r["weaponsFired"]["TestBall"], 2) << r.dump(2);
    // Both clones of the first batch were out when the first ball came back: its return
    // found the queue empty and brought a second batch.
    EXPECT_EQ(r["pool"]["TestBall"]["created"], 4);
    EXPECT_EQ(r["pool"]["TestBall"]["inUse"], 0) << "both balls went back by themselves";
}

} // namespace
} // namespace sm::test
