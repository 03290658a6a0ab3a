/*
 * Compiles a vertex and a fragment stage, links them, then reads the active uniforms back from GL
 * into a map from name to location. Samplers are given their texture units once, during
 * construction, so BindTexture later looks up a unit instead of choosing one. Compile, link and
 * sampler-count failures throw out of the constructor. The Set overloads write to whichever
 * program is current, so this one must be in use first.
 */
#include "engine/render/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <stdexcept>

namespace sm {

namespace {

gl::Shader Compile(const std::string& name, GLenum stage, const std::string& source) {
    gl::Shader shader(glCreateShader(stage));
    const char* text = source.c_str();
    glShaderSource(shader.Get(), 1, &text, nullptr);
    glCompileShader(shader.Get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit the buffer; GL ends it with a null either way.
        char log[4096] = {};
        glGetShaderInfoLog(shader.Get(), sizeof log, nullptr, log);
        throw std::runtime_error("shader '" + name + "' (" +
                                 (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " stage) does not compile: " + log);
    }
    return shader;
}

bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW;
}

} // namespace

ShaderProgram::ShaderProgram(const std::string& name, const std::string& header,
                             const std::string& defines, const std::string& vertex,
                             const std::string& fragment)
    : name_(name) {
    // The header leads because GLSL wants #version before anything else, and the defines must
    // precede the stage text that tests them with #ifdef.
    gl::Shader vs = Compile(name, GL_VERTEX_SHADER, header + defines + vertex);
    gl::Shader fs = Compile(name, GL_FRAGMENT_SHADER, header + defines + fragment);
    program_ = gl::Program(glCreateProgram());
    glAttachShader(program_.Get(), vs.Get());
    glAttachShader(program_.Get(), fs.Get());
    glLinkProgram(program_.Get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program_.Get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program_.Get(), sizeof log, nullptr, log);
        throw std::runtime_error("shader '" + name + "' does not link: " + log);
    }

    // glUniform1i below acts on the current program, so this one must be in use before the loop.
    // It stays current after construction.
    glUseProgram(program_.Get());
    GLint count = 0;
    glGetProgramiv(program_.Get(), GL_ACTIVE_UNIFORMS, &count);
    GLint nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_.Get(), GLuint(i), sizeof buf, nullptr, &size, &type, buf);
        std::string uniform = buf;
        UniformInfo info{glGetUniformLocation(program_.Get(), buf), type, -1};
        if (IsSampler(type)) {
            // The shadow map does not advance nextUnit: with _MainTex and u_ShadowMap active,
            // _MainTex gets unit 0 and u_ShadowMap gets 7.
            info.unit = uniform == "u_ShadowMap" ? kShadowUnit : nextUnit++;
            glUniform1i(info.location, info.unit);
        }
        uniforms_[uniform] = info;
        if (uniform.starts_with('_'))
            properties_.emplace_back(uniform, info);
    }
    // nextUnit is now the number of samplers other than the shadow map, as they took units 0 to
    // nextUnit - 1.
    if (nextUnit > kMaxMaterialSamplers)
        throw std::runtime_error("shader '" + name + "' has " + std::to_string(nextUnit) +
                                 " textures; at most " + std::to_string(kMaxMaterialSamplers) +
                                 " are supported");
    model_ = Location("u_Model");
    normalMatrix_ = Location("u_NormalMatrix");
    // GL lists uniforms in an order of the driver's choosing; sorting by name makes it the same
    // everywhere.
    std::sort(properties_.begin(), properties_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

GLint ShaderProgram::Location(const std::string& uniform) const {
    auto it = uniforms_.find(uniform);
    return it == uniforms_.end() ? -1 : it->second.location;
}

// GL ignores a write to location -1, so setting a uniform this variant lacks or the linker dropped
// does nothing.
void ShaderProgram::Set(const char* uniform, float v) const {
    glUniform1f(Location(uniform), v);
}
void ShaderProgram::Set(const char* uniform, const Vec2& v) const {
    glUniform2fv(Location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* uniform, const Vec3& v) const {
    glUniform3fv(Location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* uniform, const Vec4& v) const {
    glUniform4fv(Location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* uniform, const Mat3& v) const {
    glUniformMatrix3fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::Set(const char* uniform, const Mat4& v) const {
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(v));
}
// Non-samplers carry unit -1 and are skipped like unknown names. The sampler's unit is left as the
// active one.
void ShaderProgram::BindTexture(const char* uniform, GLuint texture) const {
    auto it = uniforms_.find(uniform);
    if (it == uniforms_.end() || it->second.unit < 0)
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + it->second.unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace sm
