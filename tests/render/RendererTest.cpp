/*
 * Draws small scenes offscreen and checks the result by pixel colour and by the counters the
 * renderer keeps. The usual path is to fill in items, an environment and a camera, pass them to
 * the Draw of a Headless, then probe the returned Image or h.stats. Settings and shader globals
 * stay in the renderer between draws, so they must be set before the frame they are meant for, and
 * h.stats must be copied if a later draw follows. Where position matters, the box of matching
 * pixels is compared with the box the camera math predicts. Image row 0 is the bottom of the
 * picture.
 */
#include "Headless.h"
#include "Scenes.h"

#include "engine/core/Log.h"
#include "engine/render/UiPainter.h"

#include <algorithm>

namespace sm::test {
namespace {

// Both ends are inclusive. The start values are inverted, so the first pixel found replaces all
// four, and maxX stays at -1 as the mark of an empty box, which works because image coordinates
// start at 0.
struct PixelBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
};

// Scans the whole image and returns one box around all matches, connected or not, so a single
// stray pixel stretches it. With no match the box stays Empty.
template <class Pred> PixelBox FindPixels(const Image& image, Pred pred) {
    PixelBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pred(image.At(x, y))) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

// Screen rectangle that the camera's math says the box covers.
PixelBox ProjectedBox(const CameraView& camera, const Bounds& b) {
    PixelBox box;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sign on each axis, so the loop reaches all eight
        // corners: i = 5 (binary 101) gives +x, -y, +z.
        Vec3 corner = b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vec3 s = camera.WorldToScreenPoint(corner);
        box.minX = std::min(box.minX, int(std::floor(s.x)));
        // The -1 turns a right edge into the last pixel it covers: an edge at 200.0 ends at pixel
        // 199, one at 200.3 ends at pixel 200. The lower bound needs only floor, as an edge at
        // 120.0 starts at pixel 120.
        box.maxX = std::max(box.maxX, int(std::ceil(s.x)) - 1);
        box.minY = std::min(box.minY, int(std::floor(s.y)));
        box.maxY = std::max(box.maxY, int(std::ceil(s.y)) - 1);
    }
    return box;
}

// The tolerance of one pixel is needed because the projected box counts partly covered pixels,
// while rasterising may leave them out. ASSERT_FALSE returns only from this helper, so the calling
// test carries on after an empty box.
void ExpectBoxesAgree(const PixelBox& drawn, const PixelBox& projected) {
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.minX, projected.minX, 1);
    EXPECT_NEAR(drawn.maxX, projected.maxX, 1);
    EXPECT_NEAR(drawn.minY, projected.minY, 1);
    EXPECT_NEAR(drawn.maxY, projected.maxY, 1);
}

// The parameter is the GL flavour the context is made with, so each TEST_P of this suite runs once
// per API.
class SkyOnEachApi : public ::testing::TestWithParam<GlApi> {};

INSTANTIATE_TEST_SUITE_P(Sky, SkyOnEachApi, ::testing::Values(GlApi::Core33, GlApi::Gles30),
                         [](const auto& info) {
                             // The returned text becomes the last part of the test's name.
                             // GoogleTest accepts only letters, digits and underscores there, and
                             // the names must differ.
                             return info.param == GlApi::Core33 ? "GL33" : "GLES30";
                         });

TEST_P(SkyOnEachApi, TopAndBottomRowsMatchTheGradientEnds) {
    Headless h({320, 180}, GetParam());
    Color top{0.2f, 0.45f, 0.85f}, bottom{0.95f, 0.75f, 0.55f};
    Environment env;
    env.sky = SkyMaterial(top, bottom);
    // Both scales run on the same renderer, so the second pass also covers a change of render size
    // between frames.
    for (float scale : {1.0f, 0.5f}) {
        RenderSettings settings;
        settings.renderScale = scale;
        h.renderer->SetSettings(settings);
        Image image = h.Draw(OrthoCamera(h.Size()), {}, env, "sky");
        SCOPED_TRACE("render scale " + std::to_string(scale));
        for (int x = 0; x < image.width; x += 7) {
            // The centre of the top row lies slightly inside the gradient: at 180 rows it is 179.5
            // / 180 of the way up, which shifts red by about 0.002, well within 0.02.
            EXPECT_LT(ColorDistance(image.At(x, image.height - 1), top), 0.02f) << "x " << x;
            EXPECT_LT(ColorDistance(image.At(x, 0), bottom), 0.02f) << "x " << x;
        }
        // Row 90 of 180 is practically halfway up, so red, for example, should be near (0.95 +
        // 0.2) / 2 = 0.575. This catches a gradient with correct ends but a wrong course between
        // them.
        Color middle = math::Lerp(bottom, top, 0.5f);
        EXPECT_LT(ColorDistance(image.At(image.width / 2, image.height / 2), middle), 0.02f);
    }
}

