/*
 * Feeds faulty animator, icon and click-handler data to the loader and checks that the error names
 * the JSON path of the fault and says what was expected. Small builders wrap a fragment of JSON in
 * an otherwise good scene, so the fragment is the one thing that can be wrong. The table pairs
 * such a scene with words the message must hold, and ExpectRefused runs through it. Two mended
 * documents at the end must load, which shows that the scaffolding itself is sound.
 */
#include "UiFixture.h"
#include "tests/support/LoadErrors.h"

namespace sm::test {
namespace {

using BadDataTest = UiFixture;

/// A scene whose animator uses `controller` and whose image uses `sprite`.
std::string WithResources(const std::string& controller, const std::string& sprite) {
    return CanvasScene(R"({"name": "A", "components": [{"type": "RectTransform"},
                             {"type": "Animator", "_controller": "Anim"},
                             {"type": "Image", "_sprite": "Icon"}]})",
                       "",
                       R"({"Anim": {"kind": "animator", "generator": "controller", )" + controller +
                           R"(},
                              "Icon": {"kind": "sprite", )" +
                           sprite + "}}");
}

// The filler for controller cases: a complete sprite, so that a refusal can come from the
// controller alone.
constexpr const char* kGoodIcon = R"("generator": "icon", "size": [10, 10],
    "shapes": [{"shape": "circle", "center": [5, 5], "radius": 4, "fill": "#ffffff"}])";
// Open plays a clip named "Open", so whoever uses this must also define that clip, or the load
// stops at the state instead of at the fault being tested. With two states a default has to be
// named as well.
constexpr const char* kStates = R"("states": {"Closed": {}, "Open": {"clip": "Open"}},
    "default": "Closed")";

