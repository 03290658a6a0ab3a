/*
 * Turns RIFF/WAVE bytes into clips at the mix rate, and writes stereo float mixes back out as
 * 16-bit PCM. Decoding first locates the fmt and data chunks and interprets them only afterwards,
 * so their order in the file does not matter. ReadFormat has to accept the format before any
 * sample is touched, because the frame division and the sample offsets rely on the block align it
 * has checked. The Parser reports a fault by throwing from Fail, so no half-decoded clip is
 * returned.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace sm {
namespace {

// Files beyond this are not sound effects; refusing them keeps a bad path from eating memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t{256} << 20;
// Nor are sounds longer than this; a small file at a low rate would otherwise grow past any
// memory when it is brought to the mix rate.
constexpr double kMaxSeconds = 600.0;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the KSDATAFORMAT_SUBTYPE GUIDs of PCM and IEEE float.
constexpr std::array<uint8_t, 14> kSubformatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Format {
    uint16_t tag = 0; // kFormatPcm or kFormatFloat once resolved
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Bytes in one frame, all channels together: 4 for 16-bit stereo. ReadFormat only returns a
    // format whose value matches channels and bits, so it is never zero when used as a divisor.
    size_t blockAlign = 0;
};

// Keeps a view of the bytes rather than a copy, so the caller's buffer must stay alive until
// Decode returns.
class Parser {
public:
    // `shown` names the file in messages; `name` becomes the clip's name.
    Parser(std::span<const std::byte> bytes, std::string name, std::string shown)
        : bytes_(bytes), name_(std::move(name)), shown_(std::move(shown)) {}

    AudioClip Decode() {
        // The size test has to come first, since Tag reads without a bounds check. The RIFF size
        // field at offset 4 is not used; chunk sizes are checked against the real byte count
        // instead.
        if (bytes_.size() < 12 || Tag(0) != "RIFF" || Tag(8) != "WAVE")
            Fail("not a WAV file (no RIFF/WAVE header)");
        FindChunks();
        if (!fmt_)
            Fail("no fmt chunk");
        if (!data_)
            Fail("no data chunk");
        const Format format = ReadFormat(*fmt_);
        // The integer division counts whole frames before the rate is applied: 176400 bytes of
        // 16-bit stereo at 44100 Hz are 44100 frames, or 1 s. Testing this before ReadSamples
        // refuses an overlong file before its samples are allocated or resampled.
        const double seconds = static_cast<double>(data_->size / format.blockAlign) / format.rate;
        if (seconds > kMaxSeconds)
            Fail("lasts " + std::to_string(static_cast<long>(seconds)) +
                 " s; a clip may last at most " + std::to_string(static_cast<long>(kMaxSeconds)) +
                 " s");
        return AudioClip(
            name_, format.channels,
            ResampleToMixRate(ReadSamples(format, *data_), format.channels, format.rate));
    }

private:
    struct Chunk {
        size_t offset;
        size_t size;
    };

    [[noreturn]] void Fail(const std::string& problem) const {
        throw AudioError(shown_ + ": " + problem);
    }

    // These readers do no range checks; each caller must already know that the bytes exist.
    uint8_t U8(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
    // Assembled byte by byte as little-endian, whatever the host's order: 0x34 0x12 gives 0x1234.
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16;
    }
    // Unprintable bytes become '?' so that a damaged chunk id can still be shown in an error
    // message.
    std::string Tag(size_t at) const {
        std::string tag;
        for (size_t i = 0; i < 4; ++i) {
            const auto c = static_cast<char>(U8(at + i));
            tag += (c >= 0x20 && c < 0x7f) ? c : '?';
        }
        return tag;
    }

    // Chunks may come in any order and unknown ones (LIST, fact, cue) are skipped; every
    // chunk must fit inside the file, since a size that points past the end is how most
    // broken or cut-off files show themselves.
    void FindChunks() {
        size_t pos = 12;
        // The subtraction is unsigned, so pos must never pass the end here. Decode guarantees the
        // first 12 bytes and the break below guards later rounds. Fewer than 8 bytes left over
        // cannot hold a chunk header and are ignored.
        while (bytes_.size() - pos >= 8) {
            const std::string id = Tag(pos);
            const size_t size = U32(pos + 4);
            const size_t body = pos + 8;
            // Compared with what remains, not as body + size, because that sum could wrap where
            // size_t has 32 bits.
            if (size > bytes_.size() - body)
                Fail("chunk '" + id + "' declares " + std::to_string(size) + " bytes but only " +
                     std::to_string(bytes_.size() - body) + " follow (file cut off?)");
            // The first chunk of each kind wins; later duplicates are skipped like unknown chunks.
            if (id == "fmt " && !fmt_)
                fmt_ = Chunk{body, size};
            else if (id == "data" && !data_)
                data_ = Chunk{body, size};
            pos = body + size + (size & 1u); // chunks are padded to an even length
            // An odd-sized last chunk may lack its pad byte, which puts pos one past the end. That
            // is accepted, and the loop must stop before its condition wraps.
            if (pos > bytes_.size())
                break;
        }
    }

    Format ReadFormat(const Chunk& chunk) const {
        if (chunk.size < 16)
            Fail("fmt chunk is " + std::to_string(chunk.size) + " bytes, expected at least 16");
        const size_t at = chunk.offset;
        Format f;
        f.tag = U16(at);
        f.channels = U16(at + 2);
        // Capped so that a huge value does not turn negative as an int; a capped rate still fails
        // the range check below.
        f.rate = static_cast<int>(std::min<uint32_t>(U32(at + 4), 1u << 30));
        f.blockAlign = U16(at + 12);
        f.bits = U16(at + 14);
        // Resolved before the checks, which then only have to know the plain PCM and float tags.
        if (f.tag == kFormatExtensible)
            f.tag = ExtensibleSubformat(chunk);

        if (f.tag != kFormatPcm && f.tag != kFormatFloat)
            Fail("unsupported sample format " + std::to_string(f.tag) +
                 " (expected PCM or IEEE float)");
        if (f.channels != 1 && f.channels != 2)
            Fail("has " + std::to_string(f.channels) + " channels, expected 1 or 2");
        if (f.rate < 1000 || f.rate > 384000)
            Fail("sample rate " + std::to_string(f.rate) + " Hz is outside 1000 to 384000 Hz");
        const bool bitsOk = f.tag == kFormatPcm
                                ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                : (f.bits == 32 || f.bits == 64);
        if (!bitsOk)
            Fail(std::to_string(f.bits) + "-bit " + (f.tag == kFormatPcm ? "PCM" : "float") +
                 " samples are not supported");
        // For example, 24-bit stereo needs 2 * 24 / 8 = 6 bytes. ReadSamples steps by bits / 8 per
        // sample, which is only right when frames have no padding.
        const size_t expectedAlign = static_cast<size_t>(f.channels * f.bits / 8);
        if (f.blockAlign != expectedAlign)
            Fail("block align " + std::to_string(f.blockAlign) + " does not match " +
                 std::to_string(f.channels) + " channels of " + std::to_string(f.bits) +
                 " bits (expected " + std::to_string(expectedAlign) + ")");
        return f;
    }

    // An extensible chunk has the 16 basic bytes, a 2-byte extension size and at least 22 bytes of
    // extension, 40 in all. The sub-format GUID starts at byte 24; its first two bytes carry the
    // ordinary format tag and the other 14 must match the shared tail.
    uint16_t ExtensibleSubformat(const Chunk& chunk) const {
        if (chunk.size < 40 || U16(chunk.offset + 16) < 22)
            Fail("extensible fmt chunk is too short to hold its sub-format");
        const size_t guid = chunk.offset + 24;
        if (std::memcmp(&bytes_[guid + 2], kSubformatTail.data(), kSubformatTail.size()) != 0)
            Fail("extensible fmt chunk has an unknown sub-format GUID");
        return U16(guid);
    }

    float ReadSample(const Format& f, size_t at) const {
        if (f.tag == kFormatFloat) {
            if (f.bits == 32) {
                // Copied with memcpy because the sample may sit at an address not aligned for a
                // float.
                float v;
                std::memcpy(&v, &bytes_[at], sizeof v);
                return v;
            }
            double v;
            std::memcpy(&v, &bytes_[at], sizeof v);
            return static_cast<float>(v);
        }
        switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes
            // about 0.992.
            return (static_cast<float>(U8(at)) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(U16(at))) / 32768.0f;
        case 24: {
            int32_t raw = U8(at) | U8(at + 1) << 8 | U8(at + 2) << 16;
            // Extends the sign of the 24-bit value by hand: 0xFFFFFF is 16777215, less 16777216
            // gives -1.
            if (raw & 0x800000)
                raw -= 0x1000000;
            return static_cast<float>(raw) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(U32(at))) / 2147483648.0f;
        }
    }

    std::vector<float> ReadSamples(const Format& f, const Chunk& data) const {
        const size_t frames = data.size / f.blockAlign; // a partial last frame is ignored
        if (frames == 0)
            Fail("data chunk holds no complete frames");
        const size_t bytesPerSample = static_cast<size_t>(f.bits / 8);
        std::vector<float> samples(frames * static_cast<size_t>(f.channels));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = ReadSample(f, data.offset + i * bytesPerSample);
            // Only float files can fail here; one NaN or infinity would otherwise spread through
            // resampling and mixing.
            if (!std::isfinite(samples[i]))
                Fail("sample " + std::to_string(i) + " is not a finite number");
        }
        return samples;
    }

    std::span<const std::byte> bytes_;
    std::string name_;
    std::string shown_;
    std::optional<Chunk> fmt_;
    std::optional<Chunk> data_;
};

} // namespace

AudioClip DecodeWav(std::span<const std::byte> bytes, std::string name) {
    // Copied because the name itself is moved into the parser, which needs both.
    std::string shown = name;
    return Parser(bytes, std::move(name), std::move(shown)).Decode();
}

AudioClip LoadWav(const std::filesystem::path& file) {
    const std::string shown = file.string();
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        throw AudioError(shown + ": cannot read (" + ec.message() + ")");
    // Checked before the buffer is allocated, as the size comes straight from the file system.
    if (size > kMaxFileBytes)
        throw AudioError(shown + ": " + std::to_string(size) + " bytes is too large for a clip");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::byte> bytes(static_cast<size_t>(size));
    // A file that did not open, or that gave fewer bytes than its stated size, leaves the stream
    // failed, so this one test covers both.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw AudioError(shown + ": cannot read");
    return Parser(bytes, file.stem().string(), shown).Decode();
}

namespace {
// Appends the lowest `bytes` bytes of the value, least significant first.
void PutLe(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
} // namespace

void SaveWav(const std::filesystem::path& file, std::span<const float> stereo) {
    constexpr uint32_t kChannels = 2, kBytesPerSample = 2;
    // Dividing and multiplying by 2 drops an unpaired last value: 5 floats give 4 samples, 8
    // bytes. The loop below uses the same count, so header and data agree.
    const auto dataBytes = static_cast<uint32_t>(stereo.size() / 2 * 2 * kBytesPerSample);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of fmt chunk and 8 of data header
    // make 36, plus the samples.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, kChannels, 2);
    PutLe(out, kMixRate, 4);
    PutLe(out, kMixRate * kChannels * kBytesPerSample, 4);
    PutLe(out, kChannels * kBytesPerSample, 2);
    PutLe(out, 8 * kBytesPerSample, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (size_t i = 0; i < stereo.size() / 2 * 2; ++i) {
        // NaN is replaced first because clamp would let it through and lround has no defined
        // result for it.
        const float x = std::isnan(stereo[i]) ? 0.0f : std::clamp(stereo[i], -1.0f, 1.0f);
        // Scaled as the reader scales back (by 32768), full scale held at the largest code.
        const auto sample = static_cast<int16_t>(std::min(std::lround(x * 32768.0f), 32767L));
        PutLe(out, static_cast<uint16_t>(sample), 2);
    }
    // A failed open is not tested here; the stream stays failed through the write and is caught by
    // the check after close.
    std::ofstream f(file, std::ios::binary);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close(); // what is still buffered fails here on a full disk
    if (!f)
        throw AudioError(file.string() + ": cannot write");
}

} // namespace sm