TEST(Gles30, EveryShaderAndVariantDrawsTheSameAsOnDesktopGl) {
    // Every built-in shader, with and without shadow map and texture, every post pass and
    // the interface's must also build and run as GLES 3.0.
    auto picture = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 200),
                                             TextureFilter::Linear, TextureWrap::Repeat);
    auto textured = LitMaterial();
    textured->SetTexture("_MainTex", picture);
    auto glass = UnlitMaterial({0.3f, 0.8f, 0.9f, 0.5f}, BlendMode::Alpha);
    glass->SetTexture("_MainTex", picture);
    auto spark = std::make_shared<Material>("Particle", BlendMode::Additive);
    // Components above 1 only keep their full value in an HDR target, which the settings below
    // switch on.
    spark->SetColor("_Color", {3, 2, 1});
    spark->SetCull(CullMode::Off);
    auto background = std::make_shared<Material>("Background", BlendMode::Alpha);
    background->SetTexture("_MainTex", picture);
    background->SetColor("_Color", {1, 1, 1, 0.3f});
    std::vector<DrawItem> items = ToyBlock();
    items.push_back(
        {MakeBox(Vec3(2)), 0, textured, math::TRS({-8, 1, 4}, math::Identity(), Vec3(1))});
    items.push_back({MakeQuad(Vec2(3)), 0, glass, math::TRS({4, 2, 2}, math::Identity(), Vec3(1))});
    items.push_back({MakeQuad(Vec2(2)), 0, spark, math::TRS({0, 4, 2}, math::Identity(), Vec3(1))});
    Environment env = DaySky();
    env.background = background;

    // The interface over it: a half-transparent white panel at the lower left.
    UiDrawList panel;
    panel.screenSize = {320, 180};
    // The corners are given in pixels of the 320 by 180 screen. Every vertex has the same texture
    // coordinate, since the sprite is a single texel.
    for (Vec2 corner : {Vec2(0, 0), Vec2(0, 40), Vec2(80, 40), Vec2(80, 0)})
        panel.vertices.push_back({corner, Vec2(0.5f), {1, 1, 1, 0.5f}});
    // Two triangles share the diagonal from corner 0 to corner 2. The batch's indexCount must
    // cover all six indices, or part of the panel would be missing.
    panel.indices = {0, 1, 2, 0, 2, 3};
    UiBatch& white = panel.batches.emplace_back();
    // One opaque white texel of four bytes, so the panel's half transparency comes from the vertex
    // colours alone.
    white.texture = std::make_shared<Sprite>("white", 1, 1, std::vector<uint8_t>(4, 255));
    white.indexCount = 6;

    RenderSettings settings;
    settings.hdr = true;
    settings.batchVertexLimit = 0; // every item its own draw, so each variant runs
    // Filled with the profile in the outer loop and the API in the inner one: Rich GL, Rich GLES,
    // Light GL, Light GLES. The comparison below relies on each even index being followed by its
    // GLES partner.
    std::vector<Image> images;
    for (PostProfile profile : {PostProfile::Rich, PostProfile::Light})
        for (GlApi api : {GlApi::Core33, GlApi::Gles30}) {
            Headless h({320, 180}, api);
            settings.profile = profile;
            h.renderer->SetSettings(settings);
            h.Draw(CityCamera(h.Size()), items, env,
                   api == GlApi::Core33 ? "all_gl33" : "all_gles30");
            // One draw per item also proves that none was culled or rejected, which would
            // otherwise leave its shader untested while the pictures still agreed.
            EXPECT_EQ(h.stats.sceneDrawCalls, int(items.size()));
            UiPainter painter(*h.context);
            EXPECT_EQ(painter.Draw(panel, h.context->Backbuffer()), 1);
            // The image Draw returned was made before the panel was painted, so the backbuffer has
            // to be read again to include the interface.
            images.push_back(ReadPixels(h.context->Backbuffer()));
        }
    for (size_t k = 0; k < images.size(); k += 2) {
        int different = 0;
        for (int y = 0; y < images[k].height; ++y)
            for (int x = 0; x < images[k].width; ++x)
                different += ColorDistance(images[k].At(x, y), images[k + 1].At(x, y)) > 0.05f;
        // At 320 by 180 this is 57,600 / 200 = 288, so fewer than 288 pixels, half a percent, may
        // differ by more than 0.05.
        EXPECT_LT(different, images[k].width * images[k].height / 200);
    }
}

