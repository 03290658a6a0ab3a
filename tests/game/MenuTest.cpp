// The menu's strip, windows, stored choices, volume, privacy page and graphics quality, on a
// small canvas of their own and in the game's main scene.

#include "GameFixture.h"

#include "app/Run.h"
#include "content/Backgrounds.h"
#include "engine/core/Log.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderService.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/city/BuildingBlock.h"
#include "game/frame/AudioController.h"
#include "game/frame/Game.h"
#include "game/input/InputProcess.h"
#include "game/ui/Graphics.h"
#include "game/ui/Menu.h"
#include "game/ui/SkyChanger.h"
#include "game/ui/TimeControl.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sm::test {
namespace {

constexpr const char* kSelected = "[1, 0.8, 0.2, 1]";
const Color kSelectedColour(1, 0.8f, 0.2f, 1);
const Color kUnselectedColour(0.5f, 0.5f, 0.5f, 1);

std::string Button(const std::string& name, float x, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "RectTransform", "_anchoredPosition": [)" +
           std::to_string(x) + R"(, 300], "_sizeDelta": [60, 60]},
        {"type": "Image"})" +
           extra + "]}";
}

std::string Buttons(const std::string& prefix, int n, float x0) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + Button(prefix + std::to_string(i), x0 + 70.0f * float(i));
    return s;
}

std::string Paths(const std::string& parent, const std::string& prefix, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + "\"" + parent + prefix + std::to_string(i) + "\"";
    return s;
}

// A canvas with the menu on it: a swipeable strip at the bottom, three weather and three
// background buttons, a volume button, a panel with a scroll view, the quality button with
// three dots, and the pieces they act on (a background material, a post-processing volume,
// the audio controller).
std::string MenuScene(const std::string& privacy = "https://example.org/privacy") {
    return R"({
      "resources": {
        "Windows": {"kind": "animator", "generator": "controller",
                    "parameters": {"WindowShow": 0}, "states": {"Idle": {}}, "default": "Idle"},
        "On": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#00ff00"},
        "Off": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#ff0000"},
        "Full": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#ffffff"},
        "Hollow": {"kind": "sprite", "generator": "rounded", "radius": 4, "color": "#303030"},
        "Pic0": {"kind": "texture", "generator": "solid", "color": "#ff0000"},
        "Pic1": {"kind": "texture", "generator": "solid", "color": "#00ff00"},
        "Pic2": {"kind": "texture", "generator": "solid", "color": "#0000ff"},
        "Backdrop": {"kind": "material", "generator": "material", "shader": "Background"},
        "Low": {"kind": "postProfile", "generator": "profile", "effects": "Light"},
        "High": {"kind": "postProfile", "generator": "profile", "effects": "Rich"}
      },
      "objects": [
        {"name": "Audio", "components": [{"type": "AudioSource"},
          {"type": "AudioController", "_audioSource": "Audio"}]},
        {"name": "Post", "components": [{"type": "PostProcessVolume", "profile": "Low"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"},
          {"type": "Animator", "_controller": "Windows"},
          {"type": "Menu", "_selectedColour": )" +
           std::string(kSelected) + R"(, "_unselectedColour": [0.5, 0.5, 0.5, 1],
           "_weaponsTransform": "Canvas/Strip/Weapons",
           "_weatherIndex": [)" +
           Paths("Canvas/Choices/", "Weather", 3) + R"(],
           "_backgroundIndex": [)" +
           Paths("Canvas/Choices/", "Background", 3) + R"(],
           "_backgrounds": ["Pic0", "Pic1", "Pic2"], "_backgroundImage": "Backdrop",
           "_volumeIcon": "Canvas/Choices/Volume", "_volumeOn": "On", "_volumeOff": "Off",
           "_privacyUrl": )" +
           Json(privacy).dump() + R"(}],
         "children": [
          {"name": "Strip", "components": [
            {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 0],
             "_pivot": [0.5, 0], "_sizeDelta": [0, 170]},
            {"type": "Image"},
            {"type": "PointerTrigger",
             "_onPointerDown": [{"target": "Canvas", "method": "SwipeWeapons"}],
             "_onPointerUp": [{"target": "Canvas", "method": "EndSwipe"}]}],
           "children": [{"name": "Weapons", "components": [
             {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1],
              "_sizeDelta": [0, 0]}]}]},
          {"name": "Choices", "components": [
            {"type": "RectTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1],
             "_sizeDelta": [0, 0]}],
           "children": [)" +
           Buttons("Weather", 3, -600) + "," + Buttons("Background", 3, -300) + "," +
           Button("Volume", 0) + "," +
           Button("Quality", 100,
                  R"(, {"type": "Graphics", "_dots": [)" + Paths("Canvas/Choices/", "Dot", 3) +
                      R"(], "_filledDot": "Full", "_hollowDot": "Hollow",
                      "_globalVolume": "Post", "_lowPerfProfile": "Low",
                      "_highSpecfProfile": "High"})") +
           "," + Buttons("Dot", 3, 200) + R"(]},
          {"name": "Panel", "components": [
            {"type": "RectTransform", "_sizeDelta": [400, 300]}, {"type": "Image"},
            {"type": "ScrollRect", "_content": "Canvas/Panel/List", "_horizontal": false,
             "_movementType": "Clamped"}, {"type": "RectMask"}],
           "children": [{"name": "List", "components": [
             {"type": "RectTransform", "_anchorMin": [0, 1], "_anchorMax": [1, 1],
              "_pivot": [0.5, 1], "_sizeDelta": [0, 1200]}, {"type": "Image"}]}]}
         ]}]})";
}

