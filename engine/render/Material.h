#pragma once
// Materials: a shader by name plus named properties (floats, colours, vectors, textures),
// and the blend and cull state the shader is drawn with. A material is a plain value: share
// one through std::shared_ptr, or copy it to give an object its own.
//
// The same PropertySet type holds the renderer's global shader values ("_LightIntensity"):
// a shader property takes the material's value, else the global one, else the shader's
// default.

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace sm {

using PropertyValue = std::variant<float, Vec4, std::shared_ptr<Texture>>;

class PropertySet {
public:
    void SetFloat(const std::string& name, float value) { values_[name] = value; }
    void SetColor(const std::string& name, const Color& value) { values_[name] = value.ToVec4(); }
    void SetVector(const std::string& name, const Vec4& value) { values_[name] = value; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
        values_[name] = std::move(value);
    }
    void Set(const std::string& name, PropertyValue value) { values_[name] = std::move(value); }
    void Remove(const std::string& name) { values_.erase(name); }

    /// The stored value, or `fallback` when absent or of another type.
    float GetFloat(const std::string& name, float fallback = 0) const;
    Color GetColor(const std::string& name, const Color& fallback = Color::White()) const;
    Vec4 GetVector(const std::string& name, const Vec4& fallback = Vec4(0)) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    const PropertyValue* Find(const std::string& name) const;

    const std::map<std::string, PropertyValue, std::less<>>& All() const { return values_; }

private:
    std::map<std::string, PropertyValue, std::less<>> values_;
};

enum class BlendMode {
    Opaque,   ///< depth-written, drawn front to back
    Alpha,    ///< source over, drawn back to front without depth writes
    Additive, ///< light adds up (fire, sparks), drawn back to front without depth writes
};

enum class CullMode { Back, Off };

class Material {
public:
    explicit Material(std::string shader = "Lit", BlendMode blend = BlendMode::Opaque)
        : shader_(std::move(shader)), blend_(blend) {}

    /// What level data and dumps call it; the renderer never reads it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::string& Shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    BlendMode Blend() const { return blend_; }
    void SetBlend(BlendMode blend) { blend_ = blend; }
    CullMode Cull() const { return cull_; }
    void SetCull(CullMode cull) { cull_ = cull; }
    bool IsTransparent() const { return blend_ != BlendMode::Opaque; }

    PropertySet& Properties() { return properties_; }
    const PropertySet& Properties() const { return properties_; }
    void SetFloat(const std::string& name, float v) { properties_.SetFloat(name, v); }
    void SetColor(const std::string& name, const Color& v) { properties_.SetColor(name, v); }
    void SetVector(const std::string& name, const Vec4& v) { properties_.SetVector(name, v); }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> v) {
        properties_.SetTexture(name, std::move(v));
    }
    float GetFloat(const std::string& name, float fallback = 0) const {
        return properties_.GetFloat(name, fallback);
    }
    Color GetColor(const std::string& name, const Color& fallback = Color::White()) const {
        return properties_.GetColor(name, fallback);
    }

private:
    std::string name_;
    std::string shader_;
    BlendMode blend_;
    CullMode cull_ = CullMode::Back;
    PropertySet properties_;
};

} // namespace sm
