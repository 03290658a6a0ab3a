/*
 * Drives buttons, a scroll view and pointer triggers with a simulated mouse and checks which
 * handlers get called, and in what order. Mouse events are queued and take effect as frames run; a
 * press and release queued together need two frames, one for each. Handlers are wired up in the
 * scene's JSON and call a Receiver, whose list of calls is what the tests compare. Positions are
 * screen points, with the canvas centre at (960, 540).
 */
#include "UiFixture.h"

namespace sm::test {
namespace {

using ButtonTest = UiFixture;

// A button at screen (760, 540), 200 x 80; a scroll view of buttons above it.
constexpr const char* kButtons = R"(
    {"name": "Bomb", "components": [
        {"type": "RectTransform", "_anchoredPosition": [-200, 0], "_sizeDelta": [200, 80]},
        {"type": "Image", "_color": [1, 0.5, 0]},
        {"type": "Button", "_pressedColor": [0.5, 0.5, 0.5, 1], "_onClick": [
            {"target": "Receiver", "method": "Select", "argument": 3},
            {"target": "Receiver", "component": "Receiver", "method": "Ping"},
            {"target": "Receiver", "method": "Take", "object": "Canvas/Bomb"}]}],
     "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
        {"type": "Text", "_text": "Bomb"}]}]},
    {"name": "Strip", "components": [
        {"type": "RectTransform", "_anchoredPosition": [0, 300], "_sizeDelta": [600, 100]},
        {"type": "Image", "_color": [0, 0, 0, 0]}, {"type": "RectMask"},
        {"type": "ScrollRect", "_content": "Canvas/Strip/Row", "_vertical": false,
         "_movementType": "Unrestricted"}],
     "children": [{"name": "Row", "components": [
        {"type": "RectTransform", "_sizeDelta": [1200, 100]}],
      "children": [{"name": "Meteor", "components": [
        {"type": "RectTransform", "_sizeDelta": [100, 100]}, {"type": "Image"},
        {"type": "Button", "_onClick": [{"target": "Receiver", "method": "Select", "argument": 9}]}]}]}]})";

TEST_F(ButtonTest, APressCallsItsHandlersInOrderExactlyOnce) {
    Load(CanvasScene(kButtons));
    auto& calls = Get<Receiver>("Receiver").calls;
    // Found by the element's name, giving the screen point to press; it is empty when there is no
    // such element, hence the ASSERT before it is used.
    auto at = engine.LocateElement("Bomb");
    ASSERT_TRUE(at);
    // As a headless script's "press" does: down and up queued together, seen in two frames.
    Mouse().Down(*at);
    Mouse().Up(*at);
    Frames(1);
    EXPECT_TRUE(calls.empty()) << "nothing before the release";
    EXPECT_EQ(Ui().PressedObject(), &Object("Canvas/Bomb")) << "the label passes the press up";
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:3", "Ping", "Take:Bomb"}));
    Frames(5);
    EXPECT_EQ(calls.size(), 3u);

    // The debug dump writes the handlers back as level data reads them.
    Json dump = LevelData::Dump(*engine.CurrentScene());
    // Object 1 is the canvas, its first child is Bomb, and Button comes third there after
    // RectTransform and Image.
    Json onClick = dump["objects"][1]["children"][0]["components"][2]["_onClick"];
    // The scene gave just "Receiver" as the target; the dump adds the component the call was bound
    // to.
    EXPECT_EQ(onClick[0], Json::parse(R"({"target": "Receiver:Receiver", "method": "Select",
                                          "argument": 3})"));
    EXPECT_EQ(onClick[2]["object"], "Canvas/Bomb");
}

TEST_F(ButtonTest, OnlyAPressAndReleaseOverTheInteractableButtonClicks) {
    Load(CanvasScene(kButtons));
    auto& calls = Get<Receiver>("Receiver").calls;
    auto& image = Get<UiImage>("Canvas/Bomb");
    // Bomb is centred 200 left of the middle and spans x from 660 to 860, so the second point is
    // well clear of it.
    Vec2 on(760, 540), off(100, 100);

    Mouse().Down(on);
    Frames(1);
    // The tint multiplies the image's own colour: (1, 0.5, 0) times 0.5 gives (0.5, 0.25, 0), and
    // alpha stays 1.
    EXPECT_EQ(image.DrawColor(), Color(0.5f, 0.25f, 0, 1)) << "pressed tint over the colour";
    Mouse().Move(off);
    Frames(1);
    Mouse().Up(off);
    Frames(1);
    EXPECT_TRUE(calls.empty()) << "released off the button";
    EXPECT_EQ(image.DrawColor(), Color(1, 0.5f, 0, 1));

    Mouse().Down(off);
    Frames(1);
    Mouse().Move(on);
    Frames(1);
    Mouse().Up(on);
    Frames(1);
    EXPECT_TRUE(calls.empty()) << "pressed elsewhere";

    // Leaving and coming back while held still clicks: the press and release were on it.
    Drag(on, on + Vec2(300, 0), 2);
    // That drag ended at x = 1060, beyond the right edge at 860, so its release was off the
    // button.
    EXPECT_TRUE(calls.empty());
    Mouse().Down(on);
    Frames(1);
    Mouse().Move(off);
    Frames(1);
    Mouse().Move(on);
    Frames(1);
    Mouse().Up(on);
    Frames(1);
    // Three calls are a single click, as Bomb has three handlers.
    EXPECT_EQ(calls.size(), 3u);

    calls.clear();
    Get<Button>("Canvas/Bomb").SetInteractable(false);
    // Read with no frame in between: the disabled tint must be applied by the setter itself.
    EXPECT_EQ(image.StateTint(), Get<Button>("Canvas/Bomb")._disabledColor);
    Mouse().Down(on);
    Mouse().Up(on);
    Frames(2);
    EXPECT_TRUE(calls.empty()) << "not interactable";
}