class CubeOnEachProjection : public ::testing::TestWithParam<ProjectionType> {};

INSTANTIATE_TEST_SUITE_P(Renderer, CubeOnEachProjection,
                         ::testing::Values(ProjectionType::Orthographic,
                                           ProjectionType::Perspective),
                         [](const auto& info) {
                             return info.param == ProjectionType::Perspective ? "Perspective"
                                                                              : "Orthographic";
                         });

TEST_P(CubeOnEachProjection, RedCubeIsDrawnWhereTheCameraMathPutsIt) {
    Headless h;
    Environment env;
    env.sky = SkyMaterial({0.3f, 0.5f, 0.9f}, {0.8f, 0.9f, 1.0f});
    std::vector<DrawItem> items{{MakeBox(Vec3(1)), 0, UnlitMaterial({1, 0, 0})}};
    CameraView camera = OrthoCamera(h.Size());
    // Only the projection type changes; position, rotation and the other camera values stay those
    // of OrthoCamera.
    camera.projection = GetParam();
    Image image = h.Draw(camera, items, env, "cube_centre");
    EXPECT_TRUE(IsRed(image.At(h.Size().x / 2, h.Size().y / 2)));
    ExpectBoxesAgree(FindPixels(image, IsRed), ProjectedBox(camera, WorldBounds(items[0])));

    // Moving the camera right and down shifts the cube left and up in the picture, so a wrong sign
    // on either axis shows.
    camera.position += Vec3(2.5f, -1.0f, 0);
    camera.rotation = math::Euler(0, 10, 0);
    image = h.Draw(camera, items, env, "cube_moved");
    Vec3 p = camera.WorldToScreenPoint(Vec3(0));
    EXPECT_TRUE(IsRed(image.At(int(p.x), int(p.y))));
    // The old position must no longer be red, which rules out a frame that ignored the moved
    // camera.
    EXPECT_FALSE(IsRed(image.At(h.Size().x / 2, h.Size().y / 2)));
    if (GetParam() == ProjectionType::Orthographic) // a turned perspective box is no rectangle
        ExpectBoxesAgree(FindPixels(image, IsRed), ProjectedBox(camera, WorldBounds(items[0])));
}

