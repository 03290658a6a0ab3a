// The camera drag and zoom in a small scene: a perspective camera looking down at a flat
// ground that ends before the horizon, its bounds, the input with a one-button menu on a real
// canvas, the pool with a test weapon and a black hole, a particle beam and the camera shake.

#include "GameFixture.h"

#include "app/Run.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/LayoutCamera.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/CameraDrag.h"
#include "game/input/CameraZoom.h"
#include "game/input/InputProcess.h"
#include "game/input/PhysicsObject.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/ParticleBeam.h"
#include "tests/support/TestBall.h"

#include <glm/geometric.hpp>

#include <fstream>
#include <memory>
#include <string>

namespace sm::test {
namespace {

// The scene text below repeats this position for the camera, the bounds and the shake, so they
// must change together. Pitched 45 degrees down from a height of 20, the camera looks at the
// ground point (0, 0, 0).
const Vec3 kCameraAt(0, 20, -20);

// One child object for the beam's scene entry. With playOnAwake off, the looping system emits
// nothing until something plays it.
std::string Effect(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "looping": true, "rateOverTime": 50}]})";
}

// The ground reaches z = 30: the top tenth of the screen looks past its far edge.
std::string DragScene(const std::string& camera) {
    // The caller's camera text becomes component 0 of object 0, which puts CameraDrag at index 3
    // and CameraZoom at 4. The refusal test at the end spells out those paths, so a component
    // added or moved here breaks it. The weapon buttons are 80 pixels square and stand in the
    // bottom left corner from y = 10 up, clear of the presses near the middle of the screen.
    return R"({
  "settings": {"layers": {"12": "Ground"}},
  "resources": {
    "Dot": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#ffffff"},
    "Hum": {"kind": "clip", "generator": "recipe", "name": "hum",
            "recipe": {"duration": 0.2, "layers": [{"tone": {"freq": 110}}]}}},
  "templates": {
    "Fx": {"name": "Fx", "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 0}]},
    "TestBall": {"name": "TestBall", "components": [
        {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 1, "_lifeTime": 5}]},
    "AimedBall": {"name": "AimedBall", "components": [
        {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 1, "_releaseToFire": true}]},
    "Hole": {"name": "Hole", "components": [
        {"type": "BlackHole", "_effectLayerMask": [0], "_destroyEffect": "@Fx",
         "_sound": "Hum", "_effectRadius": 2, "_force": 1, "_length": 2,
         "_destroyDistance": 0.5}]},
    "WeaponButton": {"name": "WeaponButton", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
         "_anchoredPosition": [0, 10], "_sizeDelta": [80, 80]},
        {"type": "Image", "_color": [1, 1, 1, 1]}, {"type": "Button"}, {"type": "PointerTrigger"}],
      "children": [{"name": "Cooldown", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
        {"type": "Image", "_color": [0, 0, 0, 0.5], "_raycastTarget": false, "_type": "Filled",
         "_fillAmount": 0}]}]}},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 20, -20], "rotation": [45, 0, 0],
     "components": [)" +
           camera + R"(, {"type": "CameraInstance"},
        {"type": "InputProcess", "_menu": "Canvas", "_raycaster": "Canvas"},
        {"type": "CameraDrag", "_raycastHitLayerMask": ["Ground"], "_cameraBounds": "Bounds"},
        {"type": "CameraZoom", "_orthographicSizeLimits": [4, 12],
         "_fieldOfViewLimits": [30, 60], "_wheelStep": 1.25}]},
    {"name": "Bounds", "position": [0, 20, -20], "components": [
        {"type": "BoxCollider", "enabled": false, "size": [20, 4, 10]}]},
    {"name": "Shake", "position": [0, 20, -20], "components": [{"type": "ShakeManager"}]},
    {"name": "Crate", "position": [50, 5, 50], "components": [
        {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"},
        {"type": "PhysicsObject", "_destroyEffect": "@Fx"}]},
    {"name": "Game", "components": [
        {"type": "Game", "_inputProcess": "Main Camera", "_cameraDrag": "Main Camera"}]},
    {"name": "Pool", "position": [0, -100, 0], "components": [
        {"type": "PoolManager", "_initialPoolSize": 1}]},
    {"name": "Audio", "components": [{"type": "AudioSource"},
        {"type": "AudioController", "_audioSource": "Audio", "_holdAudio": "Audio/Hold"}],
     "children": [{"name": "Hold", "components": [{"type": "AudioSource", "loop": true}]}]},
    {"name": "Ground", "layer": 12, "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"name": "Particle Beam", "position": [0, 30, 0], "components": [
        {"type": "ParticleBeam", "_particleBeam": "Particle Beam/Core", "_audio": "Hum",
         "_DebrisPsPrefab": "@Fx", "_landing": "Particle Beam/Landing"}],
     "children": [)" +
           Effect("Core") + "," + Effect("Landing") + R"(]},
    {"name": "Canvas", "components": [
        {"type": "Canvas", "_referenceResolution": [1280, 720]},
        {"type": "Menu", "_weapons": [{"_weapon": "@TestBall", "_icon": "Dot"},
                                      {"_weapon": "@AimedBall", "_icon": "Dot"}],
         "_buttonTemplate": "@WeaponButton", "_firstButtonX": 10, "_buttonSpacing": 90,
         "_weaponsTransform": "Canvas/Strip",
         "_unselectedColour": [1, 1, 1, 1], "_selectedColour": [1, 0.5, 0, 1],
         "_inputProcess": "Main Camera"}],
     "children": [{"name": "Strip", "components": [{"type": "RectTransform",
        "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}]}]}]})";
}

// The zoom tests start from this field of view of 50: one expects it unchanged, the other derives
// its results from it.
const std::string kPerspective = R"({"type": "Camera", "fieldOfView": 50})";

// Swaps the first occurrence only, so `part` has to be text that is unique in the scene or comes
// first in it. A missing `part` throws, so an edit to DragScene cannot quietly turn a changed
// scene back into the plain one.
std::string Replaced(std::string text, const std::string& part, const std::string& with) {
    size_t at = text.find(part);
    if (at == std::string::npos)
        throw std::logic_error("no \"" + part + "\" in the fixture");
    return text.replace(at, part.size(), with);
}

/// The scene seen side-on: an orthographic camera looking along +z at the upright front of the
/// ground, as the side-on streets are seen.
std::string SideOnScene() {
    std::string scene =
        DragScene(R"({"type": "Camera", "orthographic": true, "orthographicSize": 8})");
    scene = Replaced(scene, R"("rotation": [45, 0, 0])", R"("rotation": [0, 0, 0])");
    // The searched text runs over a line break and its indentation, so it must match DragScene to
    // the space. The ground becomes a wall 60 wide and 20 high whose front stands at z = 9.5 and
    // whose top, y = 20, is level with the camera.
    return Replaced(scene, R"("position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [60, 1, 60]}]})",
                    R"("position": [0, 10, 10], "components": [
        {"type": "BoxCollider", "size": [60, 20, 1]}]})");
}

