// Drawn headless through EGL with the real renderer: a storey's fresh pieces, put together,
// look like the storey they came from. Set SMITHEREENS_RENDER_SHOTS=<dir> to keep the frames.

#include "LookScenes.h"

#include "tests/render/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

/// The city material with its night window light, `night` (0 day, 1 night) set on it as the
/// sky would publish it.
std::shared_ptr<Material> NightMaterial(std::shared_ptr<Texture> atlas, float night) {
    auto m = CityMaterial(std::move(atlas));
    m->SetFloat("_WindowGlow", 1);
    m->SetColor("_WindowLight", {1.45f, 1.08f, 0.62f, 1});
    m->SetFloat("_WindowsLit", 0.55f);
    m->SetFloat("_NightLight", night);
    return m;
}

Environment Night() {
    Environment env = CityDay();
    env.light.intensity = 0.45f;
    env.light.color = {0.5f, 0.56f, 0.82f};
    env.sky = nullptr;
    return env;
}

/// Pixels that the night's window light makes brighter than the same picture without it.
std::vector<bool> LitPixels(const Image& night, const Image& dark) {
    std::vector<bool> lit;
    for (int y = 0; y < night.height; ++y)
        for (int x = 0; x < night.width; ++x) {
            Color a = night.At(x, y), b = dark.At(x, y);
            lit.push_back(a.r + a.g + a.b > b.r + b.g + b.b + 0.3f);
        }
    return lit;
}

float Share(const std::vector<bool>& lit) {
    return float(std::count(lit.begin(), lit.end(), true)) / float(lit.size());
}

// Windows of an intact storey light up at night, each storey its own; its pieces stay dark;
// by day nothing of it shows.
TEST(Look, IntactStoreysLightTheirOwnWindowsAtNightAndTheirPiecesStayDark) {
    Headless h({320, 180});
    auto atlas = MakeCityAtlas();
    auto day = CityMaterial(atlas), off = NightMaterial(atlas, 0), on = NightMaterial(atlas, 1);
    CameraView front = OrthoCamera(h.Size(), 4.0f);
    struct Case {
        const char* name;
        StoreyStyle style;
    };
    const Case cases[] = {{"brick", StoreyStyle::BrickApartment},
                          {"concrete", StoreyStyle::ConcreteBlock},
                          {"office", StoreyStyle::GlassOffice}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreySpec spec{c.style, {12, 3, 5}, Color::White(), 7};
        auto body = MakeStoreyBody(spec).mesh;
        auto draw = [&](const std::shared_ptr<Material>& m, const Vec3& at, bool pieces,
                        const Environment& env, const std::string& shot) {
            std::vector<DrawItem> items;
            if (pieces)
                Pieces(items, FractureStorey(spec, 30, 5), at, at, 1.0f, m);
            else
                Place(items, body, m, At(at));
            CameraView view = front;
            view.position = at + Vec3(0, 1.5f, -10);
            return h.Draw(view, items, env, std::string(c.name) + "_" + shot);
        };
        // Four places of one storey, as four storeys of a city would stand.
        const Vec3 places[] = {{0, 0, 0}, {0, 3, 0}, {20, 0, 0}, {20, 3, 0}};
        std::vector<std::vector<bool>> lit;
        for (const Vec3& at : places) {
            lit.push_back(LitPixels(draw(on, at, false, Night(), "night"),
                                    draw(off, at, false, Night(), "dark")));
            EXPECT_GT(Share(lit.back()), 0.01f) << "some windows lit";
            EXPECT_LT(Share(lit.back()), 0.5f) << "and some dark";
        }
        EXPECT_EQ(lit[0], LitPixels(draw(on, places[0], false, Night(), "again"),
                                    draw(off, places[0], false, Night(), "dark")))
            << "the same storey in the same place lights the same windows";
        int alike = 0;
        for (size_t i = 1; i < lit.size(); ++i)
            alike += lit[i] == lit[0];
        EXPECT_EQ(alike, 0) << "every storey lights its own windows";

        EXPECT_EQ(Share(LitPixels(draw(on, places[0], true, Night(), "pieces"),
                                  draw(off, places[0], true, Night(), "pieces_dark"))),
                  0.0f)
            << "a shattered storey's windows go dark";
        Image byDay = draw(off, places[0], false, CityDay(), "day");
        EXPECT_EQ(Alike(byDay, draw(day, places[0], false, CityDay(), "day_plain")), 1.0f)
            << "by day the night light changes nothing";
    }
}

} // namespace
} // namespace sm::test