TEST(RenderScale, HalfScaleDrawsAtHalfResolutionAndStillFillsThePicture) {
    Headless h({320, 180});
    Environment env;
    env.sky = SkyMaterial({0.2f, 0.4f, 0.8f}, {0.9f, 0.9f, 0.9f});
    std::vector<DrawItem> items{{MakeBox(Vec3(2)), 0, UnlitMaterial({1, 0, 0})}};
    CameraView camera = OrthoCamera(h.Size());
    Image full = h.Draw(camera, items, env);
    EXPECT_EQ(h.stats.renderSize, IVec2(320, 180));

    RenderSettings settings;
    settings.renderScale = 0.5f;
    h.renderer->SetSettings(settings);
    Image half = h.Draw(camera, items, env, "render_scale_half");
    EXPECT_EQ(h.stats.renderSize, IVec2(160, 90));
    PixelBox a = FindPixels(full, IsRed), b = FindPixels(half, IsRed);
    // At half scale one rendered pixel covers two pixels of the output, so an edge can shift by up
    // to about two.
    EXPECT_NEAR(a.minX, b.minX, 2);
    EXPECT_NEAR(a.maxX, b.maxX, 2);
    EXPECT_NEAR(a.minY, b.minY, 2);
    EXPECT_NEAR(a.maxY, b.maxY, 2);
    // Nothing of the clear colour shows: the upscaled picture covers the whole target.
    PixelBox unfilled =
        FindPixels(half, [&](const Color& c) { return ColorDistance(c, env.clearColor) < 0.02f; });
    EXPECT_TRUE(unfilled.Empty());

    // Out-of-range and non-finite settings are brought back into range, never drawn raw.
    settings.renderScale = 0.01f;
    settings.bloomIntensity = std::nanf("");
    h.renderer->SetSettings(settings);
    h.Draw(camera, items, env);
    // 0.01 taken literally would leave about 3 by 1 pixels. The expected 80 by 45 is a quarter of
    // 320 by 180, the lowest scale this test expects.
    EXPECT_EQ(h.stats.renderSize, IVec2(80, 45));
    // NaN compares unequal even to itself, so this passes only if the stored value was replaced by
    // the default.
    EXPECT_EQ(h.renderer->Settings().bloomIntensity, RenderSettings().bloomIntensity);
    settings.renderScale = std::nanf("");
    h.renderer->SetSettings(settings);
    h.Draw(camera, items, env);
    // A NaN scale falls back to full size, not to the lower limit that a too small number gets.
    EXPECT_EQ(h.stats.renderSize, IVec2(320, 180));
}

TEST(Renderer, CombinedMeshDrawsLikeItsPartsInOneCall) {
    Headless h;
    auto material = LitMaterial();
    std::vector<DrawItem> separate;
    std::vector<CombineEntry> entries;
    for (int i = 0; i < 12; ++i) {
        // Heights cycle through 0.5, 0.7, 0.9 and 1.1, and each box has its own colour. The colour
        // belongs to the mesh and not the material, so all parts can share one material and be
        // combined.
        auto box = MakeBox(Vec3(0.8f, 0.5f + 0.2f * float(i % 4), 0.8f),
                           Color(0.3f + 0.05f * float(i), 0.5f, 0.7f));
        // Lays the boxes out in four columns and three rows; i / 4 is an integer division. For i =
        // 6 that is column 2, row 1, at x = 0.75, y = 0, turned by 60 degrees.
        Mat4 world = math::TRS({float(i % 4) * 1.5f - 2.25f, float(i / 4) * 1.5f - 1.5f, 0},
                               math::Euler(10.0f * float(i), 20, 0), Vec3(1));
        separate.push_back({box, 0, material, world});
        entries.push_back({box, world});
    }
    CameraView camera = OrthoCamera(h.Size(), 3);
    Environment env = DaySky();
    RenderSettings settings;
    settings.batchVertexLimit = 0; // the parts one by one, as they were before combining
    h.renderer->SetSettings(settings);
    Image a = h.Draw(camera, separate, env, "combine_separate");
    // A copy, because the next Draw overwrites h.stats.
    FrameStats separateStats = h.stats;
    // The world matrices are already worked into the combined vertices, so this item names none of
    // its own.
    std::vector<DrawItem> combined{{CombineMeshes(entries), 0, material}};
    Image b = h.Draw(camera, combined, env, "combine_combined");
    EXPECT_EQ(separateStats.drawCalls, 13); // sky + 12
    EXPECT_EQ(h.stats.drawCalls, 2);
    EXPECT_EQ(h.stats.triangles, separateStats.triangles);
    int different = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            different += ColorDistance(a.At(x, y), b.At(x, y)) > 0.02f;
    // Leaves room for a few edge pixels, where separately transformed and pre-transformed vertices
    // can round differently.
    EXPECT_LE(different, 20);
}

