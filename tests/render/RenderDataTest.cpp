// Drawing's level data: what generators and components accept, and the one clear message
// with file and JSON path for what they do not.

#include "SceneFixture.h"
#include "tests/support/LoadErrors.h"

namespace sm::test {
namespace {

using RenderData = SceneFixture;

/// A scene with one resource `Thing` of `kind` made by `call`, and an object using it
/// (resources are made when something asks for them).
std::string Resource(const std::string& kind, const std::string& call) {
    // One component for each kind of resource, chosen because loading it asks for `Thing`. No
    // component takes a texture directly here, so the texture is reached through a material
    // written in place, whose _MainTex names it.
    const std::pair<std::string, std::string> users[] = {
        {"mesh", R"({"type": "MeshFilter", "mesh": "Thing"})"},
        {"material", R"({"type": "MeshRenderer", "materials": ["Thing"]})"},
        {"texture", R"({"type": "MeshRenderer", "materials": [{"generator": "material",
                        "properties": {"_MainTex": "Thing"}}]})"},
        {"postProfile", R"({"type": "PostProcessVolume", "profile": "Thing"})"}};
    // A kind that is not in the table finds no user. Nothing would then ask for `Thing`, and a
    // mistake in it would go unnoticed, so a new kind needs a row above.
    std::string user;
    for (const auto& [k, u] : users)
        if (k == kind)
            user = u;
    // `call` is the inside of a JSON object without its braces, put after the kind: "generator":
    // "box" becomes {"kind": "mesh", "generator": "box"}. It must hold at least one key, or the
    // comma before it would be left dangling.
    return SceneOf(R"({"name": "User", "components": [)" + user + "]}",
                   R"({"Thing": {"kind": ")" + kind + R"(", )" + call + "}}");
}

/// A scene with one object holding one component.
std::string Component(const std::string& component) {
    // The component is always the first one of the first object, which is why the paths expected
    // of it begin with /objects/0/components/0.
    return SceneOf(R"({"name": "Thing", "components": [)" + component + "]}");
}

TEST_F(RenderData, BadDataStopsWithItsJsonPath) {
    // Each row has a name, the scene's text and the pieces its message must contain: the JSON
    // path, then usually what would have been accepted, and in some rows the wrong value itself.
    // Paths go as deep as the mistake can be placed: the curve whose second key goes back from 0.5
    // to 0.2 is refused at /sizeOverLifetime/1, that key, while a box with one side of 0 is
    // refused at its whole size. Rows about a resource name /resources/Thing, not the component
    // that asked for it.
    const test::BadCase cases[] = {
        {"box of no size",
         Resource("mesh", R"("generator": "box", "size": [1, 0, 1])"),
         {"test.json", "/resources/Thing/size", "every side above 0"}},
        {"misspelt argument",
         Resource("mesh", R"("generator": "box", "colour": "#ffffff")"),
         {"/resources/Thing/colour", "size, color, bottomColor"}},
        {"sphere of two segments",
         Resource("mesh", R"("generator": "sphere", "segments": 2)"),
         {"/resources/Thing/segments", "from 3 to 256"}},
        {"unknown shader",
         Resource("material", R"("generator": "material", "shader": "Glass")"),
         {"/resources/Thing/shader", "Lit, Unlit, Particle, Sky, Background", "\"Glass\""}},
        {"unknown blend",
         Resource("material", R"("generator": "material", "blend": "Glow")"),
         {"/resources/Thing/blend", "Opaque, Alpha, Additive"}},
        {"property without its underscore",
         Resource("material", R"("generator": "material", "properties": {"Color": 1})"),
         {"/resources/Thing/properties/Color", "starting with '_'"}},
        {"property of no known form",
         Resource("material", R"("generator": "material", "properties": {"_Amount": true})"),
         {"/resources/Thing/properties/_Amount", "a number, a colour or vector, or a texture"}},
        {"texture that is not there",
         Resource("material", R"("generator": "material", "properties": {"_MainTex": "Gone"})"),
         {"/resources/Thing/properties/_MainTex", "no resource named \"Gone\""}},
        {"grid of half cells",
         Resource("texture", R"("generator": "grid", "cells": [2.5, 1])"),
         {"/resources/Thing/cells", "whole numbers of cells"}},
        {"unknown effects",
         Resource("postProfile", R"("generator": "profile", "effects": "Max")"),
         {"/resources/Thing/effects", "None, Light, Rich"}},
        {"renderer with a mesh for a material",
         SceneOf(R"({"name": "A", "components": [{"type": "MeshRenderer",
                   "materials": ["Box"]}]})",
                 R"({"Box": {"kind": "mesh", "generator": "box"}})"),
         {"/objects/0/components/0/materials/0", "a material, but \"Box\" is a mesh"}},
        {"range upside down",
         Component(R"({"type": "ParticleSystem", "startLifetime": [2, 1]})"),
         {"/objects/0/components/0/startLifetime", "min <= max"}},
        {"unknown emitter shape",
         Component(R"({"type": "ParticleSystem", "shape": {"type": "Star"}})"),
         {"/objects/0/components/0/shape/type", "Sphere, Cone, Box", "\"Star\""}},
        {"misspelt collision key",
         Component(R"({"type": "ParticleSystem", "collision": {"bounciness": 1}})"),
         {"/objects/0/components/0/collision/bounciness", "enabled, bounce, dampen"}},
        {"curve going back in time",
         Component(R"({"type": "ParticleSystem", "sizeOverLifetime": [[0.5, 1], [0.2, 0]]})"),
         {"/objects/0/components/0/sizeOverLifetime/1", "not before the key before it"}},
        {"colour range of three",
         Component(
             R"({"type": "ParticleSystem", "startColor": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]})"),
         {"/objects/0/components/0/startColor", "a colour"}},
        {"camera seeing a layer that is not there",
         Component(R"({"type": "Camera", "cullingMask": ["Nowhere"]})"),
         {"/objects/0/components/0/cullingMask/0", "no layer is called \"Nowhere\""}},
        {"unknown backdrop",
         Component(R"({"type": "SkyRenderer", "backdrop": "Floor"})"),
         {"/objects/0/components/0/backdrop", "Sky, Background"}},
        {"unknown render setting",
         R"({"settings": {"render": {"fog": 1}}})",
         {"/settings/render/fog", "ambientSky or ambientGround"}},
    };
    // Every text goes through the fixture's own Load, the same way as scenes that are meant to
    // work.
    test::ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// Follows one set of settings from JSON into a component, from there into a copy of the object,