struct MenuFixture : GameFixture {
    TempDir dir;

    explicit MenuFixture(IVec2 screen = {1920, 1080}) : GameFixture(screen) {
        engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path()));
        AudioController::_soundOn = true;
        AudioController::Controller.Reset();
    }
    ~MenuFixture() override {
        engine.SetScene(nullptr);
        AudioController::_soundOn = true;
    }
    Scene& LoadMenu(const std::string& privacy = "https://example.org/privacy") {
        return Load(MenuScene(privacy));
    }
    Menu& TheMenu() { return *Get("Canvas").GetComponent<Menu>(); }
    Graphics& Quality() { return *Get("Canvas/Choices/Quality").GetComponent<Graphics>(); }
    UiImage& Image(const std::string& path) { return *Get(path).GetComponent<UiImage>(); }
    /// What a later run would read from disk.
    int OnDisk(const std::string& key) { return KeyValueStore(dir.Path()).GetInt(key, -1); }
    /// The index of the only button tinted as chosen, -1 when none or several are.
    int Chosen(const std::string& prefix) {
        int chosen = -1;
        for (int i = 0; i < 3; ++i) {
            Color c = Image("Canvas/Choices/" + prefix + std::to_string(i)).GetColor();
            if (c == kSelectedColour) {
                if (chosen != -1)
                    return -1;
                chosen = i;
            } else if (c != kUnselectedColour) {
                return -1;
            }
        }
        return chosen;
    }
    /// Steps the strip's target `n` times by `amount` and lists where it stood after each.
    std::vector<float> Scroll(int n, int amount) {
        std::vector<float> at;
        for (int i = 0; i < n; ++i) {
            TheMenu().ScrollWeapons(amount);
            at.push_back(TheMenu()._weaponsTransformTarget.x);
        }
        return at;
    }
};

/// A fixture of its own for each case of a table that needs a fresh engine.
struct FreshMenu final : MenuFixture {
    using MenuFixture::MenuFixture;
    void TestBody() override {}
};

std::vector<float> Steps(float from, float to, float step) {
    std::vector<float> v;
    for (float x = from; step < 0 ? x >= to : x <= to; x += step)
        v.push_back(x);
    return v;
}

// ---- the weapon strip -----------------------------------------------------------------------

TEST(MenuStrip, ScrollsLeftInStepsOf70DownToTheLimitOfTheScreensShapeAndBack) {
    struct Case {
        IVec2 screen;
        float lowest;
    };
    for (const Case& c : {Case{{1920, 1080}, -840}, Case{{2340, 1080}, -770}}) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        FreshMenu f(c.screen);
        f.LoadMenu();
        std::vector<float> left = Steps(-70, c.lowest, -70);
        const int steps = int(left.size());
        for (int extra = 0; extra < 3; ++extra)
            left.push_back(c.lowest);
        EXPECT_EQ(f.Scroll(steps + 3, -70), left) << "further steps stay at the limit";

        std::vector<float> right = Steps(c.lowest + 70, 0, 70);
        right.push_back(0);
        right.push_back(0);
        EXPECT_EQ(f.Scroll(int(right.size()), 70), right) << "never right of the start";
    }
}

TEST_F(MenuFixture, TheStripGlidesBothCornersTowardsTheTargetAndKeepsItsSize) {
    LoadMenu();
    auto& strip = *Get("Canvas/Strip/Weapons").GetComponent<RectTransform>();
    Frames(1);
    const float width = strip.ScreenRect().Size().x;
    TheMenu().ScrollWeapons(-70);
    TheMenu().ScrollWeapons(-70);
    Frames(1, 0.05f); // k = 0.5: half of the way
    EXPECT_NEAR(strip.OffsetMin().x, -70, 1e-3f);
    EXPECT_NEAR(strip.OffsetMax().x, -70, 1e-3f);
    EXPECT_NEAR(strip.OffsetMin().y, 0, 1e-6f);
    Frames(1, 0.5f); // k is capped at 1: the rest of the way
    EXPECT_NEAR(strip.OffsetMin().x, -140, 1e-3f);
    EXPECT_NEAR(strip.OffsetMax().x, -140, 1e-3f);
    Frames(1);
    EXPECT_NEAR(strip.ScreenRect().Size().x, width, 1e-3f);
    EXPECT_NEAR(strip.ScreenRect().min.x, -140, 1e-3f);
}

