// The content generators as level data calls them, through the real loader: arguments reach
// the models, and bad ones stop loading with the argument's place and what was wanted.

#include "content/Billboards.h"
#include "content/ContentModule.h"
#include "content/Storeys.h"
#include "engine/render/RenderModule.h"
#include "tests/support/LoadErrors.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

// Loads level text through the real loader and compares the meshes, materials and errors that come
// out with what the content code makes when called directly. The fixture builds an engine,
// installs level data, render types and content on it, and only then can Load turn text into a
// scene. One test loads a full scene and reads each mesh back by object name through MeshOf. The
// other wraps bad generator calls with WithMesh, so every mesh case shares one place in the text,
// and checks that loading refuses them.
struct Generators : ::testing::Test {
    Engine engine;
    // Declared after engine because members are built in order of declaration and Install needs a
    // finished engine.
    LevelData& data = LevelData::Install(engine, SMITHEREENS_DATA_DIR);

    // Both registrations go through the same data that Load uses, and run before a test body, so
    // its first scene text can already name components and generators.
    Generators() {
        InstallRender(engine, data);
        RegisterContent(data);
    }
    // The body runs before the members are destroyed, so the engine lets go of its scene while it
    // is still whole.
    ~Generators() override { engine.SetScene(nullptr); }

    // The caller owns the scene and has to keep it alive while it uses objects found in it.
    std::unique_ptr<Scene> Load(const std::string& text) {
        return data.LoadSceneText(engine, "Test", text, "test.json");
    }
    /// A scene whose one object shows the mesh `call` makes.
    static std::string WithMesh(const std::string& call) {
        // The call is spliced in as raw JSON, so it must be a complete value. Being the first
        // component of the first object, its errors are placed under /objects/0/components/0/mesh.
        return R"({"objects": [{"name": "Thing", "components": [{"type": "MeshFilter", "mesh": )" +
               call + "}]}]}";
    }
    // A missing object is recorded as a failure and gives null, so callers assert on the result
    // before reading it. The check is an EXPECT because gtest's ASSERT macros return without a
    // value and can't be used in a function that returns one.
    std::shared_ptr<Mesh> MeshOf(Scene& scene, const std::string& object) {
        GameObject* o = scene.Find(object);
        EXPECT_NE(o, nullptr) << object;
        return o ? o->GetComponent<MeshFilter>()->SharedMesh() : nullptr;
    }
};

TEST_F(Generators, MakeWhatTheirArgumentsAskFor) {
    // The resources refer to each other by name: the material takes its texture from "Atlas", and
    // the storey's renderer takes the material "City". Block passes no arguments, so it exercises
    // the generator's defaults.
    const std::string text = R"({
      "resources": {
        "Atlas": {"kind": "texture", "generator": "cityAtlas"},
        "City": {"kind": "material", "generator": "material", "properties": {"_MainTex": "Atlas"}}
      },
      "objects": [
        {"name": "Storey", "components": [
          {"type": "MeshFilter", "mesh": {"generator": "storey", "style": "brickApartment",
                                          "size": [7, 3.2, 5], "tint": "#ffe0c0", "seed": 3}},
          {"type": "MeshRenderer", "materials": ["City"]}]},
        {"name": "Roof", "components": [{"type": "MeshFilter", "mesh": {"generator": "roof",
          "style": "towerTop", "size": [5, 3, 5], "name": "Crown"}}]},
        {"name": "Sign", "components": [{"type": "MeshFilter", "mesh": {"generator": "billboard",
          "seed": 8, "size": [4, 2], "frames": 5, "frame": 2}}]},
        {"name": "Block", "components": [{"type": "MeshFilter", "mesh": {"generator": "cityBlock"}}]},
        {"name": "Strip", "components": [{"type": "MeshFilter", "mesh": {"generator": "streetStrip",
          "length": 40, "depth": 6}}]}
      ]})";
    std::unique_ptr<Scene> scene = Load(text);

    // The same storey written as C++ values. The tint #ffe0c0 splits into ff, e0 and c0, which are
    // 255, 224 and 192 out of 255, hence 1, 224/255 and 192/255.
    StoreySpec brick{
        StoreyStyle::BrickApartment, {7, 3.2f, 5}, Color(1, 224 / 255.0f, 192 / 255.0f), 3};
    auto storey = MeshOf(*scene, "Storey");
    ASSERT_TRUE(storey);
    // Positions show that style, size and seed arrived; the tint needs the separate comparison of
    // colours below.
    EXPECT_EQ(storey->Positions(), MakeStoreyBody(brick).mesh->Positions());
    EXPECT_EQ(storey->Colors(), MakeStoreyBody(brick).mesh->Colors()) << "the tint arrived";

    auto roof = MeshOf(*scene, "Roof");
    ASSERT_TRUE(roof);
    EXPECT_EQ(roof->Name(), "Crown");
    // The Roof text gives neither tint nor seed, so the expected spec spells out white and seed 1.
    StoreySpec tower{StoreyStyle::TowerTop, {5, 3, 5}, Color::White(), 1};
    EXPECT_EQ(roof->Positions(), MakeRoof(tower).mesh->Positions());

    auto sign = MeshOf(*scene, "Sign");
    ASSERT_TRUE(sign);
    // Frames of one billboard have equal positions and differ in their picture, so the UVs are
    // what tells them apart. Frame numbers start at 0: "frame": 2 is the third of five.
    EXPECT_EQ(sign->Uvs(), BillboardFrames(5, 8, {4, 2})[2]->Uvs()) << "the frame asked for";

    for (const char* ground : {"Block", "Strip"}) {
        auto mesh = MeshOf(*scene, ground);
        ASSERT_TRUE(mesh) << ground;
        EXPECT_GT(mesh->VertexCount(), 0u) << ground;
    }
    // A length of 40 has to come out as the full extent along x, not as half of it. The loop above
    // has already asserted that this mesh exists.
    EXPECT_NEAR(MeshOf(*scene, "Strip")->GetBounds().Size().x, 40, 1e-3f);

    auto* renderer = scene->Find("Storey")->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Follows the names back from the object: its first material's _MainTex must be the texture
    // made under the resource name "Atlas".
    std::shared_ptr<Texture> atlas =
        renderer->SharedMaterials().at(0)->Properties().GetTexture("_MainTex");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->Name(), "Atlas");
    EXPECT_EQ(atlas->Width(), 1024);
}

