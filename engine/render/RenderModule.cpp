#include "engine/render/RenderModule.h"

namespace sm {

namespace {

void ReadRenderSettings(const Json& v, Scene& scene, LoadContext& ctx) {
    if (!v.is_object())
        ctx.Expected("render settings {\"ambientSky\": colour, \"ambientGround\": colour}", v);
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
    engine.AddSystemInstaller([&service](Scene& scene) {
        scene.AddSystem(std::make_unique<RenderSystem>(scene, service));
    });
    engine.SetWorldLocator([&engine](const Vec3& world) -> std::optional<Vec2> {
        Scene* scene = engine.CurrentScene();
        Camera* camera = scene ? Camera::Main(*scene) : nullptr;
        if (!camera)
            return std::nullopt;
        return Vec2(camera->WorldToScreenPoint(world));
    });
    return service;
}

} // namespace sm