TEST_F(MenuFixture, ASwipeStepsOncePerTwentiethOfTheWidthAndStopsWhenReleased) {
    LoadMenu();
    Frames(1);
    Pointer& p = engine.GetPointer();
    const Vec2 start(900, 80);
    p.Down(start);
    Frames(1);
    ASSERT_TRUE(TheMenu()._swipeStart) << "the strip's press starts the swipe";

    // 1920 / 20 = 96 pixels per step.
    struct Move {
        float x;
        float target;
    };
    const std::vector<Move> moves = {
        {start.x - 95, 0},          // short of a twentieth: nothing
        {start.x - 96, 0},          // exactly one is still not more
        {start.x - 97, -70},        // past it: one step, counted from here on
        {start.x - 97 - 500, -140}, // a long jump still steps once a frame
        {start.x - 97 - 500 - 50, -140},
        {start.x - 97 - 500 - 50 + 97 + 97, -70}, // back right: from where the last step began
    };
    for (const Move& m : moves) {
        p.Move(Vec2(m.x, start.y));
        Frames(1);
        EXPECT_FLOAT_EQ(TheMenu()._weaponsTransformTarget.x, m.target) << "pointer at " << m.x;
    }
    p.Up(Vec2(moves.back().x, start.y));
    Frames(1);
    EXPECT_FALSE(TheMenu()._swipeStart);
    p.Move(Vec2(0, start.y));
    Frames(2);
    EXPECT_FLOAT_EQ(TheMenu()._weaponsTransformTarget.x, -70) << "released: no more steps";
}

// ---- panels and windows ---------------------------------------------------------------------

TEST_F(MenuFixture, TheSameWindowButtonClosesItsWindowAndAnotherSwitches) {
    LoadMenu();
    auto& animator = *Get("Canvas").GetComponent<Animator>();
    struct Press {
        int button;
        int open;
    };
    const std::vector<Press> presses = {{1, 1}, {1, 0}, {1, 1}, {3, 3}, {2, 2},
                                        {2, 0}, {0, 0}, {4, 4}, {0, 0}};
    for (const Press& p : presses) {
        TheMenu().OnButtonSelectWindow(p.button);
        EXPECT_EQ(animator.GetInteger("WindowShow"), p.open) << "after button " << p.button;
    }
}

TEST_F(MenuFixture, PanelsAreTheCanvasChildrenAndShowWithTheirListAtTheTop) {
    LoadMenu();
    std::vector<std::string> names;
    for (const Ref<GameObject>& m : TheMenu()._menus)
        names.push_back(m->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Strip", "Choices", "Panel"}));

    TheMenu().HideAllMenus();
    for (const Ref<GameObject>& m : TheMenu()._menus)
        EXPECT_FALSE(m->ActiveSelf()) << m->Name();

    GameObject& panel = Get("Canvas/Panel");
    auto& view = *panel.GetComponent<ScrollRect>();
    TheMenu().ActivateMenu(&panel);
    EXPECT_TRUE(panel.ActiveSelf());
    view.SetVerticalNormalizedPosition(0);
    view.SetVelocity(Vec2(0, 900));
    TheMenu().ActivateMenu(&panel);
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), 1);

    // A drag in the list, then the menu stops it: no glide, and the rest of the drag is lost.
    Frames(1);
    Pointer& p = engine.GetPointer();
    const Vec2 centre = *S().System<UiSystem>()->Locate("Panel");
    p.Down(centre);
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
        p.Move(centre + Vec2(0, 30.0f * float(i)));
        Frames(1);
    }
    ASSERT_TRUE(view.Dragging());
    TheMenu().StopScrolling(&panel);
    EXPECT_FALSE(view.Dragging());
    EXPECT_EQ(view.Velocity(), Vec2(0));
    const float stopped = view.VerticalNormalizedPosition();
    p.Move(centre + Vec2(0, 300));
    Frames(1);
    p.Up(centre + Vec2(0, 300));
    Frames(3);
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), stopped);
}

// ---- stored choices -------------------------------------------------------------------------

TEST_F(MenuFixture, WeatherAndBackgroundAreStoredOnDiskAndChosenAgainAtTheNextStart) {
    LoadMenu();
    EXPECT_EQ(Chosen("Weather"), 0) << "a fresh install";
    EXPECT_EQ(Chosen("Background"), 0);
    TheMenu().OnWeatherSelect(2);
    TheMenu().OnBackgroundSelect(1);
    EXPECT_EQ(Chosen("Weather"), 2);
    EXPECT_EQ(Chosen("Background"), 1);
    EXPECT_EQ(OnDisk("Weather"), 2);
    EXPECT_EQ(OnDisk("Background"), 1);

    // The next run reads the same folder.
    engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path()));
    LoadMenu();
    EXPECT_EQ(Chosen("Weather"), 2);
    EXPECT_EQ(Chosen("Background"), 1);
    auto picture = TheMenu()._backgroundImage->Properties().GetTexture("_MainTex");
    EXPECT_EQ(picture, TheMenu()._backgrounds[1]) << "the stored picture is shown";
}

