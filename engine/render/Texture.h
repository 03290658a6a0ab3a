#pragma once
// An RGBA8 picture on the CPU (rows bottom-up, as GL reads them). Shared by std::shared_ptr;
// uploaded on first use and again when Version() moves on.

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    /// Throws std::invalid_argument unless rgba holds width * height * 4 bytes and both
    /// sides are positive.
    Texture(int width, int height, std::vector<uint8_t> rgba,
            TextureFilter filter = TextureFilter::Linear, TextureWrap wrap = TextureWrap::Clamp);
    /// One colour everywhere.
    static Texture Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    /// What level data and dumps call it; the renderer never reads it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    /// Same rules as the constructor; the size may change.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

    TextureFilter Filter() const { return filter_; }
    TextureWrap Wrap() const { return wrap_; }
    void SetFilter(TextureFilter f);
    void SetWrap(TextureWrap w);

    uint64_t Version() const { return version_; }

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
    TextureFilter filter_;
    TextureWrap wrap_;
    uint64_t version_ = 1;
};

} // namespace sm
