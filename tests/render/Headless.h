/*
 * Sets up an off-screen GL context and renderer for a test and supplies ready cameras, materials
 * and colour checks. A test passes a camera, draw items and an environment to Headless::Draw and
 * gets the backbuffer's pixels back as an Image. That frame's figures stay in stats until the next
 * draw.
 */
#pragma once
// A real headless renderer for tests: EGL surfaceless context, renderer, and helpers that
// draw a frame and read it back. Set SMITHEREENS_RENDER_SHOTS=<dir> to keep every frame a
// test names as a PNG there, for looking at.

#include "engine/render/GlContext.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sm::test {

inline CameraView OrthoCamera(IVec2 size, float orthoSize = 5) {
    CameraView c;
    c.projection = ProjectionType::Orthographic;
    c.orthographicSize = orthoSize;
    c.position = {0, 0, -10};
    c.nearClip = 0.1f;
    c.farClip = 100;
    c.viewport = {0, 0, float(size.x), float(size.y)};
    return c;
}

// At the plane z = 0, 10 units off, 60 degrees shows 5.77 units up and down against the
// orthographic 5, so both cameras frame much the same scene.
inline CameraView PerspectiveCamera(IVec2 size, float fov = 60) {
    CameraView c = OrthoCamera(size);
    c.projection = ProjectionType::Perspective;
    c.fieldOfView = fov;
    return c;
}

inline std::shared_ptr<Material> SkyMaterial(const Color& top, const Color& bottom) {
    auto m = std::make_shared<Material>("Sky");
    m->SetColor("_Color1", top);
    m->SetColor("_Color2", bottom);
    return m;
}

inline std::shared_ptr<Material> UnlitMaterial(const Color& c,
                                               BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>("Unlit", blend);
    m->SetColor("_Color", c);
    return m;
}

// The largest difference in one channel, with alpha ignored: (1, 0.5, 0) against (0.9, 0.5, 0.2)
// gives 0.2.
inline float ColorDistance(const Color& a, const Color& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

inline bool IsRed(const Color& c) {
    return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
}

struct Headless {
    explicit Headless(IVec2 size = {320, 180}, GlApi api = GlApi::Core33)
        : context(GlContext::CreateHeadless({size, api})),
          renderer(std::make_unique<Renderer>(*context)) {}
    // The renderer was built on the context, so it has to go while the context still exists.
    ~Headless() { renderer.reset(); }

    IVec2 Size() const { return context->Backbuffer().size; }

    Image Draw(const CameraView& camera, const std::vector<DrawItem>& items, const Environment& env,
               const std::string& shotName = {}) {
        stats = renderer->Render(camera, items, env, context->Backbuffer());
        Image image = ReadPixels(context->Backbuffer());
        // An unset variable or an empty name writes nothing, and a failed write does not fail the
        // test.
        if (const char* dir = std::getenv("SMITHEREENS_RENDER_SHOTS"); dir && !shotName.empty())
            WritePng(std::string(dir) + "/" + shotName + ".png", image);
        return image;
    }

    // Declared before the renderer because members are built in this order and the renderer needs
    // *context.
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    FrameStats stats;
};

} // namespace sm::test
