#pragma once
// What the renderer last told GL that is dear to tell again: the program in use, the material
// whose values it holds and the winding of front faces. A frame of thousands of items that
// share a few programs and materials then sets each only when it changes.

#include "engine/render/GlContext.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderProgram.h"

namespace sm {

class GlStateCache {
public:
    /// Forgets everything, as at the start of a frame, and sets clockwise front faces: the
    /// left-handed convention of our meshes.
    void BeginFrame();
    /// A program built or replaced since may have taken the name of the one in use.
    void ForgetProgram() { boundProgram_ = 0; }
    /// The next material applied sets its values again.
    void ForgetMaterial() { boundMaterial_ = nullptr; }

    void Use(const ShaderProgram& program);
    /// True when `material` already holds the program's values; else it is noted as holding
    /// them from now on.
    bool MaterialBound(const Material& material);
    void SetFrontFace(GLenum front);

    static void Bind(const FramebufferRef& fb, IVec2 origin, IVec2 size);
    static void ApplyBlend(BlendMode blend);

private:
    GLuint boundProgram_ = 0;
    const Material* boundMaterial_ = nullptr;
    GLenum frontFace_ = GL_CW;
};

} // namespace sm