// Varies the controller and keeps the icon good.
std::string Anim(const std::string& rest) {
    return WithResources(rest, kGoodIcon);
}
// Varies the icon. One state without a clip is the smallest controller that loads, since a lone
// state needs no default.
std::string Icon(const std::string& rest) {
    return WithResources(R"("states": {"Only": {}})", rest);
}
// The call has to be a whole JSON object, as it becomes entry 0 of _onClick. B is the first child
// of object 1 and its Button is component 1, hence the paths starting
// /objects/1/children/0/components/1/_onClick/0. Changing the order of the components here would
// change them.
std::string Clicks(const std::string& call) {
    return CanvasScene(R"({"name": "B", "components": [{"type": "RectTransform"},
        {"type": "Button", "_onClick": [)" +
                       call + "]}]}");
}

TEST_F(BadDataTest, BadInterfaceDataStopsWithItsJsonPath) {
    // Ends in a comma because more keys always follow it. It supplies the clip that kStates refers
    // to.
    const std::string clips = R"("clips": {"Open": {"length": 1}}, )";
    // The words are looked for one by one as substrings, so their order is free and a path may be
    // cut short at the front. Indices count from 0: keys/1 is the second key, whose 0.2 comes
    // after 0.5. The radius 1e38 still fits a float and meets the upper limit, while 1e39 does not
    // fit and is refused as a number. The misspelt "radus" must be reported itself, ahead of the
    // radius it leaves missing. Where a literal comes first, kStates is made a std::string, as two
    // character pointers cannot be added.
    const test::BadCase cases[] = {
        {"unknown state in a transition",
         Anim(clips + kStates + R"(, "transitions": [{"from": "Closed", "to": "Nope"}])"),
         {"ui.json", "/resources/Anim/transitions/0/to", "a state of this controller",
          "Closed, Open", "\"Nope\""}},
        {"unknown state to come from",
         Anim(clips + kStates + R"(, "transitions": [{"from": "Gone", "to": "Open"}])"),
         {"/resources/Anim/transitions/0/from", "or any", "\"Gone\""}},
        {"keyframe of an unknown property",
         Anim(R"("clips": {"Open": {"curves": [{"property": "wobble",
              "keys": [{"time": 0, "value": 1}]}]}}, )" +
              std::string(kStates)),
         {"/resources/Anim/clips/Open/curves/0/property", "animatable property", "offsetMin",
          "\"wobble\""}},
        {"argument to a property that takes none",
         Anim(R"("clips": {"Open": {"curves": [{"property": "color:x",
              "keys": [{"time": 0, "value": [1, 1, 1]}]}]}}, )" +
              std::string(kStates)),
         {"/resources/Anim/clips/Open/curves/0/property", "takes nothing"}},
        {"keys out of order",
         Anim(R"("clips": {"Open": {"curves": [{"property": "scale",
              "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.2, "value": [2, 2, 2]}]}]}}, )" +
              std::string(kStates)),
         {"/resources/Anim/clips/Open/curves/0/keys/1/time", "not before the key before"}},
        {"keyframe value of the wrong shape",
         Anim(R"("clips": {"Open": {"curves": [{"property": "offsetMin",
              "keys": [{"time": 0, "value": [1, 2, 3]}]}]}}, )" +
              std::string(kStates)),
         {"/resources/Anim/clips/Open/curves/0/keys/0/value", "[x, y]"}},
        {"condition on an unknown parameter",
         Anim(clips + kStates + R"(, "transitions": [{"from": "Closed", "to": "Open",
              "conditions": [{"parameter": "Shown", "value": 1}]}])"),
         {"/resources/Anim/transitions/0/conditions/0/parameter", "\"Shown\""}},
        {"ordering a boolean",
         Anim(clips + R"("parameters": {"On": false}, )" + kStates +
              R"(, "transitions": [{"from": "Closed", "to": "Open",
              "conditions": [{"parameter": "On", "op": "greater", "value": true}]}])"),
         {"/resources/Anim/transitions/0/conditions/0/op", "equals or notEquals"}},
        {"no default among several states",
         Anim(clips + R"("states": {"Closed": {}, "Open": {"clip": "Open"}})"),
         {"/resources/Anim/default", "missing"}},
        {"state playing an unknown clip",
         Anim(R"("states": {"Open": {"clip": "Shut"}})"),
         {"/resources/Anim/states/Open/clip", "\"Shut\""}},
        {"looping clip without length",
         Anim(R"("clips": {"Open": {"loop": true}}, )" + std::string(kStates)),
         {"/resources/Anim/clips/Open/length", "above 0 for a looping clip"}},
        {"icon shape with a missing field",
         Icon(R"("generator": "icon", "size": [10, 10], "shapes": [
              {"shape": "circle", "center": [5, 5], "radius": 4, "fill": "#ffffff"},
              {"shape": "ring", "center": [5, 5], "width": 1, "fill": "#000000"}])"),
         {"/resources/Icon/shapes/1/radius", "missing"}},
        {"icon shape of an unknown kind",
         Icon(
             R"("generator": "icon", "size": [10, 10], "shapes": [{"shape": "star", "fill": "#ffffff"}])"),
         {"/resources/Icon/shapes/0/shape", "circle, ring, rect, polygon or polyline"}},
        {"misspelt shape field",
         Icon(R"("generator": "icon", "size": [10, 10], "shapes": [
              {"shape": "circle", "center": [5, 5], "radus": 4, "fill": "#ffffff"}])"),
         {"/resources/Icon/shapes/0/radus", "known key"}},
        {"gradient with one stop",
         Icon(R"("generator": "icon", "size": [10, 10], "shapes": [
              {"shape": "rect", "min": [0, 0], "max": [10, 10],
               "fill": {"linear": {"from": [0, 0], "to": [0, 10], "stops": [{"at": 0, "color": "#ffffff"}]}}}])"),
         {"/resources/Icon/shapes/0/fill/linear/stops", "at least two stops"}},
        {"polygon of two points",
         Icon(R"("generator": "icon", "size": [10, 10], "shapes": [
              {"shape": "polygon", "points": [[0, 0], [5, 5]], "fill": "#ffffff"}])"),
         {"/resources/Icon/shapes/0/points", "at least 3 points"}},
        {"icon without a size",
         Icon(R"("generator": "icon", "shapes": [{"shape": "circle", "center": [5, 5],
              "radius": 4, "fill": "#ffffff"}])"),
         {"/resources/Icon/size", "missing"}},
        {"rounded background without a radius",
         Icon(R"("generator": "rounded", "radius": -2)"),
         {"/resources/Icon/radius", "above 0"}},
        {"rounded background wider than any texture",
         Icon(R"("generator": "rounded", "radius": 1e38)"),
         {"/resources/Icon/radius", "at most 2047"}},
        {"rounded background beyond a float",
         Icon(R"("generator": "rounded", "radius": 1e39)"),
         {"/resources/Icon/radius", "a number"}},
        {"click handler with an unknown method",
         Clicks(R"({"target": "Receiver", "method": "Launch"})"),
         {"/objects/1/children/0/components/1/_onClick/0/method", "\"Launch\""}},
        {"click handler on a missing object",
         Clicks(R"({"target": "Nowhere", "method": "Ping"})"),
         {"/objects/1/children/0/components/1/_onClick/0/target", "no object at \"Nowhere\""}},
        {"click handler naming a component the target lacks",
         Clicks(R"({"target": "Receiver", "component": "Button", "method": "Ping"})"),
         {"/_onClick/0/component", "a Button component on \"Receiver\""}},
        {"click handler giving a string for an integer",
         Clicks(R"({"target": "Receiver", "method": "Select", "argument": "three"})"),
         {"/_onClick/0/argument", "expected an integer (Select takes one)", "\"three\""}},
        {"click handler giving no integer",
         Clicks(R"({"target": "Receiver", "method": "Select"})"),
         {"/_onClick/0/argument", "Select takes an integer", "missing"}},
        {"click handler giving an object for an integer",
         Clicks(R"({"target": "Receiver", "method": "Select", "object": "Receiver"})"),
         {"/_onClick/0/object", "no \"object\" (Select takes an integer)"}},
        {"click handler giving a number for an object",
         Clicks(R"({"target": "Receiver", "method": "Take", "argument": 2})"),
         {"/_onClick/0/argument", "Take takes an object"}},
        {"click handler giving an argument to a method that takes none",
         Clicks(R"({"target": "Receiver", "method": "Ping", "argument": 1})"),
         {"/_onClick/0/argument", "Ping takes nothing"}},
        {"click handler with two arguments",
         Clicks(
             R"({"target": "Receiver", "method": "Select", "argument": 1, "object": "Receiver"})"),
         {"/_onClick/0/object", "not both"}},
    };
    // Read must throw a LoadError for the case to pass. ExpectRefused catches no other type, so a
    // different exception would end the loop and leave the remaining cases untried. It also
    // compares the count of live handles before and after, so a scene that fails late must still
    // clean up what it had built.
    test::ExpectRefused(cases, [&](const std::string& text) { Read(text); });
    // The same documents with the faults mended load.
    EXPECT_NO_THROW(
        Read(Anim(clips + kStates + R"(, "transitions": [{"from": "Closed", "to": "Open"}])")));
    // The counterpart of the handler cases: the same target and method as the string and
    // missing-argument ones, now with an integer.
    EXPECT_NO_THROW(Read(Clicks(R"({"target": "Receiver", "method": "Select", "argument": 1})")));
}

} // namespace
} // namespace sm::test