// and back out to JSON. The values differ from one another, so that two settings mixed up on the
// way would show.
TEST_F(RenderData, ComponentsCloneWithTheirSettings) {
    Load(SceneOf(R"({"name": "Spark", "components": [{"type": "ParticleSystem",
                       "startLifetime": [0.5, 1.5], "startColor": ["#ff0000", "#ffff00"],
                       "shape": {"type": "Cone", "angle": 10}, "simulationSpace": "Local",
                       "sizeOverLifetime": [[0, 1], [1, 0]], "bursts": [{"time": 0.2,
                       "count": 7}], "collision": {"enabled": true, "collidesWith": [3]}},
                      {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 2, 3]],
                       "startWidth": 0.3}]})"));
    // The checks below read the copy, not the loaded object, so a setting passes only if both
    // reading and cloning kept it.
    GameObject& copy = engine.CurrentScene()->Instantiate(Object("Spark"));
    const ParticleSettings& s = copy.GetComponent<ParticleSystem>()->Settings();
    EXPECT_EQ(s.startLifetime.min, 0.5f);
    EXPECT_EQ(s.startLifetime.max, 1.5f);
    // The second colour of the range, #ffff00, read as red and green at 1 and blue at 0.
    EXPECT_EQ(s.startColor.b, Color(1, 1, 0));
    EXPECT_EQ(s.shape.type, EmitterShapeType::Cone);
    EXPECT_EQ(s.shape.angle, 10.0f);
    EXPECT_EQ(s.shape.radius, EmitterShape().radius) << "keys left out keep their defaults";
    EXPECT_EQ(s.space, SimulationSpace::Local);
    // Between the keys (0, 1) and (1, 0) the curve runs straight, so half way it gives 0.5.
    EXPECT_EQ(s.sizeOverLifetime.Evaluate(0.5f), 0.5f);
    ASSERT_EQ(s.bursts.size(), 1u);
    EXPECT_EQ(s.bursts[0].count, 7);
    EXPECT_TRUE(s.collision.enabled);
    // The list of layer numbers becomes a mask with one bit for each layer: [3] gives 1 << 3 = 8.
    EXPECT_EQ(s.collision.collidesWith, 1u << 3);
    const LineRenderer& line = *copy.GetComponent<LineRenderer>();
    // The second point, since the first is the origin and would not show whether the positions
    // came along.
    EXPECT_EQ(line.GetPosition(1), Vec3(1, 2, 3));
    EXPECT_EQ(line.Strip().style.startWidth, 0.3f);
    // The dump writes what was read.
    Json dump = LevelData::Dump(*engine.CurrentScene())["objects"][0]["components"][0];
    // The same colours in another form: read as hex strings, they are written as four numbers
    // each, with the alpha that was left out filled in as 1.
    EXPECT_EQ(dump["startColor"], Json::parse(R"([[1, 0, 0, 1], [1, 1, 0, 1]])"));
    EXPECT_EQ(dump["shape"]["type"], "Cone");
}

} // namespace
} // namespace sm::test
