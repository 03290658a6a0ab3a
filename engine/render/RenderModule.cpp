/*
 * Wires drawing into an engine. The service goes in first, then the component types, resource
 * generators and scene settings reader are registered with the level data, and last come the hooks
 * for animation, new scenes and world-to-screen lookup. Much of this is callbacks that run later
 * and hold references to the engine or the service, so both must outlive whatever keeps them.
 */
#include "engine/render/RenderModule.h"

#include "engine/ui/UiModule.h"

namespace sm {

namespace {

void ReadRenderSettings(const Json& v, Scene& scene, LoadContext& ctx) {
    if (!v.is_object())
        ctx.Expected("render settings {\"ambientSky\": colour, \"ambientGround\": colour}", v);
    // A reference into the scene's RenderSystem: colours are written in place, and a key left out
    // keeps its current one. The system must already be in the scene when its settings are read.
    AmbientLight& ambient = RenderSystem::Of(scene)->Ambient();
    for (const auto& [key, value] : v.items()) {
        LoadContext::Scope s(ctx, key);
        if (key == "ambientSky")
            FieldCodec<Color>::Load(value, ambient.sky, ctx);
        else if (key == "ambientGround")
            FieldCodec<Color>::Load(value, ambient.ground, ctx);
        else
            ctx.Fail("ambientSky or ambientGround, not \"" + key + "\"");
    }
}

/// "material:<name>" in an animation clip: a float of every material of the object's renderer,
/// set on the renderer's own copies so that other objects sharing the material keep theirs.
AnimatableProperty MaterialFloat() {
    AnimatableProperty p;
    p.kind = AnimatableProperty::Kind::Float;
    p.takesArgument = true;
    p.apply = [](GameObject& o, const std::string& name, const float* v) {
        auto* renderer = o.GetComponent<RendererComponent>();
        // Without a renderer the loop ends at once, and an empty material slot is skipped. The
        // shared list only gives the count; the write goes to what GetMaterial returns.
        for (size_t i = 0; renderer && i < renderer->SharedMaterials().size(); ++i)
            if (auto material = renderer->GetMaterial(i))
                material->SetFloat(name, v[0]);
    };
    return p;
}

} // namespace

RenderService& InstallRender(Engine& engine, LevelData& data) {
    RenderService& service = engine.AddService(std::make_unique<RenderService>());
    data.Register<Camera>();
    data.Register<MeshFilter>();
    data.Register<MeshRenderer>();
    data.Register<SkyRenderer>();
    data.Register<Light>();
    data.Register<PostProcessVolume>();
    data.Register<ParticleSystem>();
    data.Register<LineRenderer>();
    data.Register<TrailRenderer>();
    RegisterRenderResources(data, service);
    data.RegisterSettings("render", ReadRenderSettings);
    AnimatablePropertiesOf(engine).Register("material", MaterialFloat());
    engine.AddSystemInstaller([&service](Scene& scene) {
        scene.AddSystem(std::make_unique<RenderSystem>(scene, service));
    });
    engine.SetWorldLocator([&engine](const Vec3& world) -> std::optional<Vec2> {
        // Scene and camera are looked up on each call and not captured, since either can change or
        // be absent between calls.
        Scene* scene = engine.CurrentScene();
        Camera* camera = scene ? Camera::Main(*scene) : nullptr;
        if (!camera)
            return std::nullopt;
        return Vec2(camera->WorldToScreenPoint(world));
    });
    return service;
}

} // namespace sm