TEST(Renderer, CullingCountsOnlyWhatTheCameraSeesOnItsLayers) {
    Headless h;
    auto material = UnlitMaterial({1, 0, 0});
    auto box = MakeBox();
    std::vector<DrawItem> items{
        {box, 0, material, math::TRS({0, 0, 0}, math::Identity(), Vec3(1)), 0},
        {box, 0, material, math::TRS({100, 0, 0}, math::Identity(), Vec3(1)), 0}, // off screen
        {box, 0, material, math::TRS({2, 0, 0}, math::Identity(), Vec3(1)), 5},
        {nullptr, 0, material}, // no mesh
        {box, 0, nullptr},      // no material
    };
    CameraView camera = OrthoCamera(h.Size());
    h.Draw(camera, items, {});
    // Items 0 and 2 remain. The others drop out for being 100 units to the side, having no mesh
    // and having no material.
    EXPECT_EQ(h.stats.visibleRenderers, 2);
    // The values are indices into the items passed to Draw, so gaps show what was skipped.
    EXPECT_EQ(h.renderer->LastVisible(), (std::vector<size_t>{0, 2}));
    // Two boxes of six faces with two triangles each.
    EXPECT_EQ(h.stats.triangles, 24);
    // Clears only bit 5, which hides item 2 on layer 5 and leaves layer 0 visible.
    camera.cullingMask = ~(1u << 5);
    h.Draw(camera, items, {});
    EXPECT_EQ(h.stats.visibleRenderers, 1);
    // Moving the far box into view makes it count again.
    items[1].world = math::TRS({-2, 0, 0}, math::Identity(), Vec3(1));
    // The mask still excludes layer 5, so item 2 stays out while item 1 joins item 0.
    EXPECT_EQ(CullItems(camera, items), (std::vector<size_t>{0, 1}));
}

TEST(Renderer, TransparentItemsBlendBackToFrontWhateverTheirOrder) {
    Headless h;
    auto quad = MakeQuad(Vec2(4));
    auto near = UnlitMaterial({0, 0, 1, 0.5f}, BlendMode::Alpha);
    auto far = UnlitMaterial({1, 0, 0, 0.5f}, BlendMode::Alpha);
    Mat4 nearAt = math::TRS({0, 0, -1}, math::Identity(), Vec3(1));
    Mat4 farAt = math::TRS({0, 0, 1}, math::Identity(), Vec3(1));
    Environment env;
    env.clearColor = Color::Black();
    // Both submission orders must give the same pixel. Blending in the wrong order would swap the
    // results to red 0.5 and blue 0.25.
    for (bool nearFirst : {true, false}) {
        std::vector<DrawItem> items{{quad, 0, far, farAt}, {quad, 0, near, nearAt}};
        if (nearFirst)
            std::swap(items[0], items[1]);
        Color c = h.Draw(OrthoCamera(h.Size()), items, env).At(160, 90);
        // Red at half over black, then blue at half over that.
        EXPECT_NEAR(c.r, 0.25f, 0.02f) << nearFirst;
        EXPECT_NEAR(c.b, 0.5f, 0.02f) << nearFirst;
    }
}

TEST(Renderer, LightingFollowsKeyLightGlobalIntensityAndEmission) {
    Headless h;
    auto quad = MakeQuad(Vec2(4));
    auto material = LitMaterial({0.8f, 0.8f, 0.8f});
    std::vector<DrawItem> items{{quad, 0, material}};
    CameraView camera = OrthoCamera(h.Size());
    Environment env;
    // Captures by reference and draws a new frame on each call, so it picks up whatever the lines
    // before it changed in the environment, the material or the globals.
    auto brightness = [&] {
        Color c = h.Draw(camera, items, env).At(160, 90);
        return c.r + c.g + c.b;
    };
    env.light.direction = {0, 0, 1}; // straight onto the quad's face
    float lit = brightness();
    env.light.direction = {0, 0, -1}; // from behind: ambient only
    float unlit = brightness();
    EXPECT_GT(lit, unlit + 0.5f);

    h.renderer->Globals().SetFloat("_LightIntensity", 0.5f);
    // With the light behind the quad only ambient is left, so this shows that the global factor
    // scales ambient light as well.
    EXPECT_NEAR(brightness(), unlit * 0.5f, 0.03f);
    material->SetFloat("_LightIntensity", 1.0f); // a material's own value wins
    // The global is still 0.5 here, so getting the full value back proves that the material's
    // setting takes precedence.
    EXPECT_NEAR(brightness(), unlit, 0.03f);

    env.ambient = {Color::Black(), Color::Black()};
    EXPECT_LT(brightness(), 0.02f);
    material->SetFloat("_EmissionAmount", 0.5f);
    // Ambient is black and the light comes from behind, so emission is the only source: 0.8 times
    // 0.5 in each of three channels gives 1.2.
    EXPECT_NEAR(brightness(), 3 * 0.8f * 0.5f, 0.03f);
}

