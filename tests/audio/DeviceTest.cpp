#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <limits>
#include <thread>

namespace sm {
namespace {

TEST(NullAudioDevice, MixesExactlyTheTimeItIsAdvanced) {
    const ClipPtr boom = test::SineClip("boom", 30000, 300.0, 0.5f);
    auto mixer = std::make_shared<Mixer>();
    NullAudioDevice device(mixer);
    EXPECT_TRUE(device.IsHeadless());
    device.SetCapture(true);
    mixer->PlayOneShot(mixer->CreateSource(), boom, 1.0f, 1.05f);
    for (int frame = 0; frame < 60; ++frame)
        device.Advance(1.0 / 60.0);
    EXPECT_EQ(device.FramesMixed(), 48000u);
    EXPECT_EQ(mixer->Report().framesMixed, 48000u);

    // What the device captured is what the mixer makes when rendered directly.
    Mixer direct;
    direct.PlayOneShot(direct.CreateSource(), boom, 1.0f, 1.05f);
    const std::vector<float> captured = device.TakeCaptured();
    EXPECT_EQ(captured, test::Render(direct, 48000));
    EXPECT_TRUE(device.TakeCaptured().empty());

    for (double bad : {-1.0, 0.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        device.Advance(bad);
    EXPECT_EQ(device.FramesMixed(), 48000u);
    device.Advance(1e9);
    EXPECT_EQ(device.FramesMixed(), 48000u + NullAudioDevice::kMaxAdvance * kMixRate);
}

// Chooses SDL's audio driver for one test and puts the choice back afterwards.
class SdlDriver : public ::testing::Test {
protected:
    void Use(const char* driver) { SDL_SetHint(SDL_HINT_AUDIODRIVER, driver); }
    void TearDown() override { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

TEST_F(SdlDriver, ARealDevicePullsFromTheMixerOnItsOwnThread) {
    // SDL's dummy driver runs a real device thread that consumes audio in real time, with
    // no sound card needed.
    Use("dummy");
    auto mixer = std::make_shared<Mixer>();
    auto device = OpenAudioDevice(mixer);
    ASSERT_FALSE(device->IsHeadless()) << "the dummy driver should always open";
    EXPECT_EQ(device->Describe(), "SDL (dummy)");
    const SourceId source = mixer->CreateSource();
    mixer->PlayOneShot(source, test::ConstantClip("tick", 256, 0.1f));
    device->Advance(1.0); // the engine's per-frame call must not mix on the game thread

    // The game keeps calling in while the device thread renders.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0;
         mixer->Report().framesMixed < 4096 && std::chrono::steady_clock::now() < deadline; ++i) {
        mixer->SetMuted(source, i % 2 == 1);
        mixer->PlayOneShot(source, test::ConstantClip("tick", 16, 0.1f));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(mixer->Report().framesMixed, 4096u);
    const auto played = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer->ActiveVoices() > 0 && std::chrono::steady_clock::now() < played)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mixer->ActiveVoices(), 0u) << "the device played the clips through";

    // Closing waits for the callback: afterwards nothing renders any more.
    device.reset();
    const uint64_t mixed = mixer->Report().framesMixed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer->Report().framesMixed, mixed);
}

TEST_F(SdlDriver, NoUsableDeviceFallsBackToTheNullDeviceWithOneLogLine) {
    Use("no-such-driver");
    std::vector<std::pair<log::Level, std::string>> lines;
    const log::Sink previous =
        log::SetSink([&](log::Level level, const std::string& m) { lines.emplace_back(level, m); });
    auto device = OpenAudioDevice(std::make_shared<Mixer>());
    auto headless = OpenAudioDevice(std::make_shared<Mixer>(), AudioOutput::Null);
    log::SetSink(previous);

    EXPECT_TRUE(device->IsHeadless());
    EXPECT_EQ(device->Describe(), "null");
    EXPECT_TRUE(headless->IsHeadless());
    ASSERT_EQ(lines.size(), 1u) << "asking for the null device needs no explanation";
    EXPECT_EQ(lines[0].first, log::Level::Info);
    EXPECT_NE(lines[0].second.find("no-such-driver"), std::string::npos) << lines[0].second;
    EXPECT_NE(lines[0].second.find("null device"), std::string::npos) << lines[0].second;
}

} // namespace
} // namespace sm
