/*
 * Turns a material's named properties into uniforms, texture bindings and blend and cull state.
 * Apply() walks the properties the program declares, not those the material holds, so extra
 * material values are ignored. SetUniform() then converts each value to the uniform's type.
 */
#include "engine/render/MaterialBinding.h"

namespace sm {

MaterialBinder::MaterialBinder()
    : white_(std::make_shared<const Texture>(Texture::Solid(255, 255, 255))) {}

void MaterialBinder::Apply(GlStateCache& state, const ShaderProgram& program,
                           const ShaderSource& source, const Material& material) {
    if (state.MaterialBound(material))
        return;
    // glUniform calls write to the program in use, so `program` must be current by now.
    for (const auto& [name, info] : program.Properties()) {
        const PropertyValue* value = material.Properties().Find(name);
        // Only an absent name falls through; a null texture stored in the material still counts as
        // found and draws white.
        if (!value)
            value = globals_.Find(name);
        if (!value)
            value = source.defaults.Find(name);
        SetUniform(info, value);
    }
    GlStateCache::ApplyBlend(material.Blend());
    if (material.Cull() == CullMode::Back)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

GLuint MaterialBinder::TextureId(const std::shared_ptr<const Texture>& texture) {
    return textures_.Get(texture ? texture : white_).Id();
}

void MaterialBinder::SetUniform(const UniformInfo& info, const PropertyValue* value) {
    const float* f = value ? std::get_if<float>(value) : nullptr;
    const Vec4* v = value ? std::get_if<Vec4>(value) : nullptr;
    // A float fills all four components, so 0.5 sent to a vec3 gives (0.5, 0.5, 0.5); a missing
    // value or a texture gives zeros.
    Vec4 vec = v ? *v : Vec4(f ? *f : 0.0f);
    switch (info.type) {
    case GL_FLOAT:
        glUniform1f(info.location, f ? *f : vec.x);
        break;
    case GL_FLOAT_VEC2:
        glUniform2f(info.location, vec.x, vec.y);
        break;
    case GL_FLOAT_VEC3:
        glUniform3f(info.location, vec.x, vec.y, vec.z);
        break;
    case GL_FLOAT_VEC4:
        glUniform4f(info.location, vec.x, vec.y, vec.z, vec.w);
        break;
    case GL_SAMPLER_2D: {
        const auto* t = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr;
        // Fetched before the unit is selected, since an upload in between could leave another unit
        // active for the bind.
        GLuint id = TextureId(t ? *t : nullptr); // may upload, on the upload unit
        glActiveTexture(GLenum(GL_TEXTURE0 + info.unit));
        glBindTexture(GL_TEXTURE_2D, id);
        break;
    }
    default:
        break;
    }
}

} // namespace sm