// Loads the scene anew for each test and wraps pointer input so that every press, move and release
// is followed by one frame. Without that frame the drag would not see the steps one by one.
struct DragFixture : GameFixture {
    explicit DragFixture(const std::string& camera = kPerspective)
        : DragFixture(DragScene(camera), 0) {}
    // The unnamed int only tells this constructor, which takes a whole scene, from the one above,
    // which takes just the camera component.
    DragFixture(const std::string& scene, int) {
        // The scene's templates name TestBall, so the type has to be registered before Load reads
        // them.
        data->Register<TestBall>();
        // The intensity is static and outlives the scene. It is cleared here and again in the
        // destructor, so that no shake leaks from one test into the next.
        ShakeManager::_shakeIntensity = 0;
        Load(scene);
        Frames(1);
    }
    ~DragFixture() override { ShakeManager::_shakeIntensity = 0; }
    Pointer& P() { return engine.GetPointer(); }
    Transform& Cam() { return Get("Main Camera").GetTransform(); }
    Camera& Lens() { return *Get("Main Camera").GetComponent<Camera>(); }
    CameraDrag& Drag() { return *Get("Main Camera").GetComponent<CameraDrag>(); }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    Vec2 ScreenOf(Vec3 world) { return Vec2(Lens().WorldToScreenPoint(world)); }
    void Down(Vec2 at) {
        P().Down(at);
        Frames(1);
    }
    void MoveTo(Vec2 at) {
        P().Move(at);
        Frames(1);
    }
    void Up() {
        // Releases where the pointer already is, so the release itself adds no movement to the
        // drag.
        P().Up(P().Position());
        Frames(1);
    }
    /// The camera's horizontal pan from where the scene put it.
    Vec2 Panned() { return Vec2(Cam().Position().x, Cam().Position().z) - Vec2(0, -20); }
    /// The ground point under the pointer.
    Vec3 Under(Vec2 at) {
        // Solves origin.y + t * direction.y = 0 for t. This is plain geometry on the plane y = 0
        // and asks no collider, so it also gives points beyond the ground's edge. The ray must not
        // be level, or the division is by zero.
        Ray ray = Lens().ScreenPointToRay(at);
        return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    }
    // A click on the weapon's menu button. The located position is dereferenced unchecked, so the
    // name must be that of an element on the canvas.
    void Select(const char* weapon) {
        P().Down(*engine.LocateElement(weapon));
        P().Up(*engine.LocateElement(weapon));
        Frames(2);
    }
    // Shots counted for the weapon, with 0 for one that has no entry yet.
    int Fired(const char* weapon) {
        auto it = Input().Fired().find(weapon);
        return it == Input().Fired().end() ? 0 : it->second;
    }
};

