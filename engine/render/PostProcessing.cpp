/*
 * Takes the rendered scene texture to its final target, adding glow, tone mapping and colour
 * grading as the profile asks. EnsureScene() must have provided the scene target, and the scene
 * must be drawn into it, before Composite() reads it. Composite() runs Bloom() first when needed,
 * then draws one full-screen triangle that combines both textures.
 */
#include "engine/render/PostProcessing.h"

#include <algorithm>

namespace sm {

namespace {

constexpr int kMaxBloomLevels = 3;
constexpr float kBloomScatter = 0.75f; // share of the wider levels in each narrower one

} // namespace

FullscreenTriangle::FullscreenTriangle() : emptyVao_(gl::MakeVertexArray()) {}

void FullscreenTriangle::Draw(FrameStats& stats) const {
    // No vertex buffers are attached; the vertex shader has only the vertex index to place the
    // three corners with.
    glBindVertexArray(emptyVao_.Get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

PostProcessor::PostProcessor(ShaderVariants& shaders, bool floatTargets)
    : floatTargets_(floatTargets),
      prefilter_(shaders.CompilePass("BloomPrefilter", shaders::kBloomPrefilterFragment)),
      down_(shaders.CompilePass("BloomDown", shaders::kBloomDownFragment)),
      up_(shaders.CompilePass("BloomUp", shaders::kBloomUpFragment)),
      composite_(shaders.CompilePass("Composite", shaders::kCompositeFragment)) {}

const RenderTarget& PostProcessor::EnsureScene(IVec2 size, ColorFormat format) {
    // Targets are rebuilt only when size or format changes, so calling this every frame is cheap.
    if (scene_.Size() != size || scene_.Format() != format)
        scene_ = RenderTarget::Color(size, format, true);
    return scene_;
}

GLuint PostProcessor::Bloom(GlStateCache& state, const FullscreenTriangle& fullscreen,
                            FrameStats& stats, const RenderSettings& settings) {
    std::vector<IVec2> sizes;
    // Starts at a quarter of the scene and halves: 1920x1080 gives 480x270, 240x135 and 120x67. A
    // scene under 16 pixels on either side gets no level, and so no bloom.
    for (IVec2 s = scene_.Size() / 4;
         int(sizes.size()) < kMaxBloomLevels && std::min(s.x, s.y) >= 4; s /= 2)
        sizes.push_back(s);
    if (sizes.empty())
        return 0;
    ColorFormat format = floatTargets_ ? ColorFormat::Rgba16F : ColorFormat::Rgba8;
    bloom_.resize(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        if (bloom_[i].Size() != sizes[i] || bloom_[i].Format() != format)
            bloom_[i] = RenderTarget::Color(sizes[i], format, false);

    glDisable(GL_BLEND);
    auto pass = [&](const ShaderProgram& p, const RenderTarget& from, const RenderTarget& to) {
        state.Use(p);
        GlStateCache::Bind(to.Ref(), IVec2(0), to.Size());
        p.BindTexture("u_Source", from.ColorTexture());
        p.Set("u_Texel", Vec2(1.0f) / Vec2(from.Size()));
        fullscreen.Draw(stats);
    };
    state.Use(*prefilter_);
    prefilter_->Set("u_Threshold", std::max(settings.bloomThreshold, 0.01f));
    pass(*prefilter_, scene_, bloom_[0]);
    for (size_t i = 1; i < bloom_.size(); ++i)
        pass(*down_, bloom_[i - 1], bloom_[i]);
    // Each level becomes a mix of itself and the wider glow below it, so the total
    // stays the brightness of the bright parts however many levels there are.
    glEnable(GL_BLEND);
    glBlendColor(0, 0, 0, kBloomScatter);
    // The source weighs 0.75 and the target 0.25. Over three levels the weights come to 0.25,
    // 0.1875 and 0.5625, which add up to 1.
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    // Runs from the smallest level up, as each must already hold the wider glow when it is mixed
    // into the next.
    for (size_t i = bloom_.size() - 1; i > 0; --i)
        pass(*up_, bloom_[i], bloom_[i - 1]);
    glDisable(GL_BLEND);
    return bloom_[0].ColorTexture();
}

void PostProcessor::Composite(GlStateCache& state, const FullscreenTriangle& fullscreen,
                              FrameStats& stats, const FramebufferRef& target, IVec2 origin,
                              IVec2 size, const RenderSettings& settings) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // The bloom passes fill targets of their own, which the caller's scissor rectangle would clip.
    glDisable(GL_SCISSOR_TEST);
    bool rich = settings.profile == PostProfile::Rich;
    GLuint bloomTexture =
        rich && settings.bloomIntensity > 0 ? Bloom(state, fullscreen, stats, settings) : 0;
    state.Use(*composite_);
    // Bloom() leaves its own target bound, so the final one is bound only after it.
    GlStateCache::Bind(target, origin, size);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    composite_->BindTexture("u_Scene", scene_.ColorTexture());
    // Without bloom the scene texture stands in, so the sampler has a valid texture while the
    // intensity is 0.
    composite_->BindTexture("u_Bloom", bloomTexture ? bloomTexture : scene_.ColorTexture());
    composite_->Set("u_BloomIntensity", bloomTexture ? settings.bloomIntensity : 0.0f);
    composite_->Set("u_Tonemap", settings.profile == PostProfile::None ? 0.0f : 1.0f);
    composite_->Set("u_ToneKnee", settings.toneKnee);
    const ColorGrading identity{1, 1, 1, Color::White()};
    const ColorGrading& g = rich ? settings.grading : identity;
    composite_->Set("u_Exposure", g.exposure);
    composite_->Set("u_Saturation", g.saturation);
    composite_->Set("u_Contrast", g.contrast);
    composite_->Set("u_Tint", Vec3(g.tint.r, g.tint.g, g.tint.b));
    // One step of an 8-bit channel, used only when the scene holds finer values than that.
    composite_->Set("u_Dither", scene_.Format() == ColorFormat::Rgba16F ? 1.0f / 255.0f : 0.0f);
    fullscreen.Draw(stats);
}

} // namespace sm
