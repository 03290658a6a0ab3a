#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <alsa/error.h>
#endif

namespace sm {
namespace {

// Frames mixed per Render call on the null device, and asked of SDL per callback: about
// 21 ms, short enough that a sound starts promptly after the game asks for it.
constexpr size_t kBlockFrames = 1024;

#ifdef __EMSCRIPTEN__
// A browser's sound goes through Web Audio, which says nothing on stderr.
class QuietAlsa {
public:
    QuietAlsa() {}
};
#else
// libasound has one error handler for the whole process, and SDL's thread that lists devices
// swaps it too (to silence its own search), so the handler set here may still be called after
// the quiet time; then it says what the library's own would.
std::atomic<bool> alsaQuiet{false};

void AlsaMessage(const char*, int, const char*, int err, const char* fmt, ...) {
    if (alsaQuiet)
        return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    log::Warning(std::string("ALSA: ") + text + (err ? std::string(": ") + snd_strerror(err) : ""));
}

// SDL's ALSA driver, finding no sound card, lets libasound write eight lines and more to
// stderr before SDL's own error says the same in one. They are not written while SDL opens
// the output.
class QuietAlsa {
public:
    QuietAlsa() {
        alsaQuiet = true;
        snd_lib_error_set_handler(&AlsaMessage);
    }
    ~QuietAlsa() {
        snd_lib_error_set_handler(nullptr);
        alsaQuiet = false;
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};
#endif

// SDL's audio subsystem, reference-counted by SDL itself.
class AudioSubsystem {
public:
    AudioSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~AudioSubsystem() {
        if (ok_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

class SdlAudioDevice final : public AudioDevice {
public:
    /// Null, with the reason in `whyNot`, when SDL cannot open an output.
    static std::unique_ptr<SdlAudioDevice> Open(std::shared_ptr<Mixer> mixer, std::string& whyNot) {
        std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(std::move(mixer)));
        if (!device->subsystem_.Ok()) {
            whyNot = SDL_GetError();
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kBlockFrames;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = device->mixer_.get();
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to the hardware's format itself, so the callback
        // always sees float stereo at kMixRate.
        device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id_ == 0) {
            whyNot = SDL_GetError();
            return nullptr;
        }
        SDL_PauseAudioDevice(device->id_, 0);
        return device;
    }

    ~SdlAudioDevice() override {
        // Closing waits for a running callback, so the mixer is never used after this.
        if (id_ != 0)
            SDL_CloseAudioDevice(id_);
    }

    void Advance(double) override {}
    bool IsHeadless() const override { return false; }
    std::string Describe() const override {
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string("SDL (") + (driver ? driver : "unknown driver") + ")";
    }

private:
    explicit SdlAudioDevice(std::shared_ptr<Mixer> mixer) : AudioDevice(std::move(mixer)) {}

    // Runs on SDL's audio thread; the mixer takes its own lock.
    static void SDLCALL Callback(void* mixer, Uint8* stream, int bytes) {
        static_cast<Mixer*>(mixer)->Render(std::span<float>(
            reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float)));
    }

    AudioSubsystem subsystem_;
    SDL_AudioDeviceID id_ = 0;
};

} // namespace

NullAudioDevice::NullAudioDevice(std::shared_ptr<Mixer> mixer) : AudioDevice(std::move(mixer)) {
    block_.resize(2 * kBlockFrames);
}

void NullAudioDevice::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return;
    elapsed_ += std::min(seconds, kMaxAdvance);
    // The small bias keeps sums like 60 x (1/60 s), which land a hair under a whole frame
    // count in binary, from losing a frame.
    const auto target = static_cast<uint64_t>(std::floor(elapsed_ * kMixRate + 1e-6));
    while (framesMixed_ < target) {
        const size_t n = std::min<uint64_t>(target - framesMixed_, kBlockFrames);
        const std::span<float> block(block_.data(), 2 * n);
        mixer_->Render(block);
        if (capture_)
            captured_.insert(captured_.end(), block.begin(), block.end());
        framesMixed_ += n;
    }
}

std::unique_ptr<AudioDevice> OpenAudioDevice(std::shared_ptr<Mixer> mixer, AudioOutput output) {
    if (output == AudioOutput::Auto) {
        std::string whyNot;
        {
            QuietAlsa alsa;
            if (auto device = SdlAudioDevice::Open(mixer, whyNot))
                return device;
        }
        log::Info("audio: no sound device (" + whyNot + "); mixing into the null device");
    }
    return std::make_unique<NullAudioDevice>(std::move(mixer));
}

} // namespace sm