TEST_F(MenuFixture, StoredChoicesOutsideTheButtonsReadAsTheFirst) {
    struct Case {
        int weather, background;
        int chosenWeather, chosenBackground;
    };
    const std::vector<Case> cases = {
        {3, 1, 0, 1}, {-1, 2, 0, 2}, {1, 3, 1, 0}, {2000000000, -2000000000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weather) + ", " + std::to_string(c.background));
        engine.Prefs().SetInt("Weather", c.weather);
        engine.Prefs().SetInt("Background", c.background);
        LoadMenu();
        EXPECT_EQ(Chosen("Weather"), c.chosenWeather);
        EXPECT_EQ(Chosen("Background"), c.chosenBackground);
        EXPECT_EQ(OnDisk("Weather"), c.chosenWeather) << "written back as read";
        EXPECT_EQ(OnDisk("Background"), c.chosenBackground);
        EXPECT_EQ(TheMenu()._backgroundImage->Properties().GetTexture("_MainTex"),
                  TheMenu()._backgrounds[size_t(c.chosenBackground)]);
    }
}

// ---- volume, exit and the privacy page ------------------------------------------------------

TEST_F(MenuFixture, TheVolumeIconFollowsTheMuteSwitch) {
    LoadMenu();
    UiImage& icon = Image("Canvas/Choices/Volume");
    for (bool soundOn : {false, true, false}) {
        TheMenu().OnVolumeSelected();
        EXPECT_EQ(AudioController::_soundOn, soundOn);
        EXPECT_EQ(icon.GetSprite(), soundOn ? TheMenu()._volumeOn : TheMenu()._volumeOff);
    }
}

TEST_F(MenuFixture, TheVolumeIconShowsWhetherSoundIsOnAtEveryStart) {
    LoadMenu();
    EXPECT_EQ(Image("Canvas/Choices/Volume").GetSprite(), TheMenu()._volumeOn);
    // The sound's switch outlives the scene; the next start's icon is made with it.
    for (bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn ? "sound on" : "muted");
        TheMenu().OnVolumeSelected();
        LoadMenu();
        EXPECT_EQ(AudioController::_soundOn, soundOn);
        EXPECT_EQ(Image("Canvas/Choices/Volume").GetSprite(),
                  soundOn ? TheMenu()._volumeOn : TheMenu()._volumeOff);
    }
}

TEST_F(MenuFixture, ExitAsksTheApplicationToQuit) {
    LoadMenu();
    EXPECT_FALSE(engine.App().QuitRequested());
    TheMenu().Exit();
    EXPECT_TRUE(engine.App().QuitRequested());
}

/// Keeps what the platform would start instead of starting it: the desktop's browser stays
/// shut.
class RecordingLauncher final : public ProgramLauncher {
public:
    explicit RecordingLauncher(std::vector<std::vector<std::string>>& launched)
        : launched_(launched) {}
    bool Launch(const std::vector<std::string>& argv) override {
        launched_.push_back(argv);
        return true;
    }

private:
    std::vector<std::vector<std::string>>& launched_;
};

TEST(MenuPrivacy, OpensOnlyPlainHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://example.org/privacy", true},
        {"http://example.org/privacy?lang=en#top", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"", false},
        {"example.org/privacy", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/privacy", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm -rf", false},
        {"https://user:secret@example.org/", false},
        {"--help", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        FreshMenu f;
        f.LoadMenu(c.url);
        std::vector<std::vector<std::string>> opened;
        std::vector<std::string> warnings;
        f.engine.App().SetLauncher(std::make_unique<RecordingLauncher>(opened));
        log::Sink previous = log::SetSink([&](log::Level level, const std::string& m) {
            if (level == log::Level::Warning)
                warnings.push_back(m);
        });
        f.TheMenu().OnButtonPressPrivacy();
        log::SetSink(previous);
        const std::vector<std::vector<std::string>> launches = {{"xdg-open", c.url}};
        EXPECT_EQ(opened, c.opened ? launches : decltype(launches){})
            << "the platform starts the opener with the address as its one argument";
        EXPECT_EQ(warnings.size(), c.opened ? 0u : 1u) << "a refusal says why";
    }
}

// ---- graphics quality -----------------------------------------------------------------------

struct Applied {
    float scale;
    bool hdr;
    bool rich;
    int filled;
};

struct GraphicsFixture : MenuFixture {
    Applied Now() {
        const RenderSettings& s = engine.Service<RenderService>()->Settings();
        auto* volume = Get("Post").GetComponent<PostProcessVolume>();
        int filled = 0;
        for (const Ref<UiImage>& dot : Quality()._dots)
            filled += dot->GetSprite() == Quality()._filledDot ? 1 : 0;
        return {s.renderScale, s.hdr, volume->profile == Quality()._highSpecfProfile, filled};
    }
    void Expect(const Applied& want, int level) {
        Applied got = Now();
        EXPECT_EQ(Quality()._graphicsLevel, level);
        EXPECT_FLOAT_EQ(got.scale, want.scale) << "level " << level;
        EXPECT_EQ(got.hdr, want.hdr) << "level " << level;
        EXPECT_EQ(got.rich, want.rich) << "level " << level;
        EXPECT_EQ(got.filled, want.filled) << "level " << level;
        EXPECT_EQ(OnDisk("Resolution"), level);
    }
};

