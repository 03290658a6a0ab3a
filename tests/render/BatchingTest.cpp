// Small items drawn in batches must give the picture they give one by one, in fewer calls.

#include "Headless.h"
#include "Scenes.h"

#include "engine/render/ShaderSources.h"

#include <cstdlib>

namespace sm::test {
namespace {

constexpr int kPieces = 240;
constexpr int kOwnEvery = 12; // pieces whose rubble has a material of its own: 0, 12, ...

// Pixels where some channel differs by more than 1/255.
int PixelsApart(const Image& a, const Image& b) {
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    int apart = 0;
    for (size_t p = 0; p + 3 < std::min(a.rgba.size(), b.rgba.size()); p += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > 1) {
                ++apart;
                break;
            }
    return apart;
}

struct Pictures {
    Image alone, batched;
    FrameStats aloneStats, batchedStats;
};

// The same frame drawn with every item on its own, then with batching as `settings` has it.
Pictures DrawBothWays(Headless& h, RenderSettings settings, const CameraView& camera,
                      const std::vector<DrawItem>& items, const Environment& env,
                      const std::string& name) {
    Pictures p;
    int limit = settings.batchVertexLimit;
    settings.batchVertexLimit = 0;
    h.renderer->SetSettings(settings);
    p.alone = h.Draw(camera, items, env, name + "_alone");
    p.aloneStats = h.stats;
    std::vector<size_t> visibleAlone = h.renderer->LastVisible();
    settings.batchVertexLimit = limit;
    h.renderer->SetSettings(settings);
    p.batched = h.Draw(camera, items, env, name + "_batched");
    p.batchedStats = h.stats;
    EXPECT_EQ(h.renderer->LastVisible(), visibleAlone) << "culling stays per item";
    return p;
}

enum class Second {
    Same,      ///< every quad has the first material
    Alike,     ///< every other one has a copy of it
    Different, ///< every other one has a material of another colour
};

// A row of smoke-like quads in front of the heap, every other one with a second material,
// each nearer the camera than the last; `spacing` below `size` makes them overlap.
std::vector<DrawItem> Smoke(int count, float spacing, float size, Second second) {
    auto dark = UnlitMaterial({0.2f, 0.18f, 0.16f, 0.55f}, BlendMode::Alpha);
    std::shared_ptr<Material> other = dark;
    if (second == Second::Alike)
        other = std::make_shared<Material>(*dark);
    if (second == Second::Different)
        other = UnlitMaterial({1.0f, 0.6f, 0.2f, 0.45f}, BlendMode::Alpha);
    std::vector<DrawItem> items;
    for (int i = 0; i < count; ++i) {
        Vec3 at(float(i) * spacing - float(count) * spacing * 0.5f, 6, 6 - 0.25f * float(i));
        items.push_back({MakeQuad(Vec2(size)), 0, i % 2 ? other : dark,
                         math::TRS(at, math::Identity(), Vec3(1))});
    }
    return items;
}

struct HeapCase {
    const char* name;
    GlApi api;
    PostProfile profile; // Rich draws the shadow pass
};

class HeapBatching : public ::testing::TestWithParam<HeapCase> {};

INSTANTIATE_TEST_SUITE_P(
    Batching, HeapBatching,
    ::testing::Values(HeapCase{"Plain", GlApi::Core33, PostProfile::None},
                      HeapCase{"ShadowsAndBloom", GlApi::Core33, PostProfile::Rich},
                      HeapCase{"ShadowsOnGles30", GlApi::Gles30, PostProfile::Rich}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(HeapBatching, PictureIsTheSameInAFewCalls) {
    const HeapCase& c = GetParam();
    Headless h({320, 180}, c.api);
    std::vector<DrawItem> items = RubbleHeap(kPieces, kOwnEvery);
    // Night light, so the facade's windows glow as well.
    h.renderer->Globals().SetFloat("_LightIntensity", 0.4f);
    RenderSettings settings;
    settings.profile = c.profile;
    Pictures p = DrawBothWays(h, settings, CityCamera(h.Size()), items, DaySky(),
                              std::string("heap_") + c.name);
    ASSERT_EQ(p.aloneStats.visibleRenderers, int(items.size())) << "the whole heap is in view";

    EXPECT_EQ(PixelsApart(p.alone, p.batched), 0);
    EXPECT_EQ(p.batchedStats.triangles, p.aloneStats.triangles);
    EXPECT_EQ(p.aloneStats.sceneDrawCalls, int(items.size()));
    // One call for the facades, one for the shared rubble (the ground among it); the pieces
    // with rubble of their own are drawn one by one.
    int own = (kPieces + kOwnEvery - 1) / kOwnEvery;
    EXPECT_EQ(p.batchedStats.sceneDrawCalls, 2 + own);
    EXPECT_EQ(p.batchedStats.batchedItems, int(items.size()) - own);
    if (c.profile == PostProfile::Rich) {
        EXPECT_EQ(p.aloneStats.shadowDrawCalls, int(items.size()));
        EXPECT_EQ(p.batchedStats.shadowDrawCalls, 1) << "every caster is small";
    }
}

struct SmokeCase {
    const char* name;
    float spacing;
    Second second;
    int expectedCalls; // for the eight quads
};

class SmokeBatching : public ::testing::TestWithParam<SmokeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Batching, SmokeBatching,
    ::testing::Values(
        // Apart on screen, the two kinds may be drawn each in one go in any order.
        SmokeCase{"ApartTwoMaterials", 3.0f, Second::Different, 2},
        // Overlapping, they must blend in depth order: no two of a kind may go together.
        SmokeCase{"OverlappingTwoMaterials", 0.6f, Second::Different, 8},
        SmokeCase{"OverlappingOneMaterial", 0.6f, Second::Same, 1},
        // Materials that are copies of one another draw as one.
        SmokeCase{"OverlappingAlikeMaterials", 0.6f, Second::Alike, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(SmokeBatching, TransparentItemsStillBlendInDepthOrder) {
    const SmokeCase& c = GetParam();
    Headless h;
    std::vector<DrawItem> items = Smoke(8, c.spacing, 2.0f, c.second);
    Pictures p =
        DrawBothWays(h, {}, CityCamera(h.Size()), items, DaySky(), std::string("smoke_") + c.name);
    ASSERT_EQ(p.aloneStats.visibleRenderers, 8);
    EXPECT_EQ(PixelsApart(p.alone, p.batched), 0);
    EXPECT_EQ(p.batchedStats.sceneDrawCalls, c.expectedCalls);
}

struct AloneCase {
    const char* name;
    int vertexLimit;
    const char* shader; // of every material
};

class AloneItems : public ::testing::TestWithParam<AloneCase> {};

INSTANTIATE_TEST_SUITE_P(
    Batching, AloneItems,
    ::testing::Values(AloneCase{"BatchingOff", 0, "Lit"},
                      // Every piece's part and the ground have more vertices than this.
                      AloneCase{"MeshesOverTheLimit", 8, "Lit"},
                      // Its vertex stage may use the model matrix for more than placing.
                      AloneCase{"ShaderWithItsOwnVertexStage", 300, "Swaying"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(AloneItems, AreDrawnOneByOne) {
    const AloneCase& c = GetParam();
    Headless h;
    ShaderSource swaying = shaders::Lit();
    swaying.vertex = std::string(shaders::kMeshVertex) + "// sways in the wind some day\n";
    h.renderer->RegisterShader("Swaying", swaying);
    std::vector<DrawItem> items = RubbleHeap(24, 0);
    // Facades and rubble of one material each, under the shader of the case.
    std::shared_ptr<Material> kinds[2];
    for (size_t k = 0; k < 2; ++k) {
        kinds[k] = std::make_shared<Material>(*items[k + 1].material);
        kinds[k]->SetShader(c.shader);
    }
    for (size_t i = 0; i < items.size(); ++i)
        items[i].material = kinds[i % 2 ? 0 : 1];
    RenderSettings settings;
    settings.batchVertexLimit = c.vertexLimit;
    settings.profile = PostProfile::Rich;
    h.renderer->SetSettings(settings);
    h.Draw(CityCamera(h.Size()), items, DaySky(), std::string("alone_") + c.name);
    EXPECT_EQ(h.stats.sceneDrawCalls, int(items.size()));
    EXPECT_EQ(h.stats.batchedItems, 0);
}

} // namespace
} // namespace sm::test
