#pragma once
// A linked GL program with its active uniforms looked up once, so material properties can
// be applied by name.

#include "engine/render/Gl.h"
#include "engine/render/Material.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace sm {

struct UniformInfo {
    GLint location = -1;
    GLenum type = 0;
    GLint unit = -1; ///< texture unit of a sampler
};

class ShaderProgram {
public:
    /// The texture unit kept for the shadow map (samplers named u_ShadowMap).
    static constexpr GLint kShadowUnit = 7;
    /// Material samplers take units from 0 up; more than this many do not fit below the
    /// upload and shadow units, and the program is refused.
    static constexpr GLint kMaxMaterialSamplers = gl::kUploadUnit;

    /// Compiles header + defines + each stage and links. Throws std::runtime_error carrying
    /// `name` and the driver's log on failure.
    ShaderProgram(const std::string& name, const std::string& header, const std::string& defines,
                  const std::string& vertex, const std::string& fragment);

    GLuint Id() const { return program_.Get(); }
    const std::string& Name() const { return name_; }
    /// -1 when the program has no such active uniform.
    GLint Location(const std::string& uniform) const;
    /// Uniforms whose names start with '_' (material properties), in a stable order.
    const std::vector<std::pair<std::string, UniformInfo>>& Properties() const {
        return properties_;
    }

    // Valid while this program is in use.
    void Set(const char* uniform, float v) const;
    void Set(const char* uniform, const Vec2& v) const;
    void Set(const char* uniform, const Vec3& v) const;
    void Set(const char* uniform, const Vec4& v) const;
    void Set(const char* uniform, const Mat3& v) const;
    void Set(const char* uniform, const Mat4& v) const;
    /// Binds `texture` to the unit of the sampler `uniform` (nothing if it has none).
    void BindTexture(const char* uniform, GLuint texture) const;

    /// Locations of the per-draw matrices, looked up once (-1 when unused).
    GLint ModelLocation() const { return model_; }
    GLint NormalMatrixLocation() const { return normalMatrix_; }

    /// Pass number the renderer last set per-pass uniforms for.
    mutable uint64_t passStamp = 0;

private:
    std::string name_;
    gl::Program program_;
    std::unordered_map<std::string, UniformInfo> uniforms_;
    std::vector<std::pair<std::string, UniformInfo>> properties_;
    GLint model_ = -1;
    GLint normalMatrix_ = -1;
};

} // namespace sm