TEST(Renderer, ChangedMeshIsUploadedAgain) {
    Headless h;
    auto quad = MakeQuad(Vec2(4), {1, 0, 0});
    std::vector<DrawItem> items{{quad, 0, UnlitMaterial(Color::White())}};
    CameraView camera = OrthoCamera(h.Size());
    EXPECT_TRUE(IsRed(h.Draw(camera, items, {}).At(160, 90)));
    // Changes the same Mesh object that was just drawn. A renderer that kept using its earlier
    // upload would still show red, which the two checks below would catch.
    quad->SetColors(std::vector<Color>(quad->VertexCount(), Color(0, 1, 0)));
    Color c = h.Draw(camera, items, {}).At(160, 90);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_LT(c.r, 0.1f);
}

TEST(Renderer, IndicesOfEitherWidthReachTheirVertices) {
    Headless h;
    CameraView camera = OrthoCamera(h.Size());
    auto material = UnlitMaterial(Color::White());
    // 16-bit indices reach at most 65,535. With 70,000 unused vertices in front, Auto has to
    // choose 32 bits; cut to 16 bits, index 70,000 would become 4,464 and point into the unused
    // ones.
    struct Case {
        size_t unused; // vertices before the quad's, which no triangle uses
        IndexFormat format;
    };
    for (const Case& c : {Case{0, IndexFormat::UInt16}, Case{0, IndexFormat::UInt32},
                          Case{70'000, IndexFormat::Auto}}) {
        auto quad = MakeQuad(Vec2(4), {1, 0, 0});
        auto mesh = std::make_shared<Mesh>("padded");
        // The padding vertices all sit at the origin and are blue, so triangles that wrongly use
        // them collapse or lose their red.
        std::vector<Vec3> positions(c.unused, Vec3(0));
        positions.insert(positions.end(), quad->Positions().begin(), quad->Positions().end());
        mesh->SetPositions(std::move(positions));
        std::vector<Color> colors(c.unused, Color(0, 0, 1));
        colors.insert(colors.end(), quad->Colors().begin(), quad->Colors().end());
        mesh->SetColors(std::move(colors));
        std::vector<uint32_t> indices = quad->Indices();
        // Moves each index past the padding to keep it on the quad's own vertices. The list is a
        // copy, so the quad itself stays unchanged.
        for (uint32_t& i : indices)
            i += uint32_t(c.unused);
        mesh->SetIndices(std::move(indices));
        mesh->SetIndexFormat(c.format);
        SCOPED_TRACE(std::to_string(c.unused) + " unused, 32-bit " +
                     std::to_string(mesh->ResolvedIndexFormat() == IndexFormat::UInt32));
        Image image = h.Draw(camera, {{mesh, 0, material}}, {});
        EXPECT_TRUE(IsRed(image.At(160, 90)));
        EXPECT_EQ(h.stats.triangles, 2);
    }
}

TEST(Renderer, BadInputIsReportedAndSkipped) {
    Headless h;
    std::vector<std::string> errors;
    // The sink refers to the local errors vector, so the previous one must be put back before this
    // test ends. It ignores the level, so a message of any level counts towards the total.
    log::Sink previous =
        log::SetSink([&](log::Level, const std::string& m) { errors.push_back(m); });
    auto broken = MakeQuad();
    broken->SetIndices({0, 1, 9});
    auto material = UnlitMaterial({1, 0, 0});
    auto unknown = std::make_shared<Material>("NoSuchShader");
    std::vector<DrawItem> items{{broken, 0, material}, {MakeQuad(), 0, unknown}};
    h.Draw(OrthoCamera(h.Size()), items, {});
    // Neither item reaches a draw call: one has an index beyond its vertices, the other a shader
    // name that is not registered.
    EXPECT_EQ(h.stats.drawCalls, 0);
    CameraView bad = OrthoCamera(h.Size());
    bad.viewport.width = 0;
    h.Draw(bad, items, {});
    log::SetSink(previous);
    auto logged = [&](const char* what) {
        return std::count_if(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find(what) != std::string::npos;
        });
    };
    // The exact total also rules out extra messages; the searches below then tie one message to
    // each of the three faults.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(logged("uses vertex 9"), 1);
    EXPECT_EQ(logged("NoSuchShader"), 1);
    EXPECT_EQ(logged("viewport"), 1);
    // Source that cannot compile throws at registration, unlike faulty items and cameras, which
    // are logged and skipped while drawing.
    EXPECT_THROW(h.renderer->RegisterShader("Bad", {"void main() {", "", {}}), std::runtime_error);
}

TEST(Renderer, TexturedMaterialsSampleTheirPicture) {
    Headless h({320, 180});
    auto picture = std::make_shared<Texture>(
        2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}, TextureFilter::Nearest);
    auto quad = MakeQuad(Vec2(4));
    for (const char* shader : {"Unlit", "Lit"}) {
        auto material = std::make_shared<Material>(shader);
        material->SetTexture("_MainTex", picture);
        Environment env;
        // White ambient and no key light let the Lit shader return the picture's own colours, so
        // the same checks serve both shaders.
        env.ambient = {Color::White(), Color::White()};
        env.light.intensity = 0;
        CameraView camera = OrthoCamera(h.Size());
        Image image = h.Draw(camera, {{quad, 0, material}}, env);
        // The quad reaches from -2 to 2, so x = -1 and x = 1 are the middles of its halves, each
        // well inside one of the two texels.
        Vec3 left = camera.WorldToScreenPoint({-1, 0, 0});
        Vec3 right = camera.WorldToScreenPoint({1, 0, 0});
        EXPECT_TRUE(IsRed(image.At(int(left.x), int(left.y)))) << shader;
        EXPECT_GT(image.At(int(right.x), int(right.y)).b, 0.9f) << shader;
    }
}

