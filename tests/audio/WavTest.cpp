/*
 * Checks the decoding of WAV data into clips at the mix rate, and the saving of a stereo mix.
 * WavBuilder assembles a file in memory from plain fields, and the tests hand its bytes to
 * DecodeWav or write them to disk for LoadWav. Valid files in several formats must come back as
 * the tone they were made from, resampled where the rate differs. Malformed ones start from a good
 * builder, which each row spoils in one way before or after building, and must be refused with an
 * AudioError that says why.
 */
#include "engine/audio/Wav.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace sm {
namespace {

// Writes WAV files byte by byte, independently of the parser under test, with every header
// field open to being set wrong on purpose.
struct WavBuilder {
    // The WAV format tag: 1 is integer PCM and 3 is IEEE float.
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    bool extensible = false;
    // Chunk ids are written at whatever length they have, so a replacement must keep to four
    // characters or the fields after it shift.
    std::string fmtId = "fmt ";
    std::string dataId = "data";
    int blockAlign = -1;        // -1: the right value
    int fmtSize = -1;           // -1: the right value
    bool oddChunkFirst = false; // a padded odd-sized chunk before fmt, as some editors write
    std::vector<float> samples; // interleaved, -1 to 1

    // WAV numbers are little-endian, so the low byte goes first whatever the host's order. 48000,
    // which is 0xBB80, comes out of Put32 as 80 BB 00 00.
    static void Put16(std::vector<std::byte>& out, uint16_t v) {
        out.push_back(std::byte(v & 0xff));
        out.push_back(std::byte(v >> 8));
    }
    static void Put32(std::vector<std::byte>& out, uint32_t v) {
        Put16(out, static_cast<uint16_t>(v & 0xffff));
        Put16(out, static_cast<uint16_t>(v >> 16));
    }
    static void PutId(std::vector<std::byte>& out, const std::string& id) {
        for (char c : id)
            out.push_back(std::byte(c));
    }

