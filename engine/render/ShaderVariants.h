#pragma once
// The shaders materials name, each built on first use in the variants a draw needs: with or
// without the key light's shadow map, with or without a "_MainTex". A variant that fails to
// build is logged once and its items are left out; the rest of the frame still draws.

#include "engine/render/Material.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderSources.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace sm {

// Program variants by bit: shadows, texture.
constexpr unsigned kShadowed = 1, kTextured = 2, kVariants = 4;

unsigned VariantFor(const Material& material, bool shadows);

struct ShaderEntry {
    ShaderSource source;
    std::array<std::unique_ptr<ShaderProgram>, kVariants> programs;
    std::array<bool, kVariants> failed{};
    /// Its items may be drawn in world space with an identity model matrix: only the mesh and
    /// sprite vertex stages are known to use the matrices for nothing but moving vertices there.
    bool batchable = false;
};

class ShaderVariants {
public:
    /// Builds the plain variant of every built-in shader; throws std::runtime_error if one
    /// does not compile. `header` is the context's, put before every stage.
    explicit ShaderVariants(std::string header);

    /// Adds or replaces a shader; throws std::runtime_error with the driver's log if its
    /// plain variant does not compile.
    void Register(const std::string& name, ShaderSource source);
    bool Has(const std::string& name) const { return shaders_.count(name) != 0; }

    /// Nullptr (logged once) for an unknown shader or one that fails to build; `found` is set
    /// to the shader's entry whenever the name is known.
    ShaderProgram* Program(const std::string& name, unsigned variant, const ShaderEntry** found);

    std::unique_ptr<ShaderProgram> Compile(const std::string& name, const ShaderSource& source,
                                           unsigned variant) const;
    /// A full-screen pass: the full-screen triangle and `fragment`.
    std::unique_ptr<ShaderProgram> CompilePass(const std::string& name, const char* fragment);

private:
    std::string header_;
    std::unordered_map<std::string, ShaderEntry> shaders_;
    std::unordered_set<std::string> unknownShaders_;
};

} // namespace sm
