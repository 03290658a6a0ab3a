#include "engine/render/Image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Static linkage keeps these functions private to this file, so another module that also
// compiles stb_image_write cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace sm {

Color Image::At(int x, int y) const {
    if (Empty())
        return Color::Clear();
    x = math::Clamp(x, 0, width - 1);
    y = math::Clamp(y, 0, height - 1);
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot write PNG '" + path + "': " + why;
        return false;
    };
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return fail("the picture is empty or its size does not match its pixels");
    size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> topDown(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&topDown[size_t(y) * stride],
                    &image.rgba[size_t(image.height - 1 - y) * stride], stride);
    // Written through our own stream, whose every write and close is checked: a full disk
    // shows only there (stb's own file writer reports success regardless).
    errno = 0;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return fail(std::strerror(errno));
    auto write = [](void* file, void* data, int size) {
        std::fwrite(data, 1, size_t(size), static_cast<FILE*>(file));
    };
    bool encoded = stbi_write_png_to_func(write, out, image.width, image.height, 4, topDown.data(),
                                          int(stride)) != 0;
    bool written = encoded && std::fflush(out) == 0 && !std::ferror(out);
    int saved = errno;
    bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        if (!encoded)
            return fail("stb_image_write failed");
        return fail(std::strerror(written ? errno : saved));
    }
    return true;
}

} // namespace sm