TEST_F(Generators, RefuseBadArgumentsNamingThem) {
    // The place of the mesh in the text that WithMesh builds. Cases add the argument's name to it,
    // except for a missing argument, which has no place of its own and is reported at the mesh.
    const std::string at = "/objects/0/components/0/mesh";
    // Each row holds a name, a level text and the strings wanted in the error, the place first.
    // The allowed range can hang on another argument: with 3 frames the last is number 2, so frame
    // 3 is refused with "from 0 to 2". The last row writes its own text because its bad argument
    // sits in a resource, not in a mesh.
    const BadCase cases[] = {
        {"unknown style",
         WithMesh(R"({"generator": "storey", "style": "castle"})"),
         {at + "/style", "glassOffice, brickApartment, concreteBlock, shopFront, towerTop",
          "\"castle\""}},
        {"style of another type",
         WithMesh(R"({"generator": "storey", "style": 3})"),
         {at + "/style", "a string"}},
        {"no style",
         WithMesh(R"({"generator": "roof", "size": [6, 3, 5]})"),
         {at, "\"style\"", "towerTop"}},
        {"storey too tall",
         WithMesh(R"({"generator": "storey", "style": "shopFront",
                                         "size": [6, 20, 5]})"),
         {at + "/size", "height", "1 to 12", "20"}},
        {"storey of two sides",
         WithMesh(R"({"generator": "storey", "style": "shopFront",
                                             "size": [6, 3]})"),
         {at + "/size"}},
        {"negative seed",
         WithMesh(R"({"generator": "storey", "style": "towerTop", "seed": -1})"),
         {at + "/seed", "from 0"}},
        {"misspelt argument",
         WithMesh(R"({"generator": "storey", "style": "towerTop",
                                           "colour": "#ffffff"})"),
         {at + "/colour", "style, size, tint, seed"}},
        {"frame past the last",
         WithMesh(R"({"generator": "billboard", "frames": 3, "frame": 3})"),
         {at + "/frame", "from 0 to 2"}},
        {"too many frames",
         WithMesh(R"({"generator": "billboard", "frames": 7})"),
         {at + "/frames", "from 3 to 6"}},
        {"tiny billboard",
         WithMesh(R"({"generator": "billboard", "size": [0.1, 1]})"),
         {at + "/size", "0.5 to 20"}},
        {"block all street",
         WithMesh(R"({"generator": "cityBlock", "street": 3.2})"),
         {at + "/street", "from 0.05 to 3"}},
        {"strip of no length",
         WithMesh(R"({"generator": "streetStrip", "length": 0})"),
         {at + "/length", "from 1 to 1000"}},
        {"pavement turned round",
         WithMesh(R"({"generator": "streetStrip", "pavementFront": 1,
                                               "pavementBack": 0})"),
         {at + "/pavementBack", "from 1.5"}},
        {"atlas with a size",
         R"({"resources": {"A": {"kind": "texture", "generator": "cityAtlas", "size": 512}},
             "objects": [{"name": "T", "components": [{"type": "MeshRenderer", "materials":
               [{"generator": "material", "properties": {"_MainTex": "A"}}]}]}]})",
         {"/resources/A/size", "no arguments"}},
    };
    // The scene is dropped at once, since just the refusal matters here.
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

} // namespace
} // namespace sm::test
