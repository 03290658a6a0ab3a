/*
 * Plays animator controllers written as JSON and checks, frame by frame, the state they are in,
 * the values their clips give to the interface and the methods their events call. Most steps are
 * 0.1 s, so a state's time can be counted in frames. A state entered through a transition shows
 * time 0 in that frame and moves on from the next, which the expected numbers depend on. The last
 * test adds rendering, to see a clip change a material and pick up an object created late.
 */
#include "UiFixture.h"

#include "engine/core/Log.h"
#include "engine/render/RenderModule.h"

namespace sm::test {
namespace {

using AnimatorTest = UiFixture;

// WindowShow picks the way out of Closed: 1 leads to Open, 2 to Intro and from there to Beat,
// while 0 brings any state back to Closed. Intro's exitTime of 1 is a share of the clip, so it
// means the full 0.5 s. Beat leaves for Closed on Glow, whatever number WindowShow still holds.
constexpr const char* kController = R"({
  "Windows": {"kind": "animator", "generator": "controller",
    "parameters": {"WindowShow": 0, "Glow": false},
    "clips": {
      "Open": {"length": 0.4,
        "curves": [{"path": "Window", "property": "offsetMin",
                    "keys": [{"time": 0, "value": [-100, -500]}, {"time": 0.4, "value": [-100, -100]}]},
                   {"path": "Window", "property": "offsetMax",
                    "keys": [{"time": 0, "value": [100, -300]}, {"time": 0.4, "value": [100, 100]}]},
                   {"path": "Window", "property": "color",
                    "keys": [{"time": 0, "value": [1, 1, 1, 0]}, {"time": 0.4, "value": [1, 1, 1, 1]}]}]},
      "Intro": {"length": 0.5, "events": [{"time": 0.25, "method": "Select", "argument": 7}]},
      "Beat": {"length": 0.3, "loop": true,
               "curves": [{"path": "Window", "property": "scale",
                           "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.15, "value": [2, 2, 1]},
                                    {"time": 0.3, "value": [1, 1, 1]}]}],
               "events": [{"time": 0, "method": "Ping"}]}},
    "states": {"Closed": {}, "Open": {"clip": "Open"}, "Intro": {"clip": "Intro"},
               "Beat": {"clip": "Beat"}},
    "default": "Closed",
    "transitions": [
      {"from": "any", "to": "Closed",
       "conditions": [{"parameter": "WindowShow", "op": "equals", "value": 0}]},
      {"from": "Closed", "to": "Open",
       "conditions": [{"parameter": "WindowShow", "op": "equals", "value": 1}]},
      {"from": "Closed", "to": "Intro",
       "conditions": [{"parameter": "WindowShow", "op": "equals", "value": 2}]},
      {"from": "Intro", "to": "Beat", "exitTime": 1,
       "conditions": [{"parameter": "WindowShow", "op": "greater", "value": 1}]},
      {"from": "Beat", "to": "Closed",
       "conditions": [{"parameter": "Glow", "value": true}]}]}})";

// The Animator sits on Menu, so the curve path "Window" names Menu's child. The Receiver on the
// same object takes the calls made by clip events. Window is 200 x 200 about its anchor, which
// gives the resting offsets (-100, -100) and (100, 100).
std::string AnimatedScene() {
    return CanvasScene(R"({"name": "Menu", "components": [
            {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]},
            {"type": "Animator", "_controller": "Windows"}, {"type": "Receiver"}],
         "children": [{"name": "Window", "components": [
            {"type": "RectTransform", "_sizeDelta": [200, 200]}, {"type": "Image"}]}]})",
                       "", kController);
}

