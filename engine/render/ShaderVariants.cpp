/*
 * Keeps an entry for each shader name, with a slot for each combination of the shadow and texture
 * bits. Slot 0 is compiled when a shader is added, so broken source throws there; Program fills
 * the other slots when a draw first asks for them and logs failures instead of throwing.
 */
#include "engine/render/ShaderVariants.h"

#include "engine/core/Log.h"

#include <stdexcept>
#include <utility>

namespace sm {

namespace {

std::string VariantDefines(unsigned variant) {
    std::string defines;
    if (variant & kShadowed)
        defines += "#define SM_SHADOWS 1\n";
    if (variant & kTextured)
        defines += "#define SM_TEXTURED 1\n";
    return defines;
}

ShaderEntry MakeEntry(ShaderSource source) {
    ShaderEntry entry;
    // Compares the text of the vertex stage, not its address, and must run before source is moved
    // from.
    entry.batchable =
        source.vertex == shaders::kMeshVertex || source.vertex == shaders::kParticleVertex;
    entry.source = std::move(source);
    return entry;
}

} // namespace

// The result indexes ShaderEntry::programs: shadows alone give 1, a texture alone 2, both 3.
unsigned VariantFor(const Material& material, bool shadows) {
    bool textured = material.Properties().GetTexture("_MainTex") != nullptr;
    return (shadows ? kShadowed : 0) | (textured ? kTextured : 0);
}

ShaderVariants::ShaderVariants(std::string header) : header_(std::move(header)) {
    for (auto& [name, source] :
         {std::pair{"Lit", shaders::Lit()}, std::pair{"Unlit", shaders::Unlit()},
          std::pair{"Particle", shaders::Particle()}, std::pair{"Sky", shaders::Sky()},
          std::pair{"Background", shaders::Background()}}) {
        ShaderEntry& entry = shaders_[name] = MakeEntry(source);
        entry.programs[0] = Compile(name, entry.source, 0);
    }
}

void ShaderVariants::Register(const std::string& name, ShaderSource source) {
    ShaderEntry entry = MakeEntry(std::move(source));
    // Compiling before the map is touched means a throw leaves a shader already registered under
    // this name as it was. On success the old entry's programs are destroyed, so pointers Program
    // returned for them must not be kept.
    entry.programs[0] = Compile(name, entry.source, 0);
    shaders_[name] = std::move(entry);
    unknownShaders_.erase(name);
}

std::unique_ptr<ShaderProgram> ShaderVariants::Compile(const std::string& name,
                                                       const ShaderSource& source,
                                                       unsigned variant) const {
    return std::make_unique<ShaderProgram>(name, header_, VariantDefines(variant), source.vertex,
                                           source.fragment);
}

std::unique_ptr<ShaderProgram> ShaderVariants::CompilePass(const std::string& name,
                                                           const char* fragment) {
    return Compile(name, {shaders::kFullscreenVertex, fragment, {}}, 0);
}

ShaderProgram* ShaderVariants::Program(const std::string& name, unsigned variant,
                                       const ShaderEntry** found) {
    auto it = shaders_.find(name);
    if (it == shaders_.end()) {
        if (unknownShaders_.insert(name).second)
            log::Error("render: no shader named '" + name + "'; its items are not drawn");
        return nullptr;
    }
    ShaderEntry& entry = it->second;
    // An empty slot without the failed flag has not been tried yet. The flag stops a broken
    // variant from being compiled and logged again on each draw, while the entry's other variants
    // stay usable.
    if (!entry.programs[variant] && !entry.failed[variant]) {
        try {
            entry.programs[variant] = Compile(name, entry.source, variant);
        } catch (const std::exception& e) {
            entry.failed[variant] = true;
            log::Error(std::string("render: ") + e.what());
        }
    }
    *found = &entry;
    return entry.programs[variant].get();
}

} // namespace sm