const Vec2 kMiddle(640, 360);

TEST_F(DragFixture, APointerWithinHalfAPixelOfThePressPansNothing) {
    // The limit is on the length of the offset and includes 0.5 itself. (0.2, 0.4) is 0.447 long
    // and pans nothing although its parts add up to 0.6, while (0.3, 0.41) is 0.508 long and pans
    // although each part is below 0.5.
    struct Case {
        Vec2 offset;
        bool pans;
    } cases[] = {{{0.3f, 0}, false},    {{0.5f, 0}, false}, {{0.2f, 0.4f}, false},
                 {{0.3f, 0.41f}, true}, {{-0.6f, 0}, true}, {{0, 40}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        // Cases that pan leave the camera elsewhere, so each one starts from the same place again.
        Cam().SetPosition(kCameraAt);
        Down(kMiddle);
        MoveTo(kMiddle + c.offset);
        EXPECT_EQ(Cam().Position() != kCameraAt, c.pans);
        Up();
    }
}

TEST_F(DragFixture, TheGrabbedGroundStaysUnderThePointerAndTheCameraNeverRises) {
    // Taken before the press, while the camera is still at rest. Every later check compares
    // against this one point, so small errors that add up from move to move would show.
    const Vec3 grabbed = Under(kMiddle);
    Down(kMiddle);
    for (Vec2 to : {Vec2(700, 380), Vec2(760, 330), Vec2(600, 400)}) {
        MoveTo(to);
        EXPECT_LT(glm::distance(Under(to), grabbed), 1e-3f) << to.x << ", " << to.y;
        EXPECT_EQ(Cam().Position().y, kCameraAt.y) << "never vertical on flat ground";
    }
    EXPECT_NE(Cam().Position(), kCameraAt);
    Up();
    const Vec3 rest = Cam().Position();
    MoveTo({100, 100});
    EXPECT_EQ(Cam().Position(), rest) << "the release ended the drag";
}

// Hands over a complete scene, hence the int. The one-argument constructor would splice it in as a
// camera component.
struct SideOnFixture : DragFixture {
    SideOnFixture() : DragFixture(SideOnScene(), 0) {}
};

TEST_F(SideOnFixture, SideOnTheDragFollowsThePointerAlongTheStreetAndNeverUpOrDown) {
    // The ray meets the upright front, whose point under the pointer rises with the camera: a
    // vertical step there would feed on itself.
    const Vec2 press(640, 200);
    // An orthographic view along +z gives the same x at any depth, so depth 0 will do. The pointer
    // positions all stay below y = 360, the screen row of the wall's top, so each ray meets the
    // front.
    const float grabbedX = Lens().ScreenToWorldPoint(Vec3(press, 0)).x;
    Down(press);
    for (Vec2 to : {Vec2(700, 260), Vec2(760, 150), Vec2(600, 300), Vec2(560, 100)}) {
        MoveTo(to);
        EXPECT_EQ(Cam().Position().y, kCameraAt.y) << to.x << ", " << to.y;
        EXPECT_NEAR(Lens().ScreenToWorldPoint(Vec3(to, 0)).x, grabbedX, 1e-3f)
            << "the grabbed point stays under the pointer";
    }
    EXPECT_NEAR(Cam().Position().z, kCameraAt.z, 1e-3f) << "the front is flat";
}

TEST_F(DragFixture, AStepAcrossTheBoundsIsDroppedAlongThatAxisOnly) {
    // The bounds hold the camera's x in [-10, 10] and z in [-25, -15].
    struct Case {
        Vec3 from, move, kept;
    } cases[] = {
        {{0, 20, -20}, {3, 7, -2}, {3, 7, -2}},        // inside: all of it; y never touched
        {{9, 20, -20}, {2, 0, 1}, {0, 0, 1}},          // across +x: x dropped, not shortened
        {{-9, 20, -16}, {-0.5f, 0, 2}, {-0.5f, 0, 0}}, // across +z only
        {{-9, 20, -24}, {-2, 0, -2}, {0, 0, 0}},       // across two faces
        {{14, 20, -30}, {-1, 0, 1}, {-1, 0, 1}},       // outside, heading back
        {{14, 20, -30}, {1, 0, -1}, {0, 0, 0}},        // outside, heading further out
    };
    for (const Case& c : cases) {
        Cam().SetPosition(c.from);
        // BoundedMove judges the step from where the camera is now, so the position has to be set
        // first. In the second case 9 + 2 = 11 passes 10 and x becomes 0 rather than the 1 that
        // would fit, while z goes from -20 to -19 and is kept. In the first, y would reach 27,
        // above the box's top at 22, and is kept all the same.
        EXPECT_EQ(Drag().BoundedMove(c.move), c.kept)
            << c.from.x << ", " << c.from.z << " by " << c.move.x << ", " << c.move.z;
    }

    // A real drag to the right and away: the camera goes left until x would pass -10, and
    // keeps going back in z.
    Cam().SetPosition(kCameraAt);
    const Vec2 from(200, 360);
    Down(from);
    // Small steps matter, because a step across the bounds is dropped whole: one jump of 800
    // pixels would leave x at 0. Twenty pixels are less than one unit of ground here, so the last
    // step inside ends beyond -8. The 80 pixels upwards take z to about -24.6, just short of the
    // bound at -25.
    for (int i = 1; i <= 40; ++i)
        MoveTo(from + Vec2(20.0f * float(i), 2.0f * float(i)));
    EXPECT_GE(Cam().Position().x, -10);
    EXPECT_LT(Cam().Position().x, -8) << "stopped at the last step inside";
    EXPECT_LT(Cam().Position().z, -20) << "z went on";
    EXPECT_GE(Cam().Position().z, -25);
}

TEST_F(DragFixture, ARayPastTheGroundPansNothingAndTheGrabHolds) {
    const Vec2 sky(640, 715);
    // The rest of the test means nothing unless this point misses the ground, so a change to the
    // camera or the ground's size stops it here.
    ASSERT_GT(Under(sky).z, 30) << "the fixture's top edge looks past the ground";
    const Vec3 grabbed = Under(kMiddle);
    Down(kMiddle);
    MoveTo({660, 380});
    const Vec3 before = Cam().Position();
    MoveTo(sky);
    EXPECT_EQ(Cam().Position(), before) << "no jump to a stale hit";
    MoveTo({600, 400});
    EXPECT_LT(glm::distance(Under({600, 400}), grabbed), 1e-3f) << "the grab held";
    Up();

    // A press past the ground grabs the first ground the pointer reaches.
    const Vec3 released = Cam().Position();
    // The earlier drag left the camera at about z = -22.2, from where this point looks at about z
    // = 31.9, still past the edge at 30.
    Down(sky);
    MoveTo({640, 600});
    EXPECT_EQ(Cam().Position(), released) << "no jump at the first hit";
    const Vec3 first = Under({640, 600});
    // Fifteen pixels down bring the camera about 1.6 units forward, which keeps it within the
    // bounds. A longer move could have its z step dropped, and the grabbed point would then slip
    // from under the pointer.
    MoveTo({640, 585});
    EXPECT_NE(Cam().Position(), released);
    EXPECT_LT(glm::distance(Under({640, 585}), first), 1e-3f);
}

TEST_F(DragFixture, ThePointerOverTheMenuStartsNoDragAndPausesOne) {
    // Located before any input, and used twice: first as the place of the press, then as a place
    // that a running drag passes over.
    const Vec2 button = *engine.LocateElement("TestBall");
    Down(button);
    MoveTo(kMiddle);
    MoveTo(kMiddle + Vec2(50, 30));
    EXPECT_EQ(Cam().Position(), kCameraAt) << "a press on the menu starts no drag";
    Up();
    ASSERT_FALSE(Input()._projectile) << "released off the button: nothing selected";

    Down(kMiddle + Vec2(0, 100));
    MoveTo(kMiddle + Vec2(30, 100));
    const Vec3 panned = Cam().Position();
    EXPECT_NE(panned, kCameraAt);
    MoveTo(button);
    EXPECT_EQ(Cam().Position(), panned) << "over the menu: no pan";
    // Comes back at another spot than it left. At the old one the grabbed ground would already be
    // under the pointer and nothing would move. Here x returns to the middle, while the z step of
    // about 6 units would pass -15 and is dropped.
    MoveTo(kMiddle);
    EXPECT_NE(Cam().Position(), panned) << "off it again, the held drag goes on";
}

TEST_F(DragFixture, ThePanWaitsWhileTheParticleBeamIsOn) {
    ParticleBeam& beam = *ParticleBeam::Instance;
    Down(kMiddle);
    // Switched on after the press, so the drag is already under way when the beam stops it.
    beam.Activate(0, 0);
    ASSERT_TRUE(beam.IsActive());
    MoveTo(kMiddle + Vec2(80, 0));
    EXPECT_EQ(Cam().Position(), kCameraAt);
    EXPECT_TRUE(Input().IsProcessing());
    beam.Deactivate();
    // The button has been down since the first press. A drag that the beam had ended would need a
    // new press and would not move here.
    MoveTo(kMiddle + Vec2(120, 0));
    EXPECT_LT(Cam().Position().x, kCameraAt.x) << "frozen, not ended: the drag goes on";
}

TEST_F(DragFixture, ThePanWaitsWhileAPropIsHeld) {
    // Picked by a call rather than a click, since the crate stands at (50, 5, 50), off the ground.
    // The test so does not depend on where it shows on the screen.
    ASSERT_TRUE(Input().PickPhysicsObject(Get("Crate").GetComponent<PhysicsObject>()));
    EXPECT_TRUE(Input().IsProcessing()) << "held, before any press";
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(80, 40));
    EXPECT_EQ(Cam().Position(), kCameraAt) << "the drag carries the prop, not the camera";
    // The release drops the prop, which lets the same gesture pan the second time.
    Up();
    EXPECT_FALSE(Input()._movePhysicsObject.HasPickedPhysicsObject()) << "dropped";
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(80, 40));
    EXPECT_NE(Cam().Position(), kCameraAt) << "with nothing held the drag pans";
}

