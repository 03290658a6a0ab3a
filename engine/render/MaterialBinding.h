#pragma once
// Setting a material's values on the program that draws it. A property the material does not
// set comes from the global values, then from the shader's defaults; a sampler with no
// texture reads plain white.

#include "engine/render/GlStateCache.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ShaderSources.h"

#include <memory>

namespace sm {

class MaterialBinder {
public:
    MaterialBinder();

    /// Global shader values, used by every material that does not set the property itself.
    PropertySet& Globals() { return globals_; }
    /// Frees the GPU copies of textures that no longer exist.
    void Collect() { textures_.Collect(); }

    /// Sets `material`'s values, blending and culling (nothing when `state` says they are
    /// set already).
    void Apply(GlStateCache& state, const ShaderProgram& program, const ShaderSource& source,
               const Material& material);

private:
    GLuint TextureId(const std::shared_ptr<const Texture>& texture);
    void SetUniform(const UniformInfo& info, const PropertyValue* value);

    PropertySet globals_;
    GpuCache<Texture, GpuTexture> textures_;
    std::shared_ptr<const Texture> white_;
};

} // namespace sm
