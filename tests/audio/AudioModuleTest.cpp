/*
 * Drives the audio module through whole level documents: JSON text goes into LevelData, comes back
 * as a scene, and the clips its components hold are played through the engine's sound output. The
 * fixture installs the null output, so sound is mixed when a test calls Engine::Frame and the
 * results are exact. Speaker gives tests a clip to inspect or start on the mixer by hand, while
 * AudioSource is tested as the component that plays sound itself. Clip identity is checked by
 * comparing pointers, which tells a kept clip from one made anew.
 */
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace sm {
namespace {

// Exists to receive a clip from a document. Describe ties the JSON key "_clip" to the member, so
// after a load the pointer is what the named resource became.
class Speaker : public Component {
public:
    static constexpr const char* kTypeName = "Speaker";
    ClipPtr _clip;
    static void Describe(Fields<Speaker>& f) { f.Field("_clip", &Speaker::_clip); }
};

struct AudioModuleFixture : ::testing::Test {
    // Members initialise in declaration order: data is built from engine, and sound from both, so
    // these three lines can't be reordered.
    Engine engine;
    LevelData& data = LevelData::Install(engine, SMITHEREENS_DATA_DIR);
    SoundOutput& sound = InstallAudio(engine, data, AudioOutput::Null);
    // Runs before any test body, so the type name is known by the time Load hands over a document
    // that uses it.
    AudioModuleFixture() { data.Register<Speaker>(); }
    // Splices the clip's JSON in as resource "Boom", which the Speaker on object "S" refers to by
    // name. A refused document leaves as an exception.
    std::unique_ptr<Scene> Load(const std::string& clip) {
        return data.LoadSceneText(
            engine, "T",
            R"({"resources": {"Boom": )" + clip +
                R"(}, "objects": [{"name": "S", "components": [{"type": "Speaker", "_clip": "Boom"}]}]})",
            "t.json");
    }
};

TEST_F(AudioModuleFixture, ClipsComeFromRecipesInLevelDataAndFramesMixThem) {
    engine.SetScene(Load(R"({"kind": "clip", "generator": "recipe", "name": "boom",
        "recipe": {"duration": 0.2, "layers": [{"noise": "white"}]}})"));
    auto* speaker = engine.CurrentScene()->Find("S")->GetComponent<Speaker>();
    ASSERT_TRUE(speaker->_clip);
    EXPECT_EQ(speaker->_clip->Name(), "boom");
    EXPECT_NEAR(speaker->_clip->Length(), 0.2, 1e-3);
    Mixer& mixer = sound.GetMixer();
    mixer.PlayOneShot(mixer.CreateSource(), speaker->_clip);
    // Thirty frames of 1/60 s make half a second, hence kMixRate / 2 frames mixed below. The 0.2 s
    // clip has ended by then, but the report still counts its start and its peak.
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0f / 60);
    MixReport m = mixer.Report();
    EXPECT_EQ(m.framesMixed, static_cast<uint64_t>(kMixRate / 2));
    EXPECT_GT(m.peak, 0.5f);
    // Every system writes into the same Json, and the audio figures are then picked out by key.
    Json report;
    for (auto& s : engine.CurrentScene()->Systems())
        s->Report(report);
    EXPECT_EQ(report["audio"]["byClip"]["boom"], 1);
}

// A restart loads the scene again: its clips are the ones the last load made, not synthesised
// anew, a refused document in between loses none of them, and a clip that a finished load no
// longer names is let go.
TEST_F(AudioModuleFixture, ClipsAreKeptForTheNextLoadWhileLoadsStillUseThem) {
    // The scene dies when the lambda returns, so the caller is left with the clip pointer alone.
    const auto clip = [&](const std::string& recipe) {
        auto scene = Load(R"({"kind": "clip", "generator": "recipe", "recipe": )" + recipe + "}");
        return scene->Find("S")->GetComponent<Speaker>()->_clip;
    };
    const std::string white = R"({"duration": 0.2, "layers": [{"noise": "white"}]})";
    const std::string brown = R"({"duration": 0.2, "layers": [{"noise": "brown"}]})";
    // A weak pointer, so the test itself keeps nothing alive: had the clip been dropped between
    // loads, lock() would give null and the comparisons with a fresh clip would fail.
    std::weak_ptr<const AudioClip> first = clip(white);
    EXPECT_EQ(clip(white), first.lock()) << "the same recipe, loaded again";
    // Two kinds of refusal: here valid JSON that lacks its recipe, next text that isn't complete
    // JSON.
    EXPECT_THROW(Load(R"({"kind": "clip", "generator": "recipe"})"), LoadError);
    EXPECT_THROW(data.LoadSceneText(engine, "T", "{", "t.json"), LoadError);
    EXPECT_EQ(clip(white), first.lock()) << "after refused documents";
    EXPECT_NE(clip(brown), first.lock()) << "another recipe";
    EXPECT_TRUE(first.expired()) << "a finished load without it";
}

TEST(ClipFiles, AnEditedRecipeFileIsSynthesisedAgainAtTheNextLoad) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "sounds");
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // any load reads it. "white" and "brown" are equally long, so the edit leaves the file's size
    // unchanged.
    const auto write = [&](const char* noise) {
        std::ofstream(dir.Path() / "sounds" / "hum.json")
            << R"({"duration": 0.1, "layers": [{"noise": ")" << noise << R"("}]})";
    };
    Engine engine;
    LevelData& data = LevelData::Install(engine, dir.Path());
    InstallAudio(engine, data, AudioOutput::Null);
    data.Register<Speaker>();
    const auto load = [&] {
        auto scene = data.LoadSceneText(
            engine, "T",
            R"({"resources": {"Hum": {"kind": "clip", "generator": "recipeFile", "file": "sounds/hum.json"}},
                "objects": [{"name": "S", "components": [{"type": "Speaker", "_clip": "Hum"}]}]})",
            "t.json");
        return scene->Find("S")->GetComponent<Speaker>()->_clip;
    };
    write("white");
    // Held strongly to the end, so a new clip can't land at the old address and pass for the same
    // one.
    const ClipPtr before = load();
    EXPECT_EQ(load(), before);
    // The resource is "Hum" and gives no name; the clip's name matches the file's stem instead.
    EXPECT_EQ(before->Name(), "hum");
    write("brown");
    const ClipPtr after = load();
    EXPECT_NE(after, before);
    // A new pointer alone would not show that the edited recipe was used, so the samples are
    // compared too.
    EXPECT_FALSE(std::ranges::equal(after->Samples(), before->Samples()));
}