TEST(Renderer, BackgroundPictureCoversTheViewport) {
    Headless h({320, 180});
    auto picture = std::make_shared<Texture>(
        2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}, TextureFilter::Nearest);
    auto background = std::make_shared<Material>("Background");
    background->SetTexture("_MainTex", picture);
    Environment env;
    env.background = background;
    Image image = h.Draw(OrthoCamera(h.Size()), {}, env);
    // Pixels 10 and 310 of 320 lie close to the left and right edges, so finding both colours
    // there shows the picture stretched over the width.
    EXPECT_TRUE(IsRed(image.At(10, 90)));
    Color right = image.At(310, 90);
    EXPECT_GT(right.b, 0.9f);
    EXPECT_LT(right.r, 0.1f);
}

// A shadowed, bloomed frame is the same the first time and the second: no pass may read a
// texture another pass has not finished setting up.
TEST(RichProfile, RepeatsExactly) {
    Headless h({320, 180});
    RenderSettings rich;
    rich.profile = PostProfile::Rich;
    rich.hdr = true;
    h.renderer->SetSettings(rich);
    CameraView camera = CityCamera(h.Size());
    Image first = h.Draw(camera, ToyBlock(), DaySky(), "rich_first");
    Image second = h.Draw(camera, ToyBlock(), DaySky());
    // Compares the raw pixel data without tolerance, so a difference in a single channel fails.
    EXPECT_EQ(first.rgba, second.rgba);
}

