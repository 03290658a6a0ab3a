/*
 * Connects the interface to an engine and its level data. InstallUi adds the shared services,
 * gives each scene a UiSystem through an installer, and registers the components and resource
 * generators. The hooks look up the current scene at each call instead of keeping one, so they
 * follow scene changes and do nothing when there is no scene or it has no UiSystem.
 */
#include "engine/ui/UiModule.h"

namespace sm {

namespace {

std::string ResourceName(const Json& args, const LoadContext& ctx) {
    if (args.contains("name") && args["name"].is_string())
        return args["name"].get<std::string>();
    // Without a string "name", the last part of the path is used: "a/b" gives "b". When there is
    // no slash, npos + 1 wraps to 0 and the whole path is taken.
    std::string path = ctx.Path();
    return path.substr(path.rfind('/') + 1);
}

} // namespace

float DefaultUiScale(Engine& engine) {
    return Canvas::ScaleFor(engine.App().ScreenSize(), Canvas::kDefaultReference,
                            Canvas::kDefaultMatch);
}

AnimatableProperties& AnimatablePropertiesOf(Engine& engine) {
    // Looking before adding lets a module register properties ahead of InstallUi and still share
    // the one object that the controller generator reads.
    if (auto* properties = engine.Service<AnimatableProperties>())
        return *properties;
    return engine.AddService(std::make_unique<AnimatableProperties>());
}

void InstallUi(Engine& engine, LevelData& data) {
    UiFonts& fonts = engine.AddService(std::make_unique<UiFonts>());
    AnimatableProperties& properties = AnimatablePropertiesOf(engine);

    engine.AddSystemInstaller(
        [&fonts](Scene& scene) { scene.AddSystem(std::make_unique<UiSystem>(scene, fonts)); });
    engine.AddFrameStartHook([&engine] {
        if (Scene* scene = engine.CurrentScene())
            if (auto* ui = scene->System<UiSystem>())
                ui->ProcessPointer(engine.GetPointer());
    });
    engine.SetElementLocator([&engine](const std::string& name) -> std::optional<Vec2> {
        Scene* scene = engine.CurrentScene();
        auto* ui = scene ? scene->System<UiSystem>() : nullptr;
        return ui ? ui->Locate(name) : std::nullopt;
    });

    data.Register<Canvas>();
    data.Register<RectTransform>();
    data.Register<RectMask>();
    data.Register<UiImage>();
    data.Register<UiText>();
    data.Register<Button>();
    data.Register<PointerTrigger>();
    data.Register<ScrollRect>();
    data.Register<Animator>();

    data.RegisterGenerator("sprite", "icon", [&engine](const Json& args, LoadContext& ctx) {
        auto icon = std::make_shared<const VectorIcon>(ReadIcon(args, ctx));
        return std::static_pointer_cast<void>(
            MakeIconSprite(icon, ResourceName(args, ctx), DefaultUiScale(engine)));
    });
    data.RegisterGenerator("sprite", "rounded", [&engine](const Json& args, LoadContext& ctx) {
        auto icon = std::make_shared<const VectorIcon>(ReadRounded(args, ctx));
        return std::static_pointer_cast<void>(
            MakeIconSprite(icon, ResourceName(args, ctx), DefaultUiScale(engine)));
    });
    data.RegisterGenerator(
        "animator", "controller", [&properties](const Json& args, LoadContext& ctx) {
            // A static cast cannot drop const, so the controller goes through a const void pointer
            // first.
            return std::const_pointer_cast<void>(std::static_pointer_cast<const void>(
                ReadAnimatorController(args, ctx, properties)));
        });
}

} // namespace sm