TEST_F(DragFixture, APressThatFiresOrAimsAWeaponDoesNotPan) {
    Select("TestBall");
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(100, 50));
    // TestBall fires on the press, so the shot is already counted while the button is still down.
    EXPECT_EQ(Fired("TestBall"), 1);
    EXPECT_EQ(Cam().Position(), kCameraAt) << "the drag of a shot aims nothing and pans nothing";
    Up();
    // This press comes a few frames after the shot, within the cooldown of 1, so no weapon claims
    // it and it is free to pan.
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(100, 50));
    EXPECT_EQ(Fired("TestBall"), 1) << "cooling down";
    EXPECT_NE(Cam().Position(), kCameraAt) << "a press that fired nothing pans";
    Up();

    // The pan just before moved the camera, and the check below compares with the starting place.
    Cam().SetPosition(kCameraAt);
    Select("AimedBall");
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(100, -50));
    EXPECT_EQ(Cam().Position(), kCameraAt) << "aiming a shot pans nothing";
    Up();
    // With _releaseToFire set the shot goes off on release, so it is counted only after Up.
    EXPECT_EQ(Fired("AimedBall"), 1);
}

TEST_F(DragFixture, TheGameSwitchesTheDragWithTheInput) {
    Game& game = *Get("Game").GetComponent<Game>();
    game.EnableInput(false);
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(60, 0));
    EXPECT_EQ(Cam().Position(), kCameraAt);
    // Lets go while the input is still off, so that the next Down is a new press and not the old
    // one carried on.
    Up();
    game.EnableInput(true);
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(60, 0));
    EXPECT_NE(Cam().Position(), kCameraAt);
}

