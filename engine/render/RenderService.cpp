/*
 * Holds the shader sources and the context, renderer and interface painter that drawing needs,
 * keeping the sources so that a newly attached context gets them again. Attach() builds the
 * renderer and painter on the context, and both are torn down before that context goes.
 */
#include "engine/render/RenderService.h"

namespace sm {

namespace {
constexpr const char* kBuiltInShaders[] = {"Lit", "Unlit", "Particle", "Sky", "Background"};
}

RenderService::RenderService() = default;

RenderService::~RenderService() {
    if (!context_)
        return;
    context_->MakeCurrent();
    painter_.reset();
    renderer_.reset();
    context_.reset();
}

void RenderService::RegisterShader(const std::string& name, ShaderSource source) {
    // Compiled before it is stored, so a source that throws here leaves the table as it was.
    if (renderer_)
        renderer_->RegisterShader(name, source);
    shaders_[name] = std::move(source);
}

bool RenderService::KnowsShader(const std::string& name) const {
    for (const char* builtIn : kBuiltInShaders)
        if (name == builtIn)
            return true;
    return shaders_.count(name) != 0;
}

std::string RenderService::ShaderList() const {
    std::string list;
    for (const char* builtIn : kBuiltInShaders)
        list += (list.empty() ? "" : ", ") + std::string(builtIn);
    for (const auto& [name, source] : shaders_)
        list += ", " + name;
    return list;
}

void RenderService::Attach(std::unique_ptr<GlContext> context) {
    if (context_) {
        // The old renderer and painter go while their own context is still alive and current.
        context_->MakeCurrent();
        painter_.reset();
        renderer_.reset();
    }
    context_ = std::move(context);
    context_->MakeCurrent();
    renderer_ = std::make_unique<Renderer>(*context_);
    for (const auto& [name, source] : shaders_)
        renderer_->RegisterShader(name, source);
    painter_ = std::make_unique<UiPainter>(*context_);
}

Image RenderService::ReadBack() const {
    if (!context_)
        return {};
    context_->MakeCurrent();
    return ReadPixels(context_->Backbuffer());
}

} // namespace sm
