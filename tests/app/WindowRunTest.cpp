// The window run on SDL's offscreen video driver (EGL underneath), so it runs where there is
// no display; and the pointer made of SDL's mouse and touch events.

#include "app/WindowRun.h"
#include "app/Run.h"
#include "engine/render/RenderModule.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sm::app {
namespace {

SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(PointerInput, MouseAndFirstFingerInPixelsFromTheBottomLeft) {
    PointerInput input;
    input.SetSizes({100, 50}, {200, 100}); // two pixels per point, as on a high-DPI screen
    Pointer pointer;
    auto feed = [&](const SDL_Event& e) {
        bool taken = input.Handle(e, pointer);
        pointer.BeginFrame();
        return taken;
    };

    EXPECT_TRUE(feed(Button(SDL_MOUSEBUTTONDOWN, 0, 0)));
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Vec2(1, 99)) << "the top left point's pixels";
    EXPECT_TRUE(feed(Button(SDL_MOUSEBUTTONUP, 99, 49)));
    EXPECT_TRUE(pointer.WentUp());
    EXPECT_EQ(pointer.Position(), Vec2(199, 1));
    EXPECT_FALSE(feed(Button(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(pointer.Held());

    // What SDL makes from one kind of input for the other is dropped.
    EXPECT_TRUE(feed(Button(SDL_MOUSEBUTTONDOWN, 50, 25, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
    EXPECT_FALSE(pointer.Held());

    // The first finger leads; a second one moves no pointer while it is down: the two pinch.
    feed(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Vec2(50, 75));
    feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    EXPECT_EQ(pointer.PinchRatio(), 1);
    feed(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
    EXPECT_NEAR(pointer.PinchRatio(),
                glm::distance(Vec2(50, 75), Vec2(160, 20)) /
                    glm::distance(Vec2(50, 75), Vec2(180, 10)),
                1e-5f);
    feed(Finger(SDL_FINGERMOTION, 7, 0.3f, 0.25f));
    EXPECT_EQ(pointer.Position(), Vec2(50, 75)) << "the first finger pinches too";
    EXPECT_NEAR(pointer.PinchRatio(),
                glm::distance(Vec2(60, 75), Vec2(160, 20)) /
                    glm::distance(Vec2(50, 75), Vec2(160, 20)),
                1e-5f);
    feed(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
    EXPECT_TRUE(pointer.Held());
    EXPECT_EQ(pointer.Position(), Vec2(50, 75));
    feed(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f));
    EXPECT_EQ(pointer.Position(), Vec2(100, 25)) << "alone again, it moves the pointer";
    EXPECT_EQ(pointer.PinchRatio(), 1);
    feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.75f));
    EXPECT_TRUE(pointer.WentUp());
    // With the first one up, the next finger down leads.
    feed(Finger(SDL_FINGERDOWN, 8, 1.0f, 1.0f));
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Vec2(200, 0));

    // The wheel, in notches away from the player whichever way the system turns it.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    EXPECT_TRUE(feed(wheel));
    EXPECT_EQ(pointer.ScrollNotches(), 1.5f);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    feed(wheel);
    EXPECT_EQ(pointer.ScrollNotches(), -1.5f);
    EXPECT_TRUE(pointer.Held()) << "scrolling leaves the button alone";
}

class OffscreenWindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"); // a window run opens a real sound device
    }
    void TearDown() override { SDL_Quit(); }
#if defined(__SANITIZE_ADDRESS__)
    // SDL's EGL loading on the offscreen driver leaks a few blocks of its own.
    __lsan::ScopedDisabler sdlLeaks_;
#endif
};

TEST_F(OffscreenWindowRun, DrawsFeedsThePointerAndClosesCleanly) {
    Options o;
    o.dataDir = SMITHEREENS_APP_TEST_DATA_DIR;
    o.scene = "Shot";
    o.width = 320;
    o.height = 180;
    o.frames = 2;
    o.city = 2;
    // Not the player's own choices: a folder with none in it.
    test::TempDir prefs;
    o.prefsDir = prefs.Path().string();
    WindowRun run(o);
    Engine& engine = run.GetEngine();
    EXPECT_EQ(engine.CurrentScene()->Name(), "Shot");
    EXPECT_EQ(KeyValueStore(prefs.Path()).GetInt("City", -1), 2)
        << "the city is stored as the player's choice where --prefs-dir says";
    EXPECT_EQ(engine.App().ScreenSize(), run.GetWindow().DrawableSize());

    SDL_Event press = Button(SDL_MOUSEBUTTONDOWN, 160, 45);
    press.button.windowID = run.GetWindow().Id();
    SDL_PushEvent(&press);
    engine.App().SetKeepScreenAwake(true);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(engine.GetTime().FrameCount(), 2);
    EXPECT_TRUE(engine.GetPointer().Held());
    EXPECT_EQ(engine.GetPointer().Position(), Vec2(160.5f, 180 - 45.5f));
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    RenderSystem& drawing = *RenderSystem::Of(*engine.CurrentScene());
    EXPECT_GT(drawing.Figures().drawCalls, 0);
    EXPECT_EQ(drawing.Figures().renderersVisible, 2);

    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    run.Handle(f11);
    EXPECT_TRUE(run.GetWindow().IsFullscreen());
    run.Handle(f11);
    EXPECT_FALSE(run.GetWindow().IsFullscreen());

    // Closing the window ends the run before its next frame.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.Closed());
    EXPECT_EQ(engine.GetTime().FrameCount(), 2);
}

/// A mouse event at a point given in pixels from the bottom left, as SDL would send it.
SDL_Event MouseAt(Uint32 type, Vec2 at, int height) {
    SDL_Event e{};
    e.type = type;
    int x = static_cast<int>(at.x), y = height - 1 - static_cast<int>(at.y);
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e = Button(type, x, y);
    }
    return e;
}

Json ReplayReport(const std::string& script) {
    Options o;
    o.headless = true;
    o.noRender = true;
    o.scriptFile = script;
    HeadlessRun run(o);
    Json r = run.Run();
    for (const char* timing :
         {"frameCpuMs", "fixedStepCpuMs", "peakRssMiB", "sceneStartMs", "share"})
        r.erase(timing);
    return r;
}

TEST_F(OffscreenWindowRun, ARecordedSessionReplaysHeadlessAsItWasPlayed) {
    test::TempDir dir;
    Options o;
    o.width = 480;
    o.height = 270;
    o.seed = 42;
    o.city = 3;
    o.frames = 1; // one frame per Run, with the input fed between them
    o.prefsDir = dir / "prefs";
    o.recordFile = dir / "session.json";
    uint64_t sessionHash = 0;
    int64_t sessionFrames = 0;
    {
        WindowRun run(o);
        Engine& engine = run.GetEngine();
        int height = engine.App().ScreenSize().y;
        std::optional<Vec2> bomb = engine.LocateElement("Bomb");
        ASSERT_TRUE(bomb);
        Vec2 centre = Vec2(engine.App().ScreenSize()) * 0.5f;
        // A press of the bomb's button, a tap on the city and a drag across it.
        std::vector<std::vector<SDL_Event>> input(90);
        input[2] = {MouseAt(SDL_MOUSEBUTTONDOWN, *bomb, height)};
        input[3] = {MouseAt(SDL_MOUSEBUTTONUP, *bomb, height)};
        input[10] = {MouseAt(SDL_MOUSEBUTTONDOWN, centre, height),
                     MouseAt(SDL_MOUSEBUTTONUP, centre, height)};
        input[40] = {MouseAt(SDL_MOUSEBUTTONDOWN, centre + Vec2(60, 0), height)};
        for (int f = 41; f < 60; ++f)
            input[size_t(f)] = {
                MouseAt(SDL_MOUSEMOTION, centre + Vec2(60 - 5 * (f - 40), 3), height)};
        input[60] = {MouseAt(SDL_MOUSEBUTTONUP, centre + Vec2(-40, 3), height)};
        for (auto& frame : input) {
            for (const SDL_Event& e : frame)
                run.Handle(e);
            ASSERT_EQ(run.Run(), 0);
        }
        sessionHash = StateHash(*engine.CurrentScene());
        sessionFrames = engine.GetTime().FrameCount();
    }

    Script recorded = LoadScript(o.recordFile);
    EXPECT_EQ(recorded.seed, 42u);
    EXPECT_EQ(recorded.size, IVec2(480, 270));
    EXPECT_EQ(recorded.prefs.at("City"), 3);
    EXPECT_EQ(static_cast<int64_t>(recorded.frameMicros.size()), sessionFrames);
    EXPECT_EQ(recorded.events.size(), 2u + 2u + 1u + 19u + 1u);

    Json first = ReplayReport(o.recordFile);
    EXPECT_EQ(first, ReplayReport(o.recordFile));
    EXPECT_EQ(first["frames"], sessionFrames);
    EXPECT_EQ(first["city"], 3);
    EXPECT_GE(first["weaponsFired"].value("Bomb", 0), 1) << first.dump();
    EXPECT_EQ(first["stateHash"], sessionHash) << "the replay ends where the session did";
}

TEST_F(OffscreenWindowRun, ARecordingThatCannotBeWrittenIsRefusedAtTheStart) {
    test::TempDir dir;
    Options o;
    o.dataDir = SMITHEREENS_APP_TEST_DATA_DIR;
    o.scene = "Shot";
    o.prefsDir = dir.Path().string();
    o.recordFile = dir / "no such folder/session.json";
    EXPECT_THROW(WindowRun run(o), std::runtime_error);
}

TEST_F(OffscreenWindowRun, ScreenshotsAreLeftToHeadlessRuns) {
    Options o;
    o.screenshot = "never.png";
    EXPECT_THROW(WindowRun run(o), UsageError);
}

} // namespace
} // namespace sm::app