TEST_F(DragFixture, TheShakeShakesAroundWhereThePanLeftTheCamera) {
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(-150, 0));
    Up();
    const Vec3 panned = Cam().Position();
    // The pan is about 5.5 units, far more than the shake's 0.5, so a shake around the old place
    // could not pass the distance check below.
    ASSERT_GT(panned.x, kCameraAt.x + 2);
    ShakeManager::_shakeIntensity = 0.5f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // The shake moves the camera in x and y by no more than its intensity. The z is checked
        // apart, and exactly.
        EXPECT_LE(glm::distance(Vec2(Cam().Position()), Vec2(panned)), 0.5f + 1e-4f);
        EXPECT_EQ(Cam().Position().z, panned.z);
    }
}

TEST_F(DragFixture, TheBlackHolePutsTheCameraBackWhereItWasFiredAfterADrag) {
    Down(kMiddle);
    MoveTo(kMiddle + Vec2(-100, 0)); // a pan before the shot
    Up();
    // Because of the pan this is not the place the scene gave the camera, so a hole that returned
    // it there would fail.
    const Vec3 fired = Cam().Position();
    const Vec3 rest = ShakeManager::_startPos;
    auto* prototype = S().Template("Hole")->GetComponent<BlackHole>();
    BlackHole& hole = *PoolManager::Instance->NewObject(prototype, Vec3(0), math::Identity());
    hole.FireWeapon(Input());
    Frames(20);
    Down(kMiddle);
    // Drags while the hole is at work, so the camera's place at the end cannot simply be the one
    // it had before.
    for (int i = 1; i <= 20; ++i)
        MoveTo(kMiddle + Vec2(10.0f * float(i), 5.0f * float(i)));
    Up();
    Frames(150);
    // Compared exactly: the hole has to restore the stored position, not undo its own offsets and
    // leave the drag or a rounding error behind.
    EXPECT_EQ(Cam().Position(), fired);
    EXPECT_EQ(ShakeManager::_startPos, rest) << "a later shake stays around the firing place";
}