TEST_F(GraphicsFixture, AFreshInstallStoresLevelOneAndThePressesCycleThroughTheDots) {
    LoadMenu();
    Expect({1, false, false, 2}, 1);
    Quality().GraphicsClicked();
    Expect({1, true, true, 3}, 2);
    Quality().GraphicsClicked();
    Expect({0.5f, false, false, 1}, 0);
    Quality().GraphicsClicked();
    Expect({1, false, false, 2}, 1);
}

TEST_F(GraphicsFixture, AStoredLevelIsAppliedAsItIsAndTheNextPressWraps) {
    struct Case {
        int stored;
        Applied applied;
        int next;
        Applied afterPress;
    };
    const std::vector<Case> cases = {
        {0, {0.5f, false, false, 1}, 1, {1, false, false, 2}},
        {2, {1, true, true, 3}, 0, {0.5f, false, false, 1}},
        {7, {1, true, true, 3}, 0, {0.5f, false, false, 1}},
        // Below every level: the scale stays as the last scene left it (0.5 from the case
        // before), the light profile, no dot filled.
        {-2, {0.5f, false, false, 0}, -1, {0.5f, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine.Prefs().SetInt("Resolution", c.stored);
        LoadMenu();
        Expect(c.applied, c.stored);
        Quality().GraphicsClicked();
        Expect(c.afterPress, c.next);
    }
}

// ---- the main scene -------------------------------------------------------------------------

struct MainMenuFixture : GameFixture {
    TempDir dir;
    MainMenuFixture() {
        engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path()));
        engine.SetScene(data->LoadScene(engine, "Main"));
    }
    ~MainMenuFixture() override { engine.SetScene(nullptr); }
    void Press(const std::string& name) {
        std::optional<Vec2> at = S().System<UiSystem>()->Locate(name);
        ASSERT_TRUE(at) << name;
        engine.GetPointer().Down(*at);
        engine.GetPointer().Up(*at);
        Frames(2);
    }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    Animator& Windows() { return *Get("Canvas").GetComponent<Animator>(); }
};

TEST_F(MainMenuFixture, EveryWindowOpensFromItsButtonAndHoldsTheInputOffWhileOpen) {
    Frames(2);
    struct Window {
        const char* button;
        const char* firstItem;
    };
    const std::vector<Window> windows = {{"CityWindow", "City11"},
                                         {"WeatherWindow", "Weather0"},
                                         {"BackgroundWindow", "Background2"},
                                         {"SettingsWindow", "Exit"},
                                         {"PropsWindow", "GasTank"}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.button);
        Press(w.button);
        Frames(30);
        EXPECT_NE(Windows().GetInteger("WindowShow"), 0);
        EXPECT_FALSE(Input().Enabled()) << "a tap on the window never fires";
        EXPECT_TRUE(S().System<UiSystem>()->Locate(w.firstItem)) << w.firstItem << " shows";
        Press(w.button);
        Frames(30);
        EXPECT_EQ(Windows().GetInteger("WindowShow"), 0);
        EXPECT_TRUE(Input().Enabled()) << "closed, the city can be played again";
        EXPECT_FALSE(S().System<UiSystem>()->Locate(w.firstItem)) << "put away";
    }
}

TEST_F(MainMenuFixture, AfterMutingAndChangingCityTheVolumeIconStillShowsSoundOff) {
    struct SoundBackOn {
        ~SoundBackOn() { AudioController::_soundOn = true; } // for the tests that follow
    } restore;
    Frames(2);
    Press("SettingsWindow");
    Frames(30);
    Press("Volume");
    ASSERT_FALSE(AudioController::_soundOn);
    S().FindObjectOfType<Game>()->RestartLevel(3);
    Frames(2);
    const Menu& menu = *Get("Canvas").GetComponent<Menu>();
    EXPECT_EQ(menu._volumeIcon->GetSprite(), menu._volumeOff);
}

TEST_F(MainMenuFixture, TheCityWindowMarksTheCityBeingPlayed) {
    auto markedTile = [&] {
        const Menu& menu = *Get("Canvas").GetComponent<Menu>();
        const Transform* tile = menu._currentCityMark->GetTransform().Parent();
        EXPECT_TRUE(menu._currentCityMark->GetGameObject().ActiveSelf());
        return tile->GetGameObject().Name();
    };
    Frames(2);
    EXPECT_EQ(markedTile(), "City0");
    Press("CityWindow");
    Frames(30);
    Press("City10");
    Frames(2);
    EXPECT_EQ(CityController::_currentCity, 10);
    EXPECT_EQ(markedTile(), "City10") << "in the new scene, on the tile pressed";

    // A stored city the game does not have plays the first, and the mark says so.
    engine.Prefs().SetInt("City", 40);
    engine.SetScene(data->LoadScene(engine, "Main"));
    Frames(2);
    EXPECT_EQ(markedTile(), "City0");
}

