// Drawn headless through EGL with the real renderer: a storey's fresh pieces, put together,
// look like the storey they came from. Set SMITHEREENS_RENDER_SHOTS=<dir> to keep the frames.

#include "LookScenes.h"

#include "tests/render/Headless.h"

#include <gtest/gtest.h>

namespace sm::test {
namespace {

/// The share of pixels of two pictures that are alike.
float Alike(const Image& a, const Image& b) {
    int same = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            same += ColorDistance(a.At(x, y), b.At(x, y)) < 0.08f;
    return float(same) / float(a.width * a.height);
}

TEST(Look, FreshPiecesPutTogetherLookLikeTheirStorey) {
    Headless h({320, 180});
    auto material = CityMaterial(MakeCityAtlas());
    CameraView front = OrthoCamera(h.Size(), 2.2f);
    front.position = {0, 1.5f, -10};
    std::vector<StoreySpec> specs = LookSpecs();
    std::vector<Image> storeys, pieces;
    for (const StoreySpec& spec : specs) {
        std::string name(StoreyStyleName(spec.style));
        std::vector<DrawItem> intact, broken;
        Place(intact, MakeStoreyBody(spec).mesh, material, At({0, 0, 0}));
        Pieces(broken, FractureStorey(spec, 30, 5), {0, 0, 0}, {0, 0, 0}, 1.0f, material);
        storeys.push_back(h.Draw(front, intact, CityDay(), name + "_intact"));
        pieces.push_back(h.Draw(front, broken, CityDay(), name + "_pieces"));
    }
    for (size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(std::string(StoreyStyleName(specs[i].style)));
        // Only the relief (fins, sills, balconies, awnings) is missing from the pieces.
        float own = Alike(storeys[i], pieces[i]);
        EXPECT_GT(own, 0.85f);
        for (size_t j = 0; j < specs.size(); ++j) {
            if (j == i)
                continue;
            EXPECT_GT(own, Alike(storeys[j], pieces[i]) + 0.2f)
                << "looks as much like " << StoreyStyleName(specs[j].style);
        }
    }
}

} // namespace
} // namespace sm::test