    void PutSample(std::vector<std::byte>& out, float x) const {
        // Floats are written bit for bit and without clamping, which is what lets a NaN reach the
        // file. This branch writes 4 bytes whatever `bits` says, so a float file must also set
        // `bits` to 32.
        if (format == 3) {
            uint32_t raw;
            std::memcpy(&raw, &x, sizeof raw);
            Put32(out, raw);
            return;
        }
        // Double precision matters for 32-bit samples: 2147483647 is exact in a double, but a
        // float would round it up to 2147483648, which no longer fits the integer.
        const double clamped = std::clamp(double{x}, -1.0, 1.0);
        switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128, unlike the wider ones: -1 becomes 1, 0
            // becomes 128 and 1 becomes 255.
            out.push_back(std::byte(static_cast<uint8_t>(std::lround(clamped * 127.0) + 128)));
            break;
        case 16:
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0))));
            break;
        case 24: {
            // Keeps the low three bytes of the two's complement value: -1 gives 0xFF800001, stored
            // as 01 00 80.
            const auto v =
                static_cast<uint32_t>(static_cast<int32_t>(std::lround(clamped * 8388607.0)));
            for (int i = 0; i < 3; ++i)
                out.push_back(std::byte((v >> (8 * i)) & 0xff));
            break;
        }
        default:
            Put32(out,
                  static_cast<uint32_t>(static_cast<int32_t>(std::lround(clamped * 2147483647.0))));
        }
    }

    // The fmt and data chunks are built in buffers of their own first, so their size fields match
    // the bytes really written. Tests that need a false size cut the finished file instead.
    std::vector<std::byte> Build() const {
        std::vector<std::byte> body;
        PutId(body, "WAVE");
        if (oddChunkFirst) {
            PutId(body, "LIST");
            // The size counts the 3 bytes of content but not the pad byte. A parser that forgets
            // the padding would look for the next chunk one byte too early.
            Put32(body, 3);
            PutId(body, "abc");
            body.push_back(std::byte{0}); // pad byte
        }
        // Bytes per frame, for example 2 channels * 16 bits / 8 = 4. An override also goes into
        // the byte rate below, so the two fields stay consistent with each other.
        const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign)
                                               : static_cast<uint16_t>(channels * bits / 8);
        std::vector<std::byte> fmt;
        // An extensible header carries the tag 0xFFFE here and moves the real format into the
        // first two bytes of the sub-format GUID.
        Put16(fmt, extensible ? 0xFFFE : format);
        Put16(fmt, channels);
        Put32(fmt, rate);
        Put32(fmt, rate * align);
        Put16(fmt, align);
        Put16(fmt, bits);
        if (extensible) {
            // The extension is 22 bytes long: 2 for the valid bits, 4 for the speaker mask and 16
            // for the GUID. The mask is front centre for mono, and front left plus front right
            // otherwise.
            Put16(fmt, 22);
            Put16(fmt, bits);
            Put32(fmt, channels == 1 ? 0x4 : 0x3);
            Put16(fmt, format);
            // These 14 bytes follow the 2 of the format and complete the GUID.
            for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00,
                              0x38, 0x9B, 0x71})
                fmt.push_back(std::byte(b));
        }
        // Cuts the chunk short or fills it up with zeros. The size field is written afterwards and
        // agrees with the new length, so only the length itself is wrong.
        if (fmtSize >= 0)
            fmt.resize(static_cast<size_t>(fmtSize));
        PutId(body, fmtId);
        Put32(body, static_cast<uint32_t>(fmt.size()));
        body.insert(body.end(), fmt.begin(), fmt.end());
        std::vector<std::byte> data;
        for (float s : samples)
            PutSample(data, s);
        PutId(body, dataId);
        Put32(body, static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());

        std::vector<std::byte> file;
        PutId(file, "RIFF");
        // The RIFF size covers everything after this field, including the "WAVE" id that opens the
        // body.
        Put32(file, static_cast<uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

// A tone on the left and the same tone, inverted and halved, on the right, so a swapped or
// dropped channel shows.
std::vector<float> TestSignal(uint16_t channels, uint32_t rate, size_t frames) {
    std::vector<float> out;
    for (size_t i = 0; i < frames; ++i) {
        const auto s =
            static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate));
        out.push_back(s);
        // A second sample is written only for exactly 2 channels; other counts get one sample a
        // frame.
        if (channels == 2)
            out.push_back(-0.5f * s);
    }
    return out;
}

struct RoundTrip {
    const char* label;
    uint16_t format;
    uint16_t bits;
    uint16_t channels;
    uint32_t rate;
    bool extensible;
    float tolerance; // quantisation plus linear resampling of a 440 Hz tone
};

class WavRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(WavRoundTrip, DecodesToTheSignalAtTheMixRate) {
    const RoundTrip& row = GetParam();
    WavBuilder wav;
    wav.format = row.format;
    wav.bits = row.bits;
    wav.channels = row.channels;
    wav.rate = row.rate;
    wav.extensible = row.extensible;
    // Included in all the rows, so each format also proves that unknown chunks are skipped.
    wav.oddChunkFirst = true;
    // A tenth of a second at the file's own rate. Whatever that rate is, it must decode to a tenth
    // of a second at the mix rate: 800 frames at 8000 Hz become 4800 at 48000.
    const size_t frames = row.rate / 10;
    wav.samples = TestSignal(row.channels, row.rate, frames);

    const AudioClip clip = DecodeWav(wav.Build(), "tone");
    EXPECT_EQ(clip.Name(), "tone");
    ASSERT_EQ(clip.Channels(), row.channels);
    EXPECT_EQ(clip.Frames(), kMixRate / 10);
    EXPECT_NEAR(clip.Length(), 0.1, 1e-9);
    // Past the file's last frame the resampler holds it rather than guessing the signal on.
    const size_t covered = (frames - 1) * kMixRate / row.rate;
    const auto s = clip.Samples();
    for (size_t i = 0; i <= covered; ++i) {
        const float expected = test::SineAt(440.0, static_cast<double>(i), 0.8f);
        ASSERT_NEAR(s[i * row.channels], expected, row.tolerance) << "frame " << i;
        if (row.channels == 2) {
            ASSERT_NEAR(s[i * 2 + 1], -0.5f * expected, row.tolerance) << "frame " << i;
        }
    }
}