/// A headless run of `city` for `frames` frames fed `events`.
struct CityRun {
    // Declared before `run` and so destroyed after it: the directory with the script outlives the
    // run that was given its path.
    TempDir dir;
    std::unique_ptr<app::HeadlessRun> run;
    CityRun(int city, int64_t frames, const Json& events) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the run is made.
        std::ofstream(dir / "script.json") << events.dump();
        app::Options o;
        o.headless = true;
        o.noRender = true;
        // Has to outlast the script, or its last events never happen.
        o.frames = frames;
        o.city = city;
        o.scriptFile = dir / "script.json";
        run = std::make_unique<app::HeadlessRun>(o);
        run->Run();
    }
    // Reads the shared CameraInstance, not this run's engine. With two runs alive, anything needed
    // from the first must be read before the second starts.
    Vec3 CameraAt() const { return CameraInstance::Instance()->GetTransform().Position(); }
    const LayoutCamera& Layout() const {
        // Returns the first layout found, and throws if there is none.
        for (LayoutCamera* l : run->GetEngine().CurrentScene()->FindObjectsOfType<LayoutCamera>())
            return *l;
        throw std::runtime_error("no layout switched on");
    }
};

/// A press at `from`, `moves` moves of `step` pixels a twentieth of a second apart, a release.
Json Drag(Vec2 from, Vec2 step, int moves) {
    Json events = Json::array();
    events.push_back({{"t", 1.0}, {"do", "down"}, {"at", {from.x, from.y}}});
    for (int i = 1; i <= moves; ++i) {
        const Vec2 at = from + step * float(i);
        events.push_back({{"t", 1.0 + 0.05 * i}, {"do", "move"}, {"at", {at.x, at.y}}});
    }
    // The release comes a tenth of a second after the last move. With 20 moves the last is at 2.0
    // seconds and the release at 2.1.
    events.push_back({{"t", 1.1 + 0.05 * moves}, {"do", "up"}, {"at", {0, 0}}});
    return events;
}