TEST_F(MainMenuFixture, TheRebuildButtonBuildsTheCityBeingPlayedAgainWithItsWater) {
    Frames(2);
    S().FindObjectOfType<Game>()->RestartLevel(7);
    Frames(2);
    auto shattered = [&] {
        Json r;
        for (const auto& system : S().Systems())
            system->Report(r);
        return r.value("blocksShattered", -1);
    };
    // City 7 is on the harbour, whose water a nuke's sky lowers until the scene is built anew.
    auto water = [&] { return Get("Grounds/Ground2/Water").GetTransform().Position().y; };
    const float sea = water();
    S().FindObjectsOfType<BuildingBlock>().front()->Shatter(0);
    SkyChanger::_nukeSky = true;
    Frames(2);
    ASSERT_GT(shattered(), 0);
    ASSERT_LT(water(), sea - 10);
    const Scene* wrecked = &S();
    Press("Rebuild");
    Frames(2);
    EXPECT_NE(&S(), wrecked) << "a new scene";
    EXPECT_EQ(CityController::_currentCity, 7) << "of the same city";
    EXPECT_EQ(engine.Prefs().GetInt("City"), 7);
    EXPECT_EQ(shattered(), 0) << "standing whole";
    EXPECT_EQ(water(), sea) << "the harbour's water back";
}

// ---- time control -----------------------------------------------------------------------

// Paused, a weapon is still chosen and a window opens and closes at the player's pace, but a
// tap on the city fires nothing until the game plays again; the game time is what ran.
TEST(TimeControlRun, PausedTheInterfaceAnswersButNothingFiresUntilPlay) {
    std::unique_ptr<app::HeadlessRun> run;
    Json r = ScriptRun(0, R"({"t": 0.5, "do": "press", "name": "Pause"},
                             {"t": 1.0, "do": "press", "name": "Bomb"},
                             {"t": 1.3, "do": "tap", "at": [640, 300]},
                             {"t": 1.6, "do": "press", "name": "CityWindow"},
                             {"t": 2.0, "do": "press", "name": "CityWindow"},
                             {"t": 2.4, "do": "press", "name": "Play"},
                             {"t": 2.8, "do": "tap", "at": [640, 300]})",
                       4, &run);
    EXPECT_EQ(r["weaponsFired"], (Json{{"Bomb", 1}})) << "the paused tap fired nothing";
    EXPECT_NEAR(r["gameTime"].get<double>(), 4 - 1.9, 0.02);
    EXPECT_NEAR(r["runTime"].get<double>(), 4, 1e-6);
    Scene& scene = *run->GetEngine().CurrentScene();
    EXPECT_EQ(scene.Find("Canvas")->GetComponent<Animator>()->GetInteger("WindowShow"), 0)
        << "opened and closed while paused";
}

TEST(TimeControlRun, SlowMotionRunsAQuarterOfTheGameAndItsStepsAndSurvivesARebuild) {
    std::unique_ptr<app::HeadlessRun> run;
    Json r = ScriptRun(9, R"({"t": 0.5, "do": "press", "name": "SlowMotion"})", 2.5f, &run);
    EXPECT_NEAR(r["gameTime"].get<double>(), 0.5 + 2 * 0.25, 0.02) << "a press takes a frame";
    EXPECT_NEAR(r["fixedSteps"].get<double>(), 1.0 / 0.02, 1);

    r = ScriptRun(3, R"({"t": 0.5, "do": "press", "name": "SlowMotion"},
                        {"t": 1.0, "do": "press", "name": "Rebuild"})",
                  2, &run);
    Engine& engine = run->GetEngine();
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.25f) << "the rebuilt city plays slowed";
    const TimeControl& time = *engine.CurrentScene()->FindObjectOfType<TimeControl>();
    EXPECT_EQ(time._slowMotion->GetColor(), time._selectedColour);
    EXPECT_EQ(time._play->GetColor(), time._unselectedColour);
}

TEST_F(MainMenuFixture, AWeatherButtonShowsItsWeatherAtOnceAndIsKept) {
    Frames(2);
    Press("WeatherWindow");
    Frames(30);
    Press("Weather3");
    EXPECT_EQ(engine.Prefs().GetInt("Weather"), 3);
    auto* sky = S().FindObjectOfType<SkyChanger>();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->_weatherIndex, 3) << "city 0 plus weather 3";
}

TEST_F(MainMenuFixture, ASwipeThatStartsOnAWeaponButtonScrollsTheStripWithoutChoosingIt) {
    Frames(2);
    Menu& menu = *Get("Canvas").GetComponent<Menu>();
    const Vec2 bomb = *S().System<UiSystem>()->Locate("Bomb");
    Pointer& p = engine.GetPointer();
    p.Down(bomb);
    Frames(1);
    // 1280 / 20 = 64 pixels a step; five frames of 70 pixels each take five steps.
    for (int i = 1; i <= 5; ++i) {
        p.Move(bomb - Vec2(70.0f * float(i), 0));
        Frames(1);
    }
    p.Up(bomb - Vec2(350, 0));
    Frames(60);
    EXPECT_FLOAT_EQ(menu._weaponsTransformTarget.x, -350);
    EXPECT_EQ(menu._currentWeaponIndex, -1) << "a swipe is no press of the button";
    auto& strip = *Get("Canvas/Strip/Weapons").GetComponent<RectTransform>();
    EXPECT_NEAR(strip.OffsetMin().x, -350, 1) << "glided there";
}