TEST(RichProfile, KeyLightCastsShadowsThatTheLightProfileHasNot) {
    Headless h({160, 160});
    auto material = LitMaterial({0.8f, 0.8f, 0.8f});
    std::vector<DrawItem> items{
        {MakeBox({20, 0.2f, 20}), 0, material, math::TRS({0, -0.1f, 0}, math::Identity(), Vec3(1))},
        {MakeBox(Vec3(1)), 0, material, math::TRS({0, 2, 0}, math::Identity(), Vec3(1))},
    };
    CameraView camera = OrthoCamera(h.Size(), 5);
    camera.position = {0, 10, 0};
    camera.rotation = math::Euler(90, 0, 0); // looking straight down
    Environment env;
    env.light.direction = glm::normalize(Vec3(1, -1, 0)); // shadow lands 2 units towards +x
    // The box spans heights 1.5 to 2.5, so light at 45 degrees puts its shadow on the floor from x
    // = 1 to x = 3. Seen from above the box covers only -0.5 to 0.5, so it does not hide the point
    // at x = 2.
    Vec3 shadowed = camera.WorldToScreenPoint({2, 0, 0});
    Vec3 open = camera.WorldToScreenPoint({-3, 0, 2});
    auto brightness = [](const Image& image, const Vec3& at) {
        Color c = image.At(int(at.x), int(at.y));
        return c.r + c.g + c.b;
    };
    RenderSettings settings;
    settings.profile = PostProfile::Light;
    h.renderer->SetSettings(settings);
    Image plain = h.Draw(camera, items, env, "shadow_light_profile");
    settings.profile = PostProfile::Rich;
    // Neutral grading keeps the Rich picture comparable with the Light one, which the check of the
    // open floor below depends on.
    settings.grading = {1, 1, 1, Color::White()};
    h.renderer->SetSettings(settings);
    Image rich = h.Draw(camera, items, env, "shadow_rich_profile");
    EXPECT_NEAR(brightness(plain, shadowed), brightness(plain, open), 0.03f);
    EXPECT_NEAR(brightness(rich, open), brightness(plain, open), 0.03f);
    EXPECT_LT(brightness(rich, shadowed), brightness(rich, open) - 0.3f);
}

TEST(RichProfile, BloomSpreadsHdrLightBeyondItsObject) {
    Headless h({320, 180});
    auto glow = UnlitMaterial({6, 5, 4});
    std::vector<DrawItem> items{{MakeBox(Vec3(1)), 0, glow}};
    Environment env;
    env.clearColor = Color::Black();
    RenderSettings settings;
    settings.hdr = true;
    settings.profile = PostProfile::Light;
    h.renderer->SetSettings(settings);
    CameraView camera = OrthoCamera(h.Size());
    // The box ends at x = 0.5, so this point is 0.7 units outside it and gets light only if bloom
    // spreads it there.
    Vec3 beside = camera.WorldToScreenPoint({1.2f, 0, 0});
    Image plain = h.Draw(camera, items, env);
    settings.profile = PostProfile::Rich;
    h.renderer->SetSettings(settings);
    Image bloomed = h.Draw(camera, items, env, "bloom");
    EXPECT_LT(plain.At(int(beside.x), int(beside.y)).r, 0.05f);
    EXPECT_GT(bloomed.At(int(beside.x), int(beside.y)).r, 0.15f);
    // Tone mapping rolls the HDR core off to white instead of clipping one channel.
    Color core = plain.At(160, 90);
    EXPECT_GT(core.b, 0.9f);
}

TEST(LightProfile, ToneMappingLeavesOrdinaryColoursAlone) {
    Headless h({64, 64});
    Environment env;
    // Both ends of the gradient have the same colour, so the sky is flat and the choice of pixel
    // does not matter.
    env.sky = SkyMaterial({0.5f, 0.3f, 0.6f}, {0.5f, 0.3f, 0.6f});
    RenderSettings settings;
    settings.profile = PostProfile::Light;
    h.renderer->SetSettings(settings);
    Color c = h.Draw(OrthoCamera(h.Size()), {}, env).At(32, 32);
    EXPECT_LT(ColorDistance(c, {0.5f, 0.3f, 0.6f}), 0.01f);
}

} // namespace
} // namespace sm::test
