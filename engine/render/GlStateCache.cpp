/*
 * Skips GL calls that would set what is already set, by remembering the last program, material and
 * front face passed on. The records hold only while such changes go through this object, so each
 * frame starts by resetting them. Framebuffer and blend state are set without any record.
 */
#include "engine/render/GlStateCache.h"

namespace sm {

void GlStateCache::BeginFrame() {
    boundProgram_ = 0;
    boundMaterial_ = nullptr;
    frontFace_ = GL_CW;
    glFrontFace(GL_CW);
}

void GlStateCache::Use(const ShaderProgram& program) {
    if (boundProgram_ != program.Id()) {
        glUseProgram(program.Id());
        boundProgram_ = program.Id();
        // Uniform values belong to a program, so after a switch the material must be applied
        // again, even on returning to an earlier program.
        boundMaterial_ = nullptr;
    }
}

bool GlStateCache::MaterialBound(const Material& material) {
    if (boundMaterial_ == &material)
        return true;
    boundMaterial_ = &material;
    return false;
}

void GlStateCache::SetFrontFace(GLenum front) {
    if (front != frontFace_) {
        glFrontFace(front);
        frontFace_ = front;
    }
}

void GlStateCache::Bind(const FramebufferRef& fb, IVec2 origin, IVec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb.framebuffer);
    glViewport(origin.x, origin.y, size.x, size.y);
    // The viewport does not limit glClear; the scissor rectangle does, while the scissor test is
    // enabled.
    glScissor(origin.x, origin.y, size.x, size.y);
}

void GlStateCache::ApplyBlend(BlendMode blend) {
    switch (blend) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha accumulates as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
}

} // namespace sm
