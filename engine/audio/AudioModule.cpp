/*
 * Wires sound into the engine: installing opens the output, advances the device at each frame
 * start, adds the mixer's figures to scene reports and registers three clip generators. Each
 * generator checks its keys, then builds its clip through one wrapper that turns audio faults into
 * load errors at the right place in the level data. The hooks and generators keep references to
 * the engine, the sound service and the level data, so these must outlive them.
 */
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSource.h"

#include "engine/audio/Recipe.h"
#include "engine/audio/Wav.h"
#include "engine/data/KeyCheck.h"

namespace sm {

namespace {

/// Reports what the mixer played into every run report of the scene.
class AudioStats final : public SceneSystem {
public:
    explicit AudioStats(Mixer& mixer) : mixer_(mixer) {}
    void Report(Json& r) const override {
        MixReport m = mixer_.Report();
        // An explicit object, so that a run which started no clip reports {} and not null.
        Json byClip = Json::object();
        for (auto& [name, n] : m.startedByClip)
            byClip[name] = n;
        r["audio"] = {{"oneShots", m.oneShotsStarted},
                      {"loops", m.loopsStarted},
                      {"voicesDropped", m.voicesDropped},
                      {"voicesSkipped", m.voicesSkipped},
                      {"sumPeak", m.sumPeak},
                      {"peak", m.peak},
                      {"leastGain", m.leastGain},
                      {"byClip", std::move(byClip)}};
    }

private:
    Mixer& mixer_;
};

/// A clip made by `make`, with an audio fault turned into a level-data error at its place:
/// a fault inside a recipe written in place carries the recipe's own path on from `key`.
template <class Make> std::shared_ptr<void> MakeClip(LoadContext& ctx, const char* key, Make make) {
    try {
        // The const is dropped only to fit the untyped return type; the clip must still be treated
        // as immutable.
        return std::const_pointer_cast<void>(std::static_pointer_cast<const void>(make()));
    } catch (const AudioError& e) {
        LoadContext::Scope scope(ctx, key);
        std::string what = e.what();
        // A path is split off only when the message starts with it: "/layers/1/filter: bad" fails
        // with "bad" at layers/1/filter under `key`. An error prefixed with its source file starts
        // with that instead, so it is reported whole.
        if (!e.Path().empty() && what.rfind(e.Path() + ": ", 0) == 0) {
            std::string problem = what.substr(e.Path().size() + 2);
            // The root path has nothing after its slash to name an inner scope.
            if (e.Path() == "/")
                ctx.Fail(problem);
            LoadContext::Scope inner(ctx, e.Path().substr(1));
            ctx.Fail(problem);
        }
        ctx.Fail(what);
    }
}

std::filesystem::path DataFile(const LevelData& data, const Json& args, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, "file");
    if (!args.contains("file") || !args["file"].is_string())
        ctx.Fail("a \"file\" inside the data folder");
    std::filesystem::path rel(args["file"].get<std::string>());
    bool inside = !rel.empty() && rel.is_relative();
    // Judged on the path's text alone, so "sounds/../click.wav" is refused although it would stay
    // inside.
    for (auto& part : rel)
        inside = inside && part != "..";
    if (!inside)
        ctx.Expected("a file inside the data folder", args["file"]);
    return data.DataDir() / rel;
}

} // namespace

// The device is opened on the mixer, so mixer_ must stay declared before device_.
SoundOutput::SoundOutput(AudioOutput output)
    : mixer_(std::make_shared<Mixer>()), device_(OpenAudioDevice(mixer_, output)) {}

SoundOutput& InstallAudio(Engine& engine, LevelData& data, AudioOutput output) {
    SoundOutput& sound = engine.AddService(std::make_unique<SoundOutput>(output));
    data.Register<AudioSource>();
    engine.AddFrameStartHook(
        [&engine, &sound] { sound.Device().Advance(engine.GetTime().RealDelta()); });
    engine.AddSystemInstaller([&sound](Scene& scene) {
        scene.AddSystem(std::make_unique<AudioStats>(sound.GetMixer()));
    });
    data.RegisterGenerator("clip", "recipe", [](const Json& args, LoadContext& ctx) {
        CheckKeys(args, ctx, {"kind", "generator", "name", "recipe"});
        if (!args.contains("recipe"))
            ctx.Fail("a \"recipe\" object");
        std::string name = "clip";
        if (args.contains("name")) {
            LoadContext::Scope at(ctx, "name");
            FieldCodec<std::string>::Load(args["name"], name, ctx);
        }
        const Json& recipe = args["recipe"];
        return MakeClip(ctx, "recipe", [&] {
            // The key holds both inputs of the synthesis, so the same recipe under another name
            // has a key of its own.
            return ctx.Kept<AudioClip>(name + "\n" + recipe.dump(),
                                       [&] { return SynthesizeRecipe(recipe, name); });
        });
    });
    data.RegisterGenerator("clip", "recipeFile", [&data](const Json& args, LoadContext& ctx) {
        CheckKeys(args, ctx, {"kind", "generator", "file"});
        auto file = DataFile(data, args, ctx);
        return MakeClip(ctx, "file", [&] {
            // Read before the key is made, so an edited file gets a new key, and inside MakeClip,
            // so an AudioError from reading is placed at "file" too.
            const std::string text = ReadRecipeFile(file);
            return ctx.Kept<AudioClip>(file.string() + "\n" + text,
                                       [&] { return SynthesizeRecipeFile(text, file); });
        });
    });
    data.RegisterGenerator("clip", "wav", [&data](const Json& args, LoadContext& ctx) {
        CheckKeys(args, ctx, {"kind", "generator", "file"});
        auto file = DataFile(data, args, ctx);
        return MakeClip(ctx, "file",
                        [&] { return std::make_shared<const AudioClip>(LoadWav(file)); });
    });
    return sound;
}

} // namespace sm