TEST_F(AnimatorTest, IntegerTransitionsWithoutExitTimeSwitchAtOnceAndClipsInterpolate) {
    Load(AnimatedScene());
    auto& animator = Get<Animator>("Canvas/Menu");
    auto& window = Get<RectTransform>("Canvas/Menu/Window");
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Closed");
    EXPECT_EQ(window.OffsetMin(), Vec2(-100, -100)) << "a state without a clip leaves it be";

    animator.SetInteger("WindowShow", 1);
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Open") << "in the same frame";
    EXPECT_EQ(window.OffsetMin(), Vec2(-100, -500)) << "the new state starts at its beginning";
    Frames(2, 0.1f);
    EXPECT_NEAR(animator.StateTime(), 0.2f, 1e-6f);
    // At 0.2 of 0.4 s the clip is halfway: the lower offset is midway from -500 to -100, the upper
    // one midway from -300 to 100, and alpha is 0.5.
    EXPECT_NEAR(window.OffsetMin().y, -300, 1e-3f);
    EXPECT_NEAR(window.OffsetMax().y, -100, 1e-3f);
    EXPECT_NEAR(Get<UiImage>("Canvas/Menu/Window").GetColor().a, 0.5f, 1e-5f);
    // Brings the state to 0.7 s, well past the clip's 0.4 s, so the last keys must hold.
    Frames(5, 0.1f);
    EXPECT_EQ(window.OffsetMin(), Vec2(-100, -100)) << "held at the end";
    EXPECT_EQ(Get<UiImage>("Canvas/Menu/Window").GetColor(), Color::White());
    Frames(1);
    // The end offsets of 100 to either side, taken about the screen point (960, 540).
    EXPECT_EQ(window.ScreenRect(), (UiRect{{860, 440}, {1060, 640}}));

    // A finished clip lets go: code may move what it animated.
    window.SetOffsetMin(Vec2(-300, -100));
    Frames(2, 0.1f);
    EXPECT_EQ(window.OffsetMin(), Vec2(-300, -100));

    animator.SetInteger("WindowShow", 0);
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Closed") << "from any state";
    Frames(3, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Closed") << "an any-state transition never re-enters";
    // WindowShow is still 0, so the any-state condition goes on holding; entering Closed again
    // would have set this time back to 0. Three frames after the entry it is 0.3 s.
    EXPECT_NEAR(animator.StateTime(), 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndEventsFireOnceAtTheirTime) {
    Load(AnimatedScene());
    auto& animator = Get<Animator>("Canvas/Menu");
    auto& calls = Get<Receiver>("Canvas/Menu").calls;
    animator.SetInteger("WindowShow", 2);
    // This frame enters Intro at time 0, so the next two bring it to 0.2 s, still short of the
    // event.
    Frames(1, 0.1f);
    ASSERT_EQ(animator.CurrentState(), "Intro");
    // Intro's event at 0.25 s: in the frame that passes from 0.2 to 0.3.
    Frames(2, 0.1f);
    EXPECT_TRUE(calls.empty());
    Frames(1, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Select:7"}));
    // The condition holds all along, but the transition waits for the clip's end (0.5 s).
    EXPECT_EQ(animator.CurrentState(), "Intro");
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Intro");
    // The fifth frame after the entry reaches 0.5 s and lets the transition through. Beat's event
    // at time 0 has not fired yet in this frame, which is why the call count stays at one.
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Beat");
    EXPECT_EQ(calls.size(), 1u) << "the event fired once";

    // Beat loops every 0.3 s with an event at its start: the first frame, then each loop.
    calls.clear();
    Frames(8, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Ping", "Ping", "Ping"})) << "at 0, 0.3 and 0.6 s";
    EXPECT_NEAR(Object("Canvas/Menu/Window").GetTransform().LocalScale().x, 2 - 0.05f / 0.15f,
                1e-4f)
        << "0.8 s in: 0.2 s into the third loop, a third of the way back from the peak";

    // WindowShow is still 2, which also satisfies the way from Closed to Intro, so the state is
    // read after a single frame.
    animator.SetBool("Glow", true);
    Frames(1, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Closed") << "a boolean condition";
    EXPECT_TRUE(animator.GetBool("Glow"));
    EXPECT_EQ(animator.GetInteger("WindowShow"), 2);
}

TEST_F(AnimatorTest, UnknownParametersReadAsZeroWithOneWarning) {
    std::vector<std::string> warnings;
    auto previous = log::SetSink([&](log::Level level, const std::string& m) {
        if (level == log::Level::Warning)
            warnings.push_back(m);
    });
    Load(AnimatedScene());
    auto& animator = Get<Animator>("Canvas/Menu");
    // Writing to an unknown name stores nothing: the read that follows gives 0, not 3.
    animator.SetInteger("Nope", 3);
    EXPECT_EQ(animator.GetInteger("Nope"), 0);
    EXPECT_FALSE(animator.GetBool("WindowShow")) << "an integer is no boolean";
    // Put back before the ASSERT, which leaves the test when it fails: the sink writes to the
    // local vector and must not outlive it.
    log::SetSink(previous);
    // Three accesses go wrong, but setting and then reading "Nope" warns once; the other warning
    // is for reading the integer as a boolean.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"Nope\""), std::string::npos);
}

/// With drawing installed as well (after the interface; the game installs it before).
struct AnimatedMaterialTest : UiFixture {
    // The base part is built first, so the engine and data it holds are ready here.
    AnimatedMaterialTest() { InstallRender(engine, data); }
};

// Lamp and Other name the same material, so a clip that wrote to the shared one would show on
// Other too. The controller has a single state and needs no default, and its clip gives no length,
// so the keys at 0 and 1 s set the pace.
TEST_F(AnimatedMaterialTest, ClipsSetMaterialFloatsOnTheRenderersOwnCopy) {
    Load(R"({"resources": {"Glow": {"kind": "material", "generator": "material",
                                    "properties": {"_EmissionAmount": 1}}},
      "objects": [
        {"name": "Lamp", "components": [{"type": "MeshRenderer", "materials": ["Glow"]},
          {"type": "Animator", "_controller": {"generator": "controller",
            "states": {"On": {"clip": "Up"}},
            "clips": {"Up": {"curves": [{"property": "material:_EmissionAmount",
              "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 4}]},
             {"path": "Bulb", "property": "scale",
              "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 1, 1]}]}]}}}}]},
        {"name": "Other", "components": [{"type": "MeshRenderer", "materials": ["Glow"]}]}]})");
    Frames(5, 0.1f);
    auto& lamp = Get<MeshRenderer>("Lamp");
    // Five frames make 0.5 s, halfway from 0 to 4. The starting state counts from the first frame,
    // unlike one entered through a transition.
    EXPECT_NEAR(lamp.SharedMaterial()->GetFloat("_EmissionAmount"), 2, 1e-5f);
    EXPECT_EQ(Get<MeshRenderer>("Other").SharedMaterial()->GetFloat("_EmissionAmount"), 1)
        << "the lamp animates a copy of its own";

    // What a curve names may appear after the state began.
    GameObject& bulb = engine.CurrentScene()->CreateObject("Bulb", &Object("Lamp").GetTransform());
    Frames(1, 0.1f);
    // The sixth frame brings the clip to 0.6 s, and the scale runs from 0 to 1 over one second.
    EXPECT_NEAR(bulb.GetTransform().LocalScale().x, 0.6f, 1e-5f);
}

} // namespace
} // namespace sm::test
