/*
 * Runs the game's frame-level managers in small JSON scenes: sounds and their mute switch, the
 * city built when a scene starts, the camera's size by aspect ratio, and its shake. A test loads a
 * scene, steps frames by hand where it needs them, then reads back component fields, stored
 * preferences or the mixer's report. The sound flag, current city and shake intensity are static,
 * so they outlive the scene that set them. The city tests load their scene by name from a folder
 * on disk; the others pass its text straight to Load.
 */
#include "GameFixture.h"

#include "engine/audio/AudioSource.h"
#include "game/frame/AudioController.h"
#include "game/frame/CameraInstance.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/frame/ShakeManager.h"
#include "game/input/ProjectileDropPosition.h"
#include "tests/support/TempDir.h"

#include <fstream>

namespace sm::test {
namespace {

// A fragment, not a whole document: it has no opening brace and ends in a comma, so a scene puts
// "{" before it and its "objects" after. The mixer's report counts clips under the lower-case
// recipe names, while components refer to the capitalised keys.
constexpr const char* kSounds = R"(
  "resources": {
    "Boom": {"kind": "clip", "generator": "recipe", "name": "boom",
             "recipe": {"duration": 0.1, "layers": [{"noise": "white"}]}},
    "Crack": {"kind": "clip", "generator": "recipe", "name": "crack",
              "recipe": {"duration": 0.1, "layers": [{"noise": "brown"}]}}
  },)";

struct AudioFixture : GameFixture {
    AudioFixture() {
        // The flag is static and may hold what an earlier test left, so it is set before the scene
        // loads and again in the destructor.
        AudioController::_soundOn = true;
        Load(std::string("{") + kSounds + R"(
          "objects": [{"name": "Audio", "components": [
              {"type": "AudioSource"},
              {"type": "AudioController", "_buildingBreak": ["Boom", "Crack"],
               "_audioSource": "Audio", "_holdAudio": "Audio/Hold"}],
            "children": [{"name": "Hold", "components": [
              {"type": "AudioSource", "loop": true, "clip": "Boom"}]}]}]})");
        controller = AudioController::Controller.Get();
    }
    ~AudioFixture() override { AudioController::_soundOn = true; }
    // Points into the scene the constructor loaded; a test that loads another scene has to go
    // through AudioController::Controller instead.
    AudioController* controller = nullptr;
};

TEST_F(AudioFixture, SoundsPlayAtARandomPitchUntilMuted) {
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < 20; ++i) {
        // No frame runs between the calls, so the pitch read next is the one this call set.
        controller->BuildingBreak();
        float pitch = controller->_audioSource->pitch;
        EXPECT_GE(pitch, 0.95f);
        EXPECT_LE(pitch, 1.05f);
    }
    // The report is returned by value, so this stays a snapshot to compare with once the sound is
    // muted.
    MixReport before = Sound();
    // Twenty at once: each starts, or is skipped where its clip plays on its most voices.
    EXPECT_EQ(before.startedByClip["boom"] + before.startedByClip["crack"] + before.voicesSkipped,
              20u);
    EXPECT_GT(before.startedByClip["boom"], 0u);
    EXPECT_GT(before.startedByClip["crack"], 0u);

    controller->SetMute();
    EXPECT_FALSE(AudioController::_soundOn);
    EXPECT_TRUE(controller->_audioSource->mute);
    EXPECT_TRUE(controller->_holdAudio->mute) << "the held beam's player is silenced too";
    // Covers both ways in, the random pick from the list and a clip given directly; neither may
    // raise the count of started sounds.
    controller->BuildingBreak();
    controller->PlaySound(controller->_buildingBreak[0]);
    EXPECT_EQ(Sound().oneShotsStarted, before.oneShotsStarted);
    controller->SetMute();
    EXPECT_TRUE(AudioController::_soundOn);
    EXPECT_FALSE(controller->_audioSource->mute);
    EXPECT_FALSE(controller->_holdAudio->mute);
}

TEST_F(AudioFixture, TheMuteSwitchSurvivesARestart) {
    controller->SetMute();
    Load(std::string("{") + kSounds + R"("objects": [{"name": "A", "components": [
        {"type": "AudioSource"},
        {"type": "AudioController", "_audioSource": "A", "_holdAudio": "A/Hold"}],
      "children": [{"name": "Hold", "components": [{"type": "AudioSource", "loop": true}]}]}]})");
    EXPECT_FALSE(AudioController::_soundOn);
    EXPECT_TRUE(AudioController::Controller->_audioSource->mute);
    EXPECT_TRUE(AudioController::Controller->_holdAudio->mute) << "a held beam stays silent";
    uint64_t n = Sound().oneShotsStarted;
    // This scene gives the controller no _buildingBreak list, and the next call passes a null
    // clip, so the muted controller must also cope with having nothing to play.
    AudioController::Controller->BuildingBreak();
    AudioController::Controller->PlaySound(nullptr);
    EXPECT_EQ(Sound().oneShotsStarted, n);
}