// Files already at 48000 Hz are off by quantisation alone, so their tolerances are tightest:
// 1/16384 is two 16-bit steps. Straight lines between samples cut the crests of the tone, and more
// so the further apart the samples are. At 8000 Hz that costs about 0.012, on top of the coarse
// 8-bit steps.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavRoundTrip,
    ::testing::Values(RoundTrip{"Pcm16Mono48k", 1, 16, 1, 48000, false, 1.0f / 16384},
                      RoundTrip{"Pcm16Stereo44k", 1, 16, 2, 44100, false, 2e-3f},
                      RoundTrip{"Float32Mono22k", 3, 32, 1, 22050, false, 4e-3f},
                      RoundTrip{"Float32StereoExtensible96k", 3, 32, 2, 96000, true, 1e-3f},
                      RoundTrip{"Pcm24Stereo48k", 1, 24, 2, 48000, false, 1e-6f},
                      RoundTrip{"Pcm32Mono32k", 1, 32, 1, 32000, false, 2e-3f},
                      RoundTrip{"Pcm8Mono8k", 1, 8, 1, 8000, false, 0.06f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Wav, AMixSavedReadsBackWithinA16BitStep) {
    test::TempDir dir;
    std::vector<float> stereo;
    for (int i = 0; i < 480; ++i) {
        stereo.push_back(std::sin(i * 0.1f) * 0.7f);
        stereo.push_back(i % 2 ? 1.5f : -1.5f); // past full scale: held at it
    }
    SaveWav(dir / "mix.wav", stereo);
    const AudioClip back = LoadWav(dir / "mix.wav");
    // The 960 values are interleaved left and right, so they make 480 frames.
    ASSERT_EQ(back.Channels(), 2);
    ASSERT_EQ(back.Frames(), 480u);
    for (size_t i = 0; i < stereo.size(); ++i)
        ASSERT_NEAR(back.Samples()[i], std::clamp(stereo[i], -1.0f, 1.0f), 1.0f / 32768) << i;
    // The folder "no" was never created, so the file cannot be opened for writing, and that must
    // be an error and not a silent loss.
    EXPECT_THROW(SaveWav(std::filesystem::path(dir / "no") / "mix.wav", stereo), AudioError);
}

TEST(Wav, LoadsFromAFileNamedAfterItsStem) {
    WavBuilder wav;
    wav.samples = TestSignal(1, 48000, 480);
    test::TempDir temp;
    const auto& dir = temp.Path();
    const auto file = dir / "boom.wav";
    {
        // The inner scope closes the stream, so all bytes are on disk before the load. Binary mode
        // prevents newline translation, which would corrupt the samples on Windows.
        const auto bytes = wav.Build();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    const AudioClip clip = LoadWav(file);
    EXPECT_EQ(clip.Name(), "boom");
    EXPECT_EQ(clip.Frames(), 480u);
    std::filesystem::remove_all(dir);

    try {
        // The folder is gone by now as well, yet the message must still name the file.
        LoadWav(dir / "missing.wav");
        FAIL() << "a missing file loaded";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.wav"), std::string::npos) << e.what();
    }
}

struct Malformed {
    const char* label;
    // Receives a builder already holding 240 frames of 16-bit mono, which it may change before
    // building, or it may damage the bytes afterwards.
    std::function<std::vector<std::byte>(WavBuilder&)> make;
    std::vector<std::string> words;
};

// Apart from the two extensions to the header, an undamaged file here has 44 bytes of header: 12
// for RIFF and WAVE, 8 + 16 for fmt and 8 for the start of data. The samples take 480 bytes more.
const Malformed kMalformed[] = {
    {"Empty", [](WavBuilder&) { return std::vector<std::byte>{}; }, {"not a WAV file"}},
    {"NotRiff",
     [](WavBuilder& w) {
         auto b = w.Build();
         b[3] = std::byte{'X'};
         return b;
     },
     {"RIFF/WAVE"}},
    {"CutOffInData",
     [](WavBuilder& w) {
         auto b = w.Build();
         // The data chunk still claims 480 bytes, but only 380 are left.
         b.resize(b.size() - 100);
         return b;
     },
     {"'data'", "cut off"}},
    {"CutOffInHeader",
     [](WavBuilder& w) {
         auto b = w.Build();
         // The fmt content starts at byte 20 and needs 16 bytes, of which 10 remain.
         b.resize(30);
         return b;
     },
     {"'fmt '", "cut off"}},
    {"NoFmt",
     [](WavBuilder& w) {
         // The chunk keeps a correct size and can be skipped like any unknown one, so the search
         // runs to the end of the file without finding fmt.
         w.fmtId = "fmX ";
         return w.Build();
     },
     {"no fmt chunk"}},
    {"NoData",
     [](WavBuilder& w) {
         w.dataId = "dat?";
         return w.Build();
     },
     {"no data chunk"}},
    {"ShortFmt",
     [](WavBuilder& w) {
         // Two bytes short of the basic 16, which drops the bits-per-sample field.
         w.fmtSize = 14;
         return w.Build();
     },
     {"fmt chunk is 14 bytes"}},
    {"Adpcm",
     [](WavBuilder& w) {
         w.format = 2;
         return w.Build();
     },
     {"unsupported sample format 2"}},
    {"SixChannels",
     [](WavBuilder& w) {
         w.channels = 6;
         // Keeps whole frames only, so that the channel count is the one thing wrong. 240 samples
         // already make 40 frames of six.
         w.samples.resize(w.samples.size() / 6 * 6);
         return w.Build();
     },
     {"6 channels"}},
    {"ZeroRate",
     [](WavBuilder& w) {
         w.rate = 0;
         return w.Build();
     },
     {"sample rate 0"}},
    {"TwelveBit",
     [](WavBuilder& w) {
         w.bits = 12;
         // 12 * 1 / 8 would round down to 1, so the two-byte container is set by hand and the bit
         // depth is left as the reason for refusal.
         w.blockAlign = 2;
         return w.Build();
     },
     {"12-bit PCM"}},
    {"WrongBlockAlign",
     [](WavBuilder& w) {
         w.blockAlign = 3;
         return w.Build();
     },
     {"block align 3", "expected 2"}},
    {"NoFrames",
     [](WavBuilder& w) {
         w.samples.clear();
         return w.Build();
     },
     {"no complete frames"}},
    {"NanSample",
     [](WavBuilder& w) {
         // Only the float format can carry a NaN; the index in the message counts from 0.
         w.format = 3;
         w.bits = 32;
         w.samples[7] = std::numeric_limits<float>::quiet_NaN();
         return w.Build();
     },
     {"sample 7", "not a finite number"}},
    {"TooLong",
     [](WavBuilder& w) {
         // A low rate reaches the limit with little data: 601000 samples at 1000 Hz last 601 s,
         // one second too many.
         w.rate = 1000;
         w.samples.assign(601000, 0.25f);
         return w.Build();
     },
     {"lasts 601 s", "at most 600 s"}},
    {"UnknownSubformat",
     [](WavBuilder& w) {
         w.extensible = true;
         auto b = w.Build();
         // 12 bytes of RIFF header, 8 of chunk header and 24 of fmt fields lead to the GUID. Its
         // byte 5 lies past the two format bytes, so the format still reads as PCM.
         b[12 + 8 + 24 + 5] = std::byte{0x77}; // inside the GUID's fixed tail
         return b;
     },
     {"sub-format GUID"}},
};

class WavMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(WavMalformed, IsRefusedWithAMessageSayingWhy) {
    WavBuilder wav;
    wav.samples = TestSignal(1, 48000, 240);
    const auto bytes = GetParam().make(wav);
    try {
        DecodeWav(bytes, "bad.wav");
        FAIL() << "decoded a malformed file";
    } catch (const AudioError& e) {
        const std::string message = e.what();
        // The name given to DecodeWav must open the message, so that a user can tell which file
        // was refused.
        EXPECT_EQ(message.rfind("bad.wav: ", 0), 0u) << message;
        for (const std::string& word : GetParam().words)
            EXPECT_NE(message.find(word), std::string::npos)
                << "'" << word << "' missing from: " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace sm