/// A headless run of the main scene for `seconds`, without drawing, played by `script`
/// (written into `dir`).
app::Options ScriptedRun(const TempDir& dir, const char* script, double seconds) {
    const std::filesystem::path file = dir / "script.json";
    std::ofstream(file) << script;
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.seconds = seconds;
    o.scriptFile = file.string();
    return o;
}

TEST(MainMenuRun, TheCityWindowsGridButtonRestartsTheGameInTheGridCity) {
    TempDir dir;
    app::HeadlessRun run(ScriptedRun(dir, R"([{"t": 0.5, "do": "press", "name": "CityWindow"},
                                              {"t": 1.2, "do": "press", "name": "City9"}])",
                                     2.5));
    Json r = run.Run();
    EXPECT_EQ(r["city"], 9) << r.dump(2);
    Scene* scene = run.GetEngine().CurrentScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(CityController::_currentCity, 9);
    EXPECT_TRUE(scene->Find("Grounds/Ground3")->ActiveSelf()) << "the grid layout's ground";
}

// A window switched to from another one plays the other's slide out to its end, which leaves
// it off: its transparent shade stays no longer over the new window, taking its taps.
TEST(MainMenuRun, ACityChosenAfterSwitchingFromAnotherWindowRestartsTheGameThere) {
    for (const char* first : {"WeatherWindow", "BackgroundWindow", "SettingsWindow"}) {
        SCOPED_TRACE(first);
        TempDir dir;
        const std::string script = std::string(R"([{"t": 0.5, "do": "press", "name": ")") + first +
                                   R"("}, {"t": 1.5, "do": "press", "name": "CityWindow"},
                                   {"t": 2.5, "do": "press", "name": "City3"}])";
        app::HeadlessRun run(ScriptedRun(dir, script.c_str(), 3.5));
        Json r = run.Run();
        EXPECT_EQ(r["city"], 3) << r.dump(2);
    }
}

TEST_F(MainMenuFixture, WeatherButtonsShowTheLookTheirWeatherGivesInThisCity) {
    struct Case {
        int city;
        int weather;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{1, 4}, Case{9, 2}}) {
        SCOPED_TRACE("city " + std::to_string(c.city) + ", weather " + std::to_string(c.weather));
        engine.Prefs().SetInt("City", c.city);
        engine.SetScene(data->LoadScene(engine, "Main"));
        Frames(1);
        const auto& look =
            S().FindObjectOfType<SkyChanger>()->_weatherTypes[size_t(c.city + c.weather)];
        const std::string button = "Canvas/WeatherPanel/Box/Weather" + std::to_string(c.weather);
        GameObject* name = S().Find(button + "/Name");
        GameObject* top = S().Find(button + "/Sky/Top");
        ASSERT_TRUE(name && top);
        EXPECT_EQ(name->GetComponent<UiText>()->GetText(), look._weatherName);
        EXPECT_EQ(top->GetComponent<UiImage>()->GetColor(), look._topColour);
    }
}

TEST(MainMenuRun, TapsOnAnOpenWindowNeverFireAndTheCityPlaysOnOnceItCloses) {
    TempDir dir;
    // The centre of the screen lies on the city window; its top-left corner on the shade
    // beside it, which closes the window.
    app::HeadlessRun run(ScriptedRun(dir, R"([{"t": 0.3, "do": "press", "name": "Bomb"},
                                              {"t": 0.6, "do": "press", "name": "CityWindow"},
                                              {"t": 1.2, "do": "tap", "at": [640, 360]},
                                              {"t": 1.5, "do": "tap", "at": [40, 500]},
                                              {"t": 2.2, "do": "tap", "at": [640, 420]}])",
                                     2.6));
    Json r = run.Run();
    EXPECT_EQ(r["weaponsFired"].value("Bomb", 0), 1) << r.dump(2);
    EXPECT_EQ(r["city"], 0) << "no city button was hit";
    auto* windows = run.GetEngine().CurrentScene()->Find("Canvas")->GetComponent<Animator>();
    EXPECT_EQ(windows->GetInteger("WindowShow"), 0);
}

TEST(MainMenuRun, TheQualityButtonSetsWhatTheRendererDrawsWith) {
    TempDir dir;
    app::Options o = ScriptedRun(dir, R"([{"t": 0.3, "do": "press", "name": "SettingsWindow"},
                                          {"t": 0.9, "do": "press", "name": "Graphics"}])",
                                 1.3);
    o.noRender = false;
    o.width = 320;
    o.height = 180;
    app::HeadlessRun run(o);
    run.Run();
    Engine& e = run.GetEngine();
    EXPECT_EQ(e.Prefs().GetInt("Resolution"), 2);
    Renderer* renderer = e.Service<RenderService>()->GetRenderer();
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->Settings().hdr);
    EXPECT_EQ(renderer->Settings().profile, PostProfile::Rich);
    EXPECT_FLOAT_EQ(renderer->Settings().renderScale, 1);
}

// ---- background pictures --------------------------------------------------------------------

float AlphaAt(const std::vector<uint8_t>& rgba, IVec2 size, int x, int y) {
    return float(rgba[(size_t(y) * size_t(size.x) + size_t(x)) * 4 + 3]) / 255.0f;
}