TEST_F(GameFixture, ASecondAudioControllerRemovesItsOwnObject) {
    Load(R"({"objects": [
        {"name": "First", "components": [{"type": "AudioController"}]},
        {"name": "Second", "components": [{"type": "AudioController"}]}]})");
    Frames(1);
    EXPECT_NE(S().Find("First"), nullptr);
    EXPECT_EQ(S().Find("Second"), nullptr);
    EXPECT_EQ(AudioController::Controller.Get(), Get("First").GetComponent<AudioController>());
}

/// Notes, at its creation, whether the scene's managers have registered.
class ManagerProbe : public Component {
public:
    static constexpr const char* kTypeName = "ManagerProbe";
    // Kept as a flag because the answer matters only at the moment of creation; by the time a test
    // looks, the managers have registered either way.
    bool sawManagers = false;
    void OnCreate() override {
        sawManagers = PoolManager::Instance && AudioController::Controller &&
                      CameraInstance::Instance() && ProjectileDropPosition::Instance;
    }
};

// Three layouts: a ground and a city template each. The managers come after the city
// controller, so that a city built at creation rather than at the start would miss them.
constexpr const char* kCities = R"({
  "templates": {
    "City0": {"name": "City0", "children": [{"name": "Block", "components": [{"type": "ManagerProbe"}]}]},
    "City1": {"name": "City1", "position": [0, 0, 50]},
    "City2": {"name": "City2"}},
  "objects": [
    {"name": "Game", "components": [{"type": "Game", "_cities": ["@City0", "@City1", "@City2"],
                                     "_ground": ["Ground0", "Ground1", "Ground2"]},
                                    {"type": "CityController"}]},
    {"name": "Ground0", "active": false}, {"name": "Ground1", "active": false},
    {"name": "Ground2", "active": false},
    {"name": "Hidden", "components": [{"type": "DisableOnStart"}], "children": [{"name": "Kid"}]},
    {"name": "Pool", "components": [{"type": "PoolManager"}]},
    {"name": "Audio", "components": [{"type": "AudioController"}]},
    {"name": "Drop", "components": [{"type": "ProjectileDropPosition"}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraInstance"}]}]})";

// Each case writes its scene into a folder of its own: ctest runs cases side by side. A base of
// its own so that the folder exists before the engine reads it.
struct CitySceneDir {
    test::TempDir dir;
    CitySceneDir() {
        // An ofstream does not create missing folders, so without this the write would fail
        // silently. The stream below is a temporary, closed at the end of its statement, so the
        // file is complete before the engine is built.
        std::filesystem::create_directories(dir.Path() / "scenes");
        std::ofstream(dir / "scenes/Cities.json") << kCities;
    }
};

// Bases are built in the order listed and destroyed in reverse, so the folder also outlives the
// engine. ManagerProbe has to be registered before a test loads the scene that names it.
struct CityFixture : CitySceneDir, GameFixture {
    CityFixture() : GameFixture({1280, 720}, dir.Path()) { data->Register<ManagerProbe>(); }
    std::string ActiveCity() {
        for (GameObject* root : S().Roots())
            if (root->Name().rfind("City", 0) == 0)
                return root->Name() + "@" + std::to_string(root->GetTransform().Position().z);
        return "";
    }
};

TEST_F(CityFixture, TheStoredCityIsBuiltAndARestartBuildsAnother) {
    engine.LoadScene("Cities");
    Frames(1);
    EXPECT_EQ(CityController::_currentCity, 0) << "a fresh install starts on city 0";
    EXPECT_EQ(ActiveCity(), "City0@0.000000");
    EXPECT_TRUE(Get("Ground0").ActiveSelf());
    EXPECT_FALSE(Get("Ground1").ActiveSelf());
    EXPECT_FALSE(Get("Hidden").ActiveSelf()) << "hidden once the scene has started";
    EXPECT_TRUE(Get("City0/Block").GetComponent<ManagerProbe>()->sawManagers)
        << "the city is built at the start, after every manager registered";
    EXPECT_TRUE(S().Template("City0")->Parent() == nullptr);

    // City 4 is beyond the three layouts, yet it is kept as the current city and shown with layout
    // 1, which is 4 mod 3.
    Get("Game").GetComponent<Game>()->RestartLevel(4);
    Frames(1); // the reload happens at the end of this frame
    EXPECT_EQ(engine.Prefs().GetInt("City", -1), 4);
    // The reloaded scene needs a frame of its own to start, and the city is built at that start.
    Frames(1);
    EXPECT_EQ(CityController::_currentCity, 4);
    EXPECT_EQ(ActiveCity(), "City1@50.000000") << "the clone stands where its template does";
    EXPECT_TRUE(Get("Ground1").ActiveSelf());
    EXPECT_FALSE(Get("Ground0").ActiveSelf());
}

TEST_F(CityFixture, AStoredCityOutsideTheLayoutsIsReadAsCity0) {
    for (int stored : {99, -5}) {
        SCOPED_TRACE(stored);
        engine.Prefs().SetInt("City", stored);
        engine.LoadScene("Cities");
        Frames(1);
        // This tells a reset from a wrap: 99 mod 3 is also 0, so the city's name alone would pass
        // for both.
        EXPECT_EQ(CityController::_currentCity, 0);
        EXPECT_EQ(ActiveCity(), "City0@0.000000");
    }
}

// The shake object stands at x 1, y 2, away from the camera's 0, 5, so a test can tell which of
// the two a shake is centred on.
constexpr const char* kCameraScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -20],
     "components": [{"type": "Camera", "orthographic": true}, {"type": "CameraInstance"},
                    {"type": "ChangeResolution"}]},
    {"name": "Shake", "position": [1, 2, 3], "components": [{"type": "ShakeManager"}]}]})";