TEST(CameraDragRun, InTheGameTheDragPansAlongTheStreetSideOnAndOverTheGridWithinTheCity) {
    // City 0 is seen side-on and city 9 as a grid, the two kinds of view the checks below tell
    // apart.
    for (int city : {0, 9}) {
        SCOPED_TRACE(city);
        // Pressed low on the screen, where the street's front or the grid's ground is, and
        // dragged far to the left and a little up: further than the bounds allow.
        CityRun r(city, 150, Drag({1100, 150}, {-50, 1}, 20));
        const Vec3 at = r.CameraAt();
        const LayoutCamera& layout = r.Layout();
        ASSERT_TRUE(layout.cameraBounds);
        const Bounds bounds = layout.cameraBounds->BoxBounds();
        EXPECT_GT(at.x, layout.position.x + 5) << "panned to the right";
        EXPECT_LE(at.x, bounds.Max().x);
        EXPECT_GT(at.x, bounds.Max().x - 3) << "up to the edge";
        EXPECT_EQ(at.y, layout.position.y);
        if (city == 0)
            EXPECT_EQ(at.z, layout.position.z) << "side-on: along the street only";
        else
            EXPECT_LT(at.z, layout.position.z) << "the grid: back as well";
    }
}

TEST(CameraDragRun, SideOnADragOnABuildingPansAsOneOnTheStreetDoes) {
    // Where a storey stands on the screen, as the run's seed builds the city.
    CityRun look(0, 2, Json::array());
    const Camera& lens = *CameraInstance::Instance();
    auto blocks = look.run->GetEngine().CurrentScene()->FindObjectsOfType<BuildingBlock>();
    ASSERT_FALSE(blocks.empty());
    const Vec3 storey =
        blocks[blocks.size() / 2]->GetGameObject().GetComponent<Collider>()->WorldBounds().center;
    const Vec2 press(lens.WorldToScreenPoint(storey));
    // orthographicSize is half the height of the view, so twice that over 720 pixels is the size
    // of one. With a size of 9 a pixel would be 0.025 units and the drag of 30 pixels 0.75.
    const float unitsPerPixel = 2 * lens.orthographicSize / 720;

    CityRun r(0, 100, Drag(press, {-10, 0}, 3));
    EXPECT_NEAR(r.CameraAt().x - r.Layout().position.x, 30 * unitsPerPixel, 1e-3f)
        << "the storey stayed under the pointer";
}

