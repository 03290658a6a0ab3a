// The monster's parts as the model code makes them and as level data asks for them.

#include "content/ContentModule.h"
#include "content/Monster.h"
#include "engine/render/RenderModule.h"
#include "tests/content/MeshChecks.h"
#include "tests/support/LoadErrors.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

const char* const kParts[] = {"torso", "head", "jaw", "arm", "thigh", "shin", "foot", "tail"};

// Every part is a set of closed shells wound outwards, so it is drawn from every side the
// animation turns towards the camera; only the head has eyes.
TEST(MonsterModel, EveryPartIsClosedAndFacesOutwards) {
    for (const char* name : kParts) {
        SCOPED_TRACE(name);
        std::optional<MonsterPart> part = ParseMonsterPart(name);
        ASSERT_TRUE(part);
        std::shared_ptr<Mesh> mesh = MakeMonsterPart(*part);
        EXPECT_EQ(mesh->Validate(), "");
        EXPECT_GT(mesh->TriangleCount(kMonsterHideSubMesh), 40u);
        EXPECT_EQ(OpenEdge(*mesh), "");
        EXPECT_GT(SignedVolume(*mesh), 0);
        ExpectWindingMatchesNormals(*mesh);
        const bool head = *part == MonsterPart::Head;
        EXPECT_EQ(mesh->TriangleCount(kMonsterEyesSubMesh) > 0, head);
    }
}

TEST(MonsterModel, LevelDataAsksForAPartByNameAndAnUnknownOneIsRefused) {
    Engine engine;
    LevelData& data = LevelData::Install(engine, SMITHEREENS_DATA_DIR);
    InstallRender(engine, data);
    RegisterContent(data);
    auto scene = [&](const std::string& part) {
        return R"({"objects": [{"name": "Part", "components": [{"type": "MeshFilter", "mesh":
                  {"generator": "monsterPart", "part": ")" +
               part + R"("}}]}]})";
    };
    std::unique_ptr<Scene> loaded = data.LoadSceneText(engine, "Test", scene("tail"), "t.json");
    const auto& mesh = loaded->Find("Part")->GetComponent<MeshFilter>()->SharedMesh();
    EXPECT_EQ(mesh->VertexCount(), MakeMonsterPart(MonsterPart::Tail)->VertexCount());
    const BadCase cases[] = {
        {"unknown part",
         scene("wing"),
         {"/objects/0/components/0/mesh/part", "torso, head, jaw, arm, thigh, shin, foot, tail",
          "\"wing\""}},
    };
    ExpectRefused(cases, [&](const std::string& text) {
        data.LoadSceneText(engine, "Test", text, "test.json");
    });
}

} // namespace
} // namespace sm::test
