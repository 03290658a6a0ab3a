// The game's own main scene, run headless the way a player's taps would drive it.

#include "app/Run.h"
#include "game/GameModule.h"
#include "game/frame/AudioController.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sm::test {
namespace {

TEST(MainScene, SelectingTheBombByItsButtonAndTappingTwiceDropsTwoThatExplode) {
    test::TempDir dir;
    std::filesystem::path script = dir / "two-shots.json";
    std::ofstream(script) << R"([{"t": 0.5, "do": "press", "name": "Bomb"},
                                 {"t": 1.0, "do": "tap", "at": [500, 400]},
                                 {"t": 2.0, "do": "tap", "at": [800, 420]}])";
    app::Options o;
    o.headless = true;
    o.frames = 180;
    o.scriptFile = script.string();
    app::HeadlessRun run(o);
    Json r = run.Run();
    EXPECT_EQ(r["weaponsFired"]["Bomb"], 2) << r.dump(2);
    // Cars the bombs wreck explode too; those are counted apart.
    EXPECT_EQ(r["explosions"].get<int>() - r.value("carsExploded", 0), 2);
    EXPECT_EQ(r["pool"]["Bomb"]["inUse"], 0) << "both went back to the pool when they exploded";
    EXPECT_GE(r["pool"]["Bomb"]["created"], 2);
    // The held beams' player is a looping one of its own, not the one-shot player.
    AudioController* audio = AudioController::Controller.Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->_holdAudio.Get(), nullptr);
    EXPECT_NE(audio->_holdAudio.Get(), audio->_audioSource.Get());
    EXPECT_TRUE(audio->_holdAudio->loop);
    std::filesystem::remove(script);
}

} // namespace
} // namespace sm::test
