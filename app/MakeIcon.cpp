// make_icon: draws the game's desktop icon from its vector description at build time.
//   make_icon ICON.json SIZE OUT.png
// ICON.json holds one "icon" generator call, as the level data writes icons; the picture is
// SIZE pixels along its longer side.

#include "engine/render/Image.h"
#include "engine/ui/VectorIcon.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace sm;

/// Reading a lone icon: there is nothing in it to refer to.
class IconFile final : public LoadContext {
public:
    explicit IconFile(std::string file) { file_ = std::move(file); }
    Object* ResolveRef(const Json&, const RefTarget&) override {
        Fail("no reference (an icon names no object)");
    }
    std::shared_ptr<void> ResolveResource(std::string_view, const Json&) override {
        Fail("no resource (an icon names none)");
    }
    int ResolveLayer(const Json&) override { Fail("no layer (an icon has none)"); }
};

VectorIcon ReadIconFile(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        throw LoadError(file, "", "a readable file");
    IconFile ctx(file);
    Json args = Json::parse(in, nullptr, false);
    if (args.is_discarded())
        throw LoadError(file, "", "JSON text");
    return ReadIcon(args, ctx);
}

/// The icon drawn `pixels` along its longer side, with straight alpha as a PNG keeps it.
Image Draw(const VectorIcon& icon, int pixels) {
    Image image;
    std::vector<uint8_t> premultiplied =
        RasteriseIcon(icon, static_cast<float>(pixels) / std::max(icon.size.x, icon.size.y),
                      image.width, image.height);
    image.rgba = std::move(premultiplied);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const int a = image.rgba[i + 3];
        for (size_t k = 0; k < 3 && a > 0; ++k)
            image.rgba[i + k] =
                static_cast<uint8_t>(std::min(255L, std::lround(image.rgba[i + k] * 255.0 / a)));
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    int size = 0;
    if (argc != 4 ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), size).ec != std::errc() ||
        size < 16 || size > kLargestIconPixels) {
        std::fprintf(stderr, "usage: make_icon ICON.json SIZE OUT.png (SIZE from 16 to %d)\n",
                     kLargestIconPixels);
        return 64;
    }
    try {
        std::string error;
        if (!WritePng(argv[3], Draw(ReadIconFile(argv[1]), size), &error)) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
    } catch (const LoadError& e) {
        std::fprintf(stderr, "make_icon: %s\n", e.what());
        return 2;
    }
    return 0;
}
