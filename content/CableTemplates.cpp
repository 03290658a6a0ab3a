/*
 * Turns a few numbers into the JSON template of a hanging cable: a parent object with a row of
 * segment bodies as its children. Make reads and checks the arguments, then has Segment describe
 * each link. The links refer to one another by name, and the parent names the first of them as the
 * joint to break.
 */
#include "content/CableTemplates.h"

#include "engine/data/LevelData.h"
#include "engine/render/ResourceArgs.h"

#include <string>

namespace sm {

namespace {

/// Degrees each joint of the chain may bend: a cable sags and swings, a rod would not.
constexpr float kSwing = 60;
constexpr float kTwist = 10;

// Joints, neighbours and the parent all find a segment by this name, so it must be made here
// alone.
std::string SegmentName(int i) {
    return "Segment" + std::to_string(i);
}

Json Segment(int i, int count, float length, float thickness, float mass, const Json& layer,
             const Json& look) {
    const Json box = {length, thickness, thickness};
    // The joint between two segments sits on the later one, so a segment lists its own and its
    // successor's: of 8, Segment3 lists Segment3 and Segment4, Segment7 only itself.
    Json joints = Json::array({SegmentName(i)});
    if (i + 1 < count)
        joints.push_back(SegmentName(i + 1));
    Json components = Json::array({
        {{"type", "Rigidbody"}, {"mass", mass}, {"angularDrag", 0.5}},
        {{"type", "BoxCollider"}, {"size", box}},
        // First on the object: the one the chain's references name.
        {{"type", "CharacterJoint"},
         {"anchor", {-length / 2, 0, 0}},
         {"connectedBody", i == 0 ? Json(nullptr) : Json(SegmentName(i - 1))},
         {"twistLimit", kTwist},
         {"swing1Limit", kSwing},
         {"swing2Limit", kSwing}},
        {{"type", "CableChild"}, {"_cable", "."}},
        {{"type", "JointsConnected"}, {"_joints", joints}},
        {{"type", "MeshFilter"},
         {"mesh", {{"generator", "box"}, {"size", box}, {"color", look["color"]}}}},
        {{"type", "MeshRenderer"}, {"materials", {look["material"]}}},
    });
    // Added at the end so that the character joint stays the first joint on the object.
    if (i + 1 == count)
        components.push_back({{"type", "FixedJoint"}});
    // Positions are centres: a span of 60 in 12 segments gives lengths of 5 and centres at 2.5,
    // 7.5 and so on to 57.5, so the chain's ends fall on 0 and 60.
    return {{"name", SegmentName(i)},
            {"layer", layer},
            {"tag", "ConnectedJoints"},
            {"position", {length * (float(i) + 0.5f), 0, 0}},
            {"components", components}};
}

LevelData::GeneratedTemplate Make(const Json& args, LoadContext& ctx) {
    GeneratorArgs a(args, ctx,
                    {"span", "segments", "thickness", "mass", "layer", "color", "material"});
    const float span = a.Positive("span", 20);
    const int count = a.Count("segments", 8, 2, 64);
    const float thickness = a.Positive("thickness", 0.1f);
    // The mass is each segment's, not the cable's: 12 segments of 0.4 weigh 4.8 together.
    const float mass = a.Positive("mass", 0.5f);
    if (!a.Has("layer") || !a.Has("material"))
        ctx.Fail("the cable's \"layer\" and \"material\" (names)");
    const Json look = {{"color", a.Has("color") ? a.At("color") : Json("#303030")},
                       {"material", a.At("material")}};
    Json children = Json::array();
    for (int i = 0; i < count; ++i)
        children.push_back(
            Segment(i, count, span / float(count), thickness, mass, a.At("layer"), look));
    Json cable = {{"name", a.Name()},
                  {"components", {{{"type", "Cable"}, {"_jointToBreak", SegmentName(0)}}}},
                  {"children", children}};
    return {cable, {}, {}};
}

} // namespace

void RegisterCableTemplates(LevelData& data) {
    data.RegisterTemplateGenerator("cable", Make);
}

} // namespace sm