// Built on GameFixture, since DragFixture would load the valid scene before the test began.
TEST_F(GameFixture, ADragOrAZoomThatCouldNotWorkIsRefusedAtLoad) {
    data->Register<TestBall>();
    const std::string drag = "test.json: /objects/0/components/3";
    const std::string zoom = "test.json: /objects/0/components/4";
    const std::string scene = DragScene(kPerspective);
    // Starts from the valid scene each time, so each case has exactly one fault and the message
    // must be about that one.
    auto with = [&](const std::string& part, const std::string& by) {
        return Replaced(scene, part, by);
    };
    // Each case gives the changed scene and the pieces its message has to contain: the path of the
    // faulty field and the reason. "Shake" is an object that exists but carries no BoxCollider, so
    // the name resolves and only the type is wrong.
    const BadCase cases[] = {
        {"a negative swipe",
         with(R"("_cameraBounds": "Bounds")", R"("_cameraBounds": "Bounds", "minimumSwipe": -1)"),
         {drag + "/minimumSwipe", "0 pixels or more"}},
        {"bounds that are no box",
         with(R"("_cameraBounds": "Bounds")", R"("_cameraBounds": "Shake")"),
         {drag + "/_cameraBounds", "BoxCollider"}},
        {"sizes the wrong way round",
         with(R"("_orthographicSizeLimits": [4, 12])", R"("_orthographicSizeLimits": [12, 4])"),
         {zoom + "/_orthographicSizeLimits", "above 0"}},
        {"a field of view past 180 degrees",
         with(R"("_fieldOfViewLimits": [30, 60])", R"("_fieldOfViewLimits": [30, 180])"),
         {zoom + "/_fieldOfViewLimits", "180 degrees"}},
        {"a wheel that zooms away",
         with(R"("_wheelStep": 1.25)", R"("_wheelStep": 0.5)"),
         {zoom + "/_wheelStep", "from 1 to 10"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// An empty TestBody makes the fixture a concrete class, so a plain TEST can build one per case,
// each with its own camera.
struct ZoomRun : DragFixture {
    using DragFixture::DragFixture;
    void TestBody() override {}
};

// `expected` is the orthographic size or the field of view, depending on `orthographic`. A pinch
// of 1 changes nothing.
struct Zoom {
    bool orthographic;
    float notches, pinch, expected;
};

TEST(CameraZoom, TheWheelAndThePinchZoomWithinTheLimits) {
    // A notch divides the value by 1.25 and a pinch divides it by its own factor, then the limits
    // apply. Together, 8 / 1.25 / 0.8 is 8 again. A pinch of 0.1 asks for 80 and gets 12, and for
    // the perspective camera 0.5 asks for 100 and gets 60.
    const Zoom cases[] = {
        {true, 1, 1, 8 / 1.25f},   {true, -1, 1, 10},    {true, 0, 2, 4},
        {true, 30, 1, 4},          {true, 0, 0.1f, 12},  {true, 1, 0.8f, 8},
        {false, 1, 1, 50 / 1.25f}, {false, 0, 0.5f, 60}, {false, 5, 1, 30},
    };
    for (const Zoom& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orthographic << " " << c.notches << " " << c.pinch);
        ZoomRun f(c.orthographic
                      ? R"({"type": "Camera", "orthographic": true, "orthographicSize": 8})"
                      : kPerspective);
        f.P().Move(kMiddle);
        // The wheel and the pinch are both given before the frame runs, so one frame has to take
        // them together.
        f.P().Scroll(c.notches);
        f.P().Pinch(c.pinch);
        f.Frames(1);
        const Camera& lens = f.Lens();
        EXPECT_NEAR(c.orthographic ? lens.orthographicSize : lens.fieldOfView, c.expected, 1e-4f);
    }
}

TEST_F(DragFixture, TheWheelOverTheMenuOrWithTheInputOffZoomsNothing) {
    P().Move(*engine.LocateElement("TestBall"));
    P().Scroll(3);
    Frames(1);
    EXPECT_EQ(Lens().fieldOfView, 50);
    Get("Game").GetComponent<Game>()->EnableInput(false);
    // Away from the menu, so that only the switched-off input can be what stops the zoom.
    P().Move(kMiddle);
    P().Scroll(3);
    Frames(1);
    EXPECT_EQ(Lens().fieldOfView, 50);
}

} // namespace
} // namespace sm::test