TEST_F(ButtonTest, ADragStartedOnAButtonInAScrollViewScrollsInsteadOfClicking) {
    Load(CanvasScene(kButtons));
    auto& calls = Get<Receiver>("Receiver").calls;
    auto& row = Get<RectTransform>("Canvas/Strip/Row");
    Vec2 meteor = *engine.LocateElement("Meteor");

    // Five units are too few to count as a drag, so the press stays with Meteor and ends in a
    // click, and the row does not move.
    Drag(meteor, meteor + Vec2(-5, 0), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:9"})) << "under the drag threshold";
    EXPECT_EQ(row.AnchoredPosition(), Vec2(0));

    calls.clear();
    Mouse().Down(meteor);
    Frames(1);
    // This move is long enough to start the drag, and the row is measured from here. Of the 120
    // units travelled in the end, just the second 60 show up in its position.
    Mouse().Move(meteor + Vec2(-60, 0));
    Frames(1);
    EXPECT_TRUE(Ui().Dragging());
    EXPECT_FALSE(Get<Button>("Canvas/Strip/Row/Meteor").Pressed()) << "the drag took the press";
    Mouse().Move(meteor + Vec2(-120, 0));
    Frames(1);
    // The content follows the pointer from where the drag began (past the threshold).
    EXPECT_NEAR(row.AnchoredPosition().x, -60, 1e-3f);
    Mouse().Up(meteor + Vec2(-120, 0));
    Frames(1);
    EXPECT_TRUE(calls.empty());
    // Compared in the very frame of the release, so the glide has to begin there and carry on in
    // the direction of the drag.
    EXPECT_LT(row.AnchoredPosition().x, -60) << "released, it glides on";
}

TEST_F(ButtonTest, PointerTriggersCallOnPressAndOnReleaseWherever) {
    Load(CanvasScene(R"({"name": "Swipe", "components": [
        {"type": "RectTransform", "_sizeDelta": [400, 100]}, {"type": "Image"},
        {"type": "PointerTrigger",
         "_onPointerDown": [{"target": "Receiver", "method": "Select", "argument": 1}],
         "_onPointerUp": [{"target": "Receiver", "method": "Select", "argument": 2}],
         "_onClick": [{"target": "Receiver", "method": "Ping"}]}]})"));
    auto& calls = Get<Receiver>("Receiver").calls;
    Mouse().Down({960, 540});
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:1"}));
    Mouse().Move({100, 900});
    Frames(1);
    Mouse().Up({100, 900});
    // The release reaches the trigger that took the press although the pointer is far outside it,
    // but it makes no click, so Ping is missing.
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:1", "Select:2"})) << "released off it";
    calls.clear();
    Mouse().Down({960, 540});
    Mouse().Up({960, 540});
    Frames(2);
    // Pressed and released on the spot, the click comes last, after the release handler.
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:1", "Select:2", "Ping"}));
}

// Inside the template "." stands for the card itself and "Press" for its child. Both must be
// resolved anew for a clone, or a click would reach the template or the other card.
TEST_F(ButtonTest, HandlersInsideAClonedTemplateCallTheClone) {
    Load(R"({"templates": {"Card": {"components": [{"type": "RectTransform",
                "_sizeDelta": [100, 100]}, {"type": "Receiver"}],
              "children": [{"name": "Press", "components": [{"type": "RectTransform"},
                {"type": "Image"}, {"type": "Button", "_onClick": [
                  {"target": ".", "method": "Select", "argument": 4},
                  {"target": ".", "method": "Take", "object": "Press"}]}]}]}},
             "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
    Scene& scene = *engine.CurrentScene();
    Transform& canvas = Object("Canvas").GetTransform();
    GameObject& left = scene.Instantiate(*scene.Template("Card"), &canvas);
    GameObject& right = scene.Instantiate(*scene.Template("Card"), &canvas);
    left.SetName("Left");
    right.SetName("Right");
    left.GetComponent<RectTransform>()->SetAnchoredPosition({-300, 0});
    right.GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    // The right card is centred at 960 + 300 = 1260, and its button lies in the middle of it.
    Mouse().Down({1260, 540});
    Mouse().Up({1260, 540});
    Frames(2);
    EXPECT_TRUE(left.GetComponent<Receiver>()->calls.empty());
    EXPECT_EQ(right.GetComponent<Receiver>()->calls,
              (std::vector<std::string>{"Select:4", "Take:Press"}));
    // The template has a Receiver too, which must stay untouched when a clone is clicked.
    EXPECT_EQ(scene.Template("Card")->GetComponent<Receiver>()->calls.size(), 0u);
}

} // namespace
} // namespace sm::test