/// The mean alpha of the rows from `y0` to `y1` (shares of the height).
float MeanAlpha(const std::vector<uint8_t>& rgba, IVec2 size, float y0, float y1) {
    double sum = 0;
    int n = 0;
    for (int y = int(y0 * float(size.y)); y < int(y1 * float(size.y)); ++y)
        for (int x = 0; x < size.x; ++x, ++n)
            sum += AlphaAt(rgba, size, x, y);
    return n ? float(sum / n) : 0;
}

TEST(MenuBackgrounds, SnowLiesAlongTheRidgesNotUnderAFlatCut) {
    // Where the snow ends on each column of the mountains: a line cut across the picture
    // would end it at one height everywhere; snow that follows crests and leaves the gullies
    // and cliffs bare ends high on some columns and low on others, and leaves some bare.
    const IVec2 size(512, 256);
    std::vector<uint8_t> picture = PaintBackground(BackgroundStyle::Mountains, size, 8);
    std::vector<int> columnsEndingAt(size_t(size.y), 0);
    int snowy = 0;
    for (int x = 0; x < size.x; ++x) {
        int lowest = -1;
        for (int y = size.y - 1; y >= 0; --y) {
            const uint8_t* p = &picture[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
            if (p[3] > 100 && p[0] > 200 && p[1] > 200)
                lowest = y;
        }
        if (lowest >= 0) {
            ++snowy;
            ++columnsEndingAt[size_t(lowest)];
        }
    }
    float covered = float(snowy) / float(size.x);
    EXPECT_GT(covered, 0.2f) << "snow on the peaks";
    EXPECT_LT(covered, 0.95f) << "and bare rock between them";
    int most = *std::max_element(columnsEndingAt.begin(), columnsEndingAt.end());
    EXPECT_LT(float(most), 0.25f * float(snowy)) << "no one height where the snow stops";
}

TEST(MenuBackgrounds, LandscapesStandBelowAnOpenSkyAndThickenTowardsTheGround) {
    const IVec2 size(256, 128);
    for (BackgroundStyle style :
         {BackgroundStyle::Hills, BackgroundStyle::Mountains, BackgroundStyle::Skyline}) {
        SCOPED_TRACE(int(style));
        std::vector<uint8_t> picture = PaintBackground(style, size, 3);
        EXPECT_EQ(MeanAlpha(picture, size, 0.85f, 1), 0) << "the sky above shows through";
        EXPECT_GT(MeanAlpha(picture, size, 0, 0.2f), 0.7f) << "the ground below is covered";
        EXPECT_GT(MeanAlpha(picture, size, 0, 0.2f), MeanAlpha(picture, size, 0.35f, 0.55f))
            << "haze: far layers are fainter";
        EXPECT_EQ(picture, PaintBackground(style, size, 3)) << "the same seed, the same picture";
        EXPECT_NE(picture, PaintBackground(style, size, 4));
    }
    EXPECT_EQ(MeanAlpha(PaintBackground(BackgroundStyle::Clear, size, 3), size, 0, 1), 0);

    const Color top(0, 0, 1, 1), bottom(1, 1, 1, 1);
    std::vector<uint8_t> preview =
        PaintBackgroundPreview(BackgroundStyle::Hills, size, 3, top, bottom, 12);
    EXPECT_EQ(AlphaAt(preview, size, 0, 0), 0) << "rounded corners";
    EXPECT_EQ(AlphaAt(preview, size, 255, 127), 0);
    const uint8_t* sky = &preview[(size_t(125) * 256 + 128) * 4];
    EXPECT_LT(sky[0], 10) << "the sky's top colour at the top";
    EXPECT_GT(sky[2], 245);
    EXPECT_EQ(sky[3], 255);
}

TEST_F(MenuFixture, BackgroundCallsWithBadArgumentsAreRefused) {
    auto scene = [](const std::string& call) { return R"({"resources": {"Pic": )" + call + "}}"; };
    const std::vector<BadCase> cases = {
        {"no style",
         scene(R"({"kind": "texture", "generator": "background"})"),
         {"style", "hills"}},
        {"unknown style",
         scene(R"({"kind": "texture", "generator": "background", "style": "volcano"})"),
         {"style", "volcano", "mountains"}},
        {"too small",
         scene(
             R"({"kind": "texture", "generator": "background", "style": "hills", "size": [8, 8]})"),
         {"size", "16"}},
        {"part pixels",
         scene(
             R"({"kind": "sprite", "generator": "backgroundPreview", "style": "hills", "size": [100.5, 50]})"),
         {"size", "whole"}},
        {"negative seed",
         scene(R"({"kind": "texture", "generator": "background", "style": "hills", "seed": -1})"),
         {"seed"}},
        {"unknown argument",
         scene(R"({"kind": "texture", "generator": "background", "style": "hills", "tint": 1})"),
         {"tint", "style, size, seed"}},
    };
    ExpectRefused(cases, [&](const std::string& text) {
        data->LoadSceneText(engine, "Test", text, "test.json");
    });
}
} // namespace
} // namespace sm::test