// Largest absolute sample over both channels; 0 for an empty capture.
float Loudest(const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

TEST_F(AudioModuleFixture, PlayersOnObjectsPlayOverlapMuteAndGoWithTheirObject) {
    engine.SetScene(data.LoadSceneText(engine, "T", R"({
        "resources": {"Tone": {"kind": "clip", "generator": "recipe", "name": "tone",
                               "recipe": {"duration": 0.5, "layers": [{"tone": {"wave": "sine", "freq": 440}}]}}},
        "objects": [{"name": "Player", "components": [{"type": "AudioSource", "clip": "Tone", "pitch": 1.05}]}]})",
                                       "t.json"));
    GameObject* o = engine.CurrentScene()->Find("Player");
    auto* player = o->GetComponent<AudioSource>();
    // The downcast holds because the fixture asked for AudioOutput::Null.
    auto& device = static_cast<NullAudioDevice&>(sound.Device());
    device.SetCapture(true);
    player->PlayOneShot(player->clip, 0.3f);
    player->PlayOneShot(player->clip, 0.3f);
    // Both shots start before this frame, so they run in phase and their peaks add: 0.3 + 0.3 =
    // 0.6 of the clip's peak. A tenth of a second spans some 46 periods of the tone, enough to
    // meet that peak.
    engine.Frame(0.1f);
    EXPECT_NEAR(Loudest(device.TakeCaptured()), 0.6f * player->clip->Peak(), 0.01f)
        << "two one-shots sum";

    // The shots last 0.5 / 1.05, about 0.48 s, and only 0.1 s has passed, so the silence comes
    // from muting and not from their end.
    player->SetMute(true);
    engine.Frame(0.1f);
    EXPECT_EQ(Loudest(device.TakeCaptured()), 0.0f);
    player->SetMute(false);
    player->loop = true;
    player->Play();
    EXPECT_TRUE(player->IsLooping());
    engine.CurrentScene()->Destroy(*o);
    engine.Frame(0.1f);
    // Throws away the frame in which the object goes, so the last check covers only the frame
    // after it. That one spans 0.3 to 0.4 s, when the one-shots would still sound, so it covers
    // them as well as the loop.
    device.TakeCaptured();
    engine.Frame(0.1f);
    EXPECT_EQ(Loudest(device.TakeCaptured()), 0.0f) << "a destroyed player plays nothing";
}

TEST_F(AudioModuleFixture, BadClipsNameWhereInTheRecipe) {
    // Each case pairs a clip's JSON with texts its error should contain. The paths name the
    // offending value, with layers/0 being the first layer; a missing recipe has no value to point
    // at, so that path stops at the clip.
    const test::BadCase cases[] = {
        {"unknown noise",
         R"({"kind": "clip", "generator": "recipe", "recipe": {"duration": 1, "layers": [{"noise": "pink"}]}})",
         {"t.json", "/resources/Boom/recipe/layers/0/noise", "\"white\", \"brown\"", "\"pink\""}},
        {"file outside the data folder",
         R"({"kind": "clip", "generator": "wav", "file": "../../etc/passwd"})",
         {"/resources/Boom/file", "inside the data folder"}},
        {"missing file",
         R"({"kind": "clip", "generator": "wav", "file": "sounds/none.wav"})",
         {"/resources/Boom/file", "none.wav"}},
        {"no recipe",
         R"({"kind": "clip", "generator": "recipe"})",
         {"/resources/Boom", "\"recipe\""}},
    };
    test::ExpectRefused(cases, [&](const std::string& clip) { Load(clip); });
}

} // namespace
} // namespace sm
