// The firing path end to end in a small scene: weapon buttons, cooldown images and arrows on
// a real canvas, the input on the camera, the pool, and a plain test weapon.

#include "GameFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/frame/PoolManager.h"
#include "game/input/InputProcess.h"
#include "game/input/ProjectileDropPosition.h"
#include "game/ui/Menu.h"
#include "game/weapons/TestBall.h"

namespace sm::test {
namespace {

std::string Button(const char* name, int index, float x) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, R"({"name": "%s", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
         "_anchoredPosition": [%g, 10], "_sizeDelta": [80, 80]},
        {"type": "Image", "_color": [1, 1, 1, 1]},
        {"type": "Button", "_onClick": [{"target": "Canvas", "component": "Menu",
                                         "method": "OnWeaponSelected", "argument": %d}]}],
      "children": [{"name": "Cooldown", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
        {"type": "Image", "_color": [0, 0, 0, 0.5], "_raycastTarget": false, "_type": "Filled",
         "_fillAmount": 0}]}]})",
                  name, x, index);
    return buf;
}

std::string Arrow(const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "RectTransform", "_sizeDelta": [40, 20]},
        {"type": "Image", "_raycastTarget": false, "_color": [1, 1, 1, 0]}]})";
}

std::string SpineScene() {
    return std::string(R"({
  "templates": {
    "TestBall": {"name": "TestBall", "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 1, "_lifeTime": 2}]},
    "SlowBall": {"name": "SlowBall", "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider"},
        {"type": "TestBall", "_fireCoolDownTime": 0.5, "_releaseToFire": true}]}},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -20], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 10},
        {"type": "InputProcess", "_menu": "Canvas"}]},
    {"name": "Drop", "position": [0, 30, 4], "components": [{"type": "ProjectileDropPosition"}]},
    {"name": "Pool", "components": [{"type": "PoolManager", "_initialPoolSize": 2}]},
    {"name": "Ground", "components": [{"type": "BoxCollider", "size": [200, 1, 20]}]},
    {"name": "Canvas", "components": [
        {"type": "Canvas", "_referenceResolution": [1280, 720]},
        {"type": "Menu", "_weaponIndex": ["@TestBall", "@SlowBall"],
         "_buttonIndex": ["Canvas/TestBall", "Canvas/SlowBall"],
         "_cooldownIndex": ["Canvas/TestBall/Cooldown", "Canvas/SlowBall/Cooldown"],
         "_unselectedColour": [1, 1, 1, 1], "_selectedColour": [1, 0.5, 0, 1],
         "_inputProcess": "Main Camera", "_arrows": ["Canvas/A0", "Canvas/A1", "Canvas/A2"],
         "_arrowsVisible": [1, 1, 1, 1], "_arrowsHide": [1, 1, 1, 0]}],
     "children": [)") +
           Button("TestBall", 0, 10) + "," + Button("SlowBall", 1, 100) + "," + Arrow("A0") + "," +
           Arrow("A1") + "," + Arrow("A2") + "]}]}";
}

struct SpineFixture : GameFixture {
    InputProcess* input = nullptr;
    Menu* menu = nullptr;
    SpineFixture() {
        Load(SpineScene());
        Frames(1);
        input = Get("Main Camera").GetComponent<InputProcess>();
        menu = Get("Canvas").GetComponent<Menu>();
    }
    Pointer& P() { return engine.GetPointer(); }
    void Tap(Vec2 at) {
        P().Down(at);
        P().Up(at);
        Frames(2);
    }
    void Press(const char* element) { Tap(*engine.LocateElement(element)); }
    int Fired(const char* weapon) {
        auto it = input->Fired().find(weapon);
        return it == input->Fired().end() ? 0 : it->second;
    }
    float CooldownFill(int i) { return menu->Cooldown(i)->FillAmount(); }
};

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

    Tap({700, 300});
    EXPECT_EQ(Fired("TestBall"), 1) << "refused while cooling down";
    Frames(60);
    Tap({700, 300});
    EXPECT_EQ(Fired("TestBall"), 2);
    EXPECT_EQ(PoolManager::Instance->Stats().at("TestBall").inUse, 2);
    Frames(130);
    EXPECT_EQ(PoolManager::Instance->Stats().at("TestBall").inUse, 0) << "each ball went back";
}

TEST_F(SpineFixture, AReleaseWeaponFiresOnReleaseAndADragMovesTheDropPosition) {
    Press("SlowBall");
    Press("TestBall");
    Press("SlowBall");
    EXPECT_EQ(menu->_buttonIndex[0]->GetColor(), Color(1, 1, 1, 1)) << "the old button untinted";
    Camera* camera = input->GetCamera();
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
    P().Move({650, 400});
    P().Up({650, 400});
    Frames(2);
    EXPECT_EQ(Fired("SlowBall"), 1);
    EXPECT_EQ(ProjectileDropPosition::Instance->GetTransform().Position(), before)
        << "exactly 10 pixels is no drag";
    EXPECT_EQ(menu->_arrows[0]->GetColor().a, 0.0f) << "no arrows for a tap";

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
    weapon->_fireCoolDownTime = 4;
    menu->SetCooldown(0);
    Frames(60, 1.0f / 30);
    EXPECT_NEAR(CooldownFill(0), 0.5f, 1e-4f);
    Frames(59, 1.0f / 30);
    EXPECT_NEAR(CooldownFill(0), 1.0f / 120, 1e-4f);
    Frames(2, 1.0f / 30);
    EXPECT_EQ(CooldownFill(0), 0.0f);
}

TEST_F(SpineFixture, ArrowsAreAtMost500PixelsAndEndBelowThePress) {
    menu->SetArrows({600, 900}, {600, 100});
    EXPECT_NEAR(menu->_arrows[2]->GetTransform().Position().y, 400, 1e-3f);
    menu->SetArrows({600, 500}, {620, 500});
    Vec3 end = menu->_arrows[2]->GetTransform().Position();
    EXPECT_NEAR(end.x, 620, 1e-3f);
    EXPECT_NEAR(end.y, 425, 1e-3f);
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
        auto* weapon = PoolManager::Instance->NewObject(menu->_weaponIndex[0].Get(), Vec3(0),
                                                        math::Identity());
        ASSERT_NE(weapon, nullptr);
        weapon->_delayRecycling = delay;
        weapon->Recycle();
        EXPECT_EQ(weapon->GetGameObject().ActiveSelf(), waits);
        Frames(40);
        EXPECT_FALSE(weapon->GetGameObject().ActiveSelf());
    }
}

} // namespace
} // namespace sm::test
