/*
 * Renders a block of objects with a burst of particles through the rich profile and follows the
 * frame to disk: it is saved as a PNG, measured, then removed. Two writes that must fail come
 * last.
 */
#include "Headless.h"
#include "Scenes.h"

#include "engine/render/Particles.h"

#include <stb_image.h>

#include <filesystem>

namespace sm::test {
namespace {

TEST(Screenshot, RichFrameOfAToyBlockIsWrittenAsPng) {
    Headless h({640, 360});
    RenderSettings settings;
    settings.profile = PostProfile::Rich;
    settings.hdr = true;
    h.renderer->SetSettings(settings);
    std::vector<DrawItem> items = ToyBlock();

    ParticleSettings fire;
    // With 60 at once, no rate, and the 0.5 seconds simulated below staying under the shortest
    // life of 0.8, the burst is still whole when drawn.
    fire.bursts = {{0, 60}};
    fire.rateOverTime = 0;
    fire.startSpeed = {1, 4};
    fire.startSize = {0.8f, 1.6f};
    fire.startLifetime = {0.8f, 1.2f};
    fire.startColor = ColorRange({4, 2.4f, 1.0f}, {3, 1.2f, 0.3f});
    fire.colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {0.6f, 0.2f, 0.1f, 0}}};
    fire.shape.radius = 0.5f;
    ParticleEmitter blast(fire);
    // A fixed seed, so the burst does not change from run to run.
    Random random(7);
    Mat4 at = math::TRS({0, 3, 4}, math::Identity(), Vec3(1));
    blast.Play();
    blast.Update(0.3f, at, random);
    blast.Update(0.2f, at, random);
    CameraView camera = CityCamera(h.Size());
    // Built after the updates and before Item(), so that the item shows the burst at 0.5 seconds
    // as seen by this camera.
    blast.BuildMesh(camera, at);
    items.push_back(blast.Item());

    h.Draw(camera, items, DaySky());
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/toy_block.png";
    // Saves the frame that Draw left in the backbuffer; the checks below need the file, so a
    // failure ends the test here.
    ASSERT_TRUE(SaveScreenshot(h.context->Backbuffer(), path));
    if (const char* keep = std::getenv("SMITHEREENS_RENDER_SHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/toy_block.png",
                                   std::filesystem::copy_options::overwrite_existing);
    int w = 0, hgt = 0, channels = 0;
    ASSERT_TRUE(stbi_info(path.c_str(), &w, &hgt, &channels));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hgt, 360);
    EXPECT_EQ(channels, 4);
    std::filesystem::remove(path);

    std::string error;
    // The folder does not exist, so saving must report failure and name the path.
    EXPECT_FALSE(SaveScreenshot(h.context->Backbuffer(), dir + "/no/such/dir/x.png", &error));
    EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
    EXPECT_FALSE(WritePng(dir + "/empty.png", Image{}, &error));
}

} // namespace
} // namespace sm::test