// The last two cases pin the switch: 1500 by 1000 is exactly 1.5 and gives 10, while 1499 by 1000
// is 1.499 and gives 13.
TEST(ChangeResolution, OrthographicSizeByAspectRatio) {
    const std::pair<IVec2, float> cases[] = {
        {{1920, 1080}, 10}, {{1024, 768}, 13}, {{1500, 1000}, 10}, {{1499, 1000}, 13}};
    for (auto& [screen, size] : cases) {
        // The screen size must be set before the scene loads, so each case builds its own fixture
        // and engine. TestBody is pure virtual in the base and is overridden only so that the
        // object can be created.
        struct F : GameFixture {
            explicit F(IVec2 s) : GameFixture(s) {}
            void TestBody() override {}
        } f(screen);
        f.Load(kCameraScene);
        EXPECT_EQ(f.Get("Main Camera").GetComponent<Camera>()->orthographicSize, size)
            << screen.x << "x" << screen.y;
    }
}

TEST_F(GameFixture, ShakeIsCappedDecaysAndKeepsTheCamerasZ) {
    Load(kCameraScene);
    Transform& cam = Get("Main Camera").GetTransform();
    EXPECT_EQ(ShakeManager::_startPos, Vec3(1, 2, 3));
    // Far from the shake's centre and at another z, so the checks below show that x and y are
    // taken from _startPos while z stays the camera's own.
    cam.SetPosition({40, 40, -7}); // panned away
    ShakeManager::_shakeIntensity = 2;
    Frames(1);
    Vec3 p = cam.Position();
    EXPECT_LE(glm::length(Vec2(p.x - 1, p.y - 2)), 0.75f + 1e-5f) << "capped at 0.75";
    EXPECT_EQ(p.z, -7);
    // The intensity is cut from 2 to 0.75 and then loses 0.5 a second, which after one frame
    // leaves about 0.7417.
    EXPECT_NEAR(ShakeManager::_shakeIntensity, 0.75f - 0.5f / 60, 1e-5f);
    // At that rate the rest is spent in about 89 frames, so 100 are enough. The last step may take
    // it slightly below zero, hence the "at most" check.
    Frames(100);
    EXPECT_LE(ShakeManager::_shakeIntensity, 0);
    Vec3 rest = cam.Position();
    Frames(5);
    EXPECT_EQ(cam.Position(), rest) << "no move once the intensity is spent";
    ShakeManager::_shakeIntensity = 0.1f;
    // Called directly with no frame after it, so the position read is this call's own. The bound
    // is the 0.1 already there plus the 2 passed in, well above the 0.75 that holds for the
    // frame's shake.
    ShakeManager::ShakeCamera(engine.GetRandom(), 2);
    EXPECT_LE(glm::length(Vec2(cam.Position().x - 1, cam.Position().y - 2)), 2.1f + 1e-5f);
}

} // namespace
} // namespace sm::test
