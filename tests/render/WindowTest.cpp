#include "Headless.h"

#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sm::test {
namespace {

TEST(ParseWindowSize, AcceptsWidthByHeightOnly) {
    EXPECT_EQ(ParseWindowSize("1280x720"), IVec2(1280, 720));
    EXPECT_EQ(ParseWindowSize("640X480"), IVec2(640, 480));
    for (const char* bad : {"", "1280", "x720", "1280x", "12a0x720", "0x720", "-5x5", "1280x720x3",
                            "99999x10", " 1280x720"}) {
        std::string error;
        EXPECT_FALSE(ParseWindowSize(bad, &error)) << bad;
        EXPECT_NE(error.find("window size"), std::string::npos) << bad;
    }
}

// A real SDL window on SDL's offscreen video driver (EGL underneath), so the window path
// runs on machines with no display.
class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }
    void TearDown() override { SDL_Quit(); } // also frees the hints
};

TEST_F(OffscreenWindow, DrawsASkyIntoTheWindowAndTogglesFullscreen) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL's EGL loading on the offscreen driver leaks a few blocks of its own (a bare C
    // program that opens and closes such a window does too); they are not ours to report.
    __lsan::ScopedDisabler sdlLeaks;
#endif
    WindowOptions options;
    options.size = {320, 200};
    options.title = "render test";
    Window window(options);
    auto context = GlContext::CreateForWindow(window);
    EXPECT_EQ(context->Api(), GlApi::Core33);
    EXPECT_EQ(window.Size(), IVec2(320, 200));
    EXPECT_EQ(context->Backbuffer().framebuffer, 0u);
    EXPECT_EQ(context->Backbuffer().size, window.DrawableSize());
    {
        Renderer renderer(*context);
        Environment env;
        env.sky = SkyMaterial({0, 0, 1}, {1, 0, 0});
        CameraView camera = OrthoCamera(context->Backbuffer().size);
        renderer.Render(camera, {}, env, context->Backbuffer());
        Image image = ReadPixels(context->Backbuffer());
        EXPECT_GT(image.At(10, image.height - 1).b, 0.95f);
        EXPECT_GT(image.At(10, 0).r, 0.95f);
        context->Present();
    }
    EXPECT_TRUE(window.SetFullscreen(true));
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_TRUE(window.ToggleFullscreen());
    EXPECT_FALSE(window.IsFullscreen());
    window.SetSize({400, 300});
    EXPECT_EQ(window.Size(), IVec2(400, 300));
}

TEST(HeadlessContext, RefusesBadSizesAndResizesItsBackbuffer) {
    EXPECT_THROW(GlContext::CreateHeadless({{0, 10}}), std::invalid_argument);
    auto context = GlContext::CreateHeadless({{64, 32}});
    EXPECT_EQ(context->Backbuffer().size, IVec2(64, 32));
    EXPECT_NE(context->Backbuffer().framebuffer, 0u);
    context->Resize({128, 16});
    EXPECT_EQ(context->Backbuffer().size, IVec2(128, 16));
    EXPECT_EQ(ReadPixels(context->Backbuffer()).width, 128);
    // Two contexts at once, each current in turn, both still usable.
    auto other = GlContext::CreateHeadless({{8, 8}, GlApi::Gles30});
    EXPECT_EQ(other->Api(), GlApi::Gles30);
    EXPECT_NE(other->ShaderHeader().find("300 es"), std::string::npos);
    context->MakeCurrent();
    EXPECT_EQ(ReadPixels(context->Backbuffer()).width, 128);
}

} // namespace
} // namespace sm::test
