// The city atlas: its table of regions and the picture painted into them.

#include "content/CityAtlas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sm::test {
namespace {

// Pixels lie row by row, four bytes to a texel, so in a texture 4 wide the texel (1, 2) starts at
// byte (2 * 4 + 1) * 4 = 36. The casts come before the products, which keeps the index out of int
// arithmetic. Nothing checks the range here: x and y must already lie inside the texture.
Color Texel(const Texture& t, int x, int y) {
    const uint8_t* p = &t.Pixels()[(size_t(y) * size_t(t.Width()) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The weights add up to 1, so a grey comes out at its own value and the thresholds in the tests
// read on a scale from 0 for black to 1 for white.
float Luminance(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

struct Stats {
    Color mean{0, 0, 0, 0};
    float lumaSpread = 0; ///< standard deviation of luminance
    float brightest = 0;
};

// One pass over the region's own rectangle, padding left out. The spread is the mean of the
// squares less the square of the mean, under a root: two texels of 0.2 and 0.6 have mean 0.4 and
// mean square 0.2, so the variance is 0.04 and the spread 0.2.
Stats Measure(const Texture& t, AtlasSlot slot) {
    const AtlasRegion& r = Region(slot);
    Stats s;
    // Summed in double, because a float total over many texels drops the low digits that the small
    // difference of the two luminance terms is made of.
    double sum[3] = {0, 0, 0}, luma = 0, luma2 = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Color c = Texel(t, x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            float l = Luminance(c);
            luma += l;
            luma2 += double(l) * l;
            s.brightest = std::max(s.brightest, l);
        }
    double n = double(r.w) * r.h;
    s.mean = Color(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n));
    // In a region of one flat colour, rounding can leave the difference a hair below zero. The
    // root of that would be NaN, so it is clamped first.
    s.lumaSpread = float(std::sqrt(std::max(0.0, luma2 / n - (luma / n) * (luma / n))));
    return s;
}

TEST(Atlas, RegionsLieApartInsideTheTexture) {
    auto regions = AtlasRegions();
    // Ties the table to the enum: a slot added without a region, or a region without a slot, stops
    // the test here.
    ASSERT_EQ(regions.size(), size_t(AtlasSlot::Count));
    const int p = kAtlasPadding;
    for (size_t i = 0; i < regions.size(); ++i) {
        const AtlasRegion& a = regions[i];
        SCOPED_TRACE(a.name);
        EXPECT_GT(a.w, 0);
        EXPECT_GT(a.h, 0);
        // The padding must fit in the texture too. With a padding of 4, a region may start at x =
        // 4 but not at x = 3.
        EXPECT_GE(a.x - p, 0);
        EXPECT_GE(a.y - p, 0);
        EXPECT_LE(a.x + a.w + p, kAtlasSize);
        EXPECT_LE(a.y + a.h + p, kAtlasSize);
        // Being apart is symmetric, so starting at i + 1 looks at each pair once.
        for (size_t j = i + 1; j < regions.size(); ++j) {
            // A gap along one axis is enough. With a padding of 4, a region at x = 4 that is 100
            // wide reaches 108, so a neighbour to its right must start at 112 or later.
            const AtlasRegion& b = regions[j];
            // Padding included: filtering at one region's edge must never reach the other.
            bool apart = a.x + a.w + p <= b.x - p || b.x + b.w + p <= a.x - p ||
                         a.y + a.h + p <= b.y - p || b.y + b.h + p <= a.y - p;
            EXPECT_TRUE(apart) << "overlaps " << b.name;
        }
    }
}

TEST(Atlas, UvsStayInsideTheirRegion) {
    for (const AtlasRegion& r : AtlasRegions()) {
        SCOPED_TRACE(r.name);
        // The first two points are opposite corners, where rounding could slip over the edge. The
        // last one lies outside 0..1 on both axes, so Uv has to bring it back into the region.
        for (Vec2 local : {Vec2(0, 0), Vec2(1, 1), Vec2(0.5f, 0.25f), Vec2(-1, 2)}) {
            Vec2 uv = r.Uv(local);
            EXPECT_TRUE(r.Contains(uv)) << local.x << ", " << local.y;
        }
        // The counterpart to the loop: two texels left of the left edge is outside. A Contains
        // that said yes to everything would fail here.
        EXPECT_FALSE(r.Contains(r.Uv({0, 0.5f}) - Vec2(2.0f / kAtlasSize, 0)));
    }
}

TEST(Atlas, OnlyWhatIsLitFromInsideGlowsAndEveryRegionCarriesItsEdgesIntoThePadding) {
    auto atlas = MakeCityAtlas();
    // The size is asserted first because the glow count below uses kAtlasSize as the row length.
    ASSERT_EQ(atlas->Width(), kAtlasSize);
    ASSERT_EQ(atlas->Height(), kAtlasSize);
    EXPECT_EQ(atlas->Filter(), TextureFilter::Linear);
    EXPECT_EQ(atlas->Name(), "cityAtlas");
    // Windows, shop fronts and crowns mark their glow in the alpha; walls, rubble, streets
    // and roofs stay at 255.
    auto glowing = [&](AtlasSlot slot) {
        const AtlasRegion& r = Region(slot);
        int count = 0;
        // The fourth byte of a texel is its alpha, and each comparison adds 0 or 1 to the count.
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                count += atlas->Pixels()[(size_t(y) * kAtlasSize + size_t(x)) * 4 + 3] < 255;
        return count;
    };
    for (AtlasSlot slot :
         {AtlasSlot::GlassOfficeFacade, AtlasSlot::BrickFacade, AtlasSlot::ConcreteFacade,
          AtlasSlot::ShopFacade, AtlasSlot::TowerFacade, AtlasSlot::Lit})
        EXPECT_GT(glowing(slot), 0) << Region(slot).name;
    for (AtlasSlot slot : {AtlasSlot::Rubble, AtlasSlot::Street, AtlasSlot::Pavement,
                           AtlasSlot::RoofGravel, AtlasSlot::Earth})
        EXPECT_EQ(glowing(slot), 0) << Region(slot).name;
    for (const AtlasRegion& r : AtlasRegions()) {
        SCOPED_TRACE(r.name);
        // The strips outside each edge must repeat the edge texel. For a region at x = 10 that is
        // 100 wide, columns 9, 8 and so on equal column 10, and columns 110, 111 and so on equal
        // column 109, the last one inside.
        for (int k = 1; k <= kAtlasPadding; ++k) {
            int midY = r.y + r.h / 2, midX = r.x + r.w / 2;
            EXPECT_EQ(Texel(*atlas, r.x - k, midY), Texel(*atlas, r.x, midY));
            EXPECT_EQ(Texel(*atlas, r.x + r.w - 1 + k, midY), Texel(*atlas, r.x + r.w - 1, midY));
            EXPECT_EQ(Texel(*atlas, midX, r.y - k), Texel(*atlas, midX, r.y));
            EXPECT_EQ(Texel(*atlas, midX, r.y + r.h - 1 + k), Texel(*atlas, midX, r.y + r.h - 1));
        }
    }
}

TEST(Atlas, LooksCanBeToldApart) {
    auto atlas = MakeCityAtlas();
    const AtlasSlot facades[] = {AtlasSlot::GlassOfficeFacade, AtlasSlot::BrickFacade,
                                 AtlasSlot::ConcreteFacade, AtlasSlot::ShopFacade,
                                 AtlasSlot::TowerFacade};
    for (AtlasSlot a : facades)
        for (AtlasSlot b : facades) {
            // Skips a facade against itself and the mirrored pairs, leaving 10 of the 25.
            if (a >= b)
                continue;
            Color ma = Measure(*atlas, a).mean, mb = Measure(*atlas, b).mean;
            // The three channel differences are added up, so means of (0.5, 0.5, 0.5) and (0.45,
            // 0.5, 0.56) differ by 0.11 and just pass.
            float d = std::abs(ma.r - mb.r) + std::abs(ma.g - mb.g) + std::abs(ma.b - mb.b);
            EXPECT_GT(d, 0.1f) << Region(a).name << " and " << Region(b).name << " look alike";
        }

    Stats rubble = Measure(*atlas, AtlasSlot::Rubble);
    // The gap between the strongest and weakest channel is 0 for a pure grey. A mean of (0.50,
    // 0.48, 0.45) gives 0.05 and passes; single texels may be more coloured than that.
    EXPECT_LT(std::max({rubble.mean.r, rubble.mean.g, rubble.mean.b}) -
                  std::min({rubble.mean.r, rubble.mean.g, rubble.mean.b}),
              0.08f)
        << "rubble is grey";
    EXPECT_GT(rubble.lumaSpread, 0.05f) << "rubble is rough, not smooth marble";
    for (AtlasSlot pale : {AtlasSlot::ConcreteFacade, AtlasSlot::Slab})
        EXPECT_LT(Luminance(rubble.mean), Luminance(Measure(*atlas, pale).mean) - 0.1f)
            << "a break reads darker than the " << Region(pale).name << " around it";

    Stats street = Measure(*atlas, AtlasSlot::Street);
    EXPECT_LT(Luminance(street.mean), 0.35f) << "asphalt is dark";
    EXPECT_GT(street.mean.b, street.mean.r) << "asphalt is blue-grey";
    // This is the maximum over the region and not an average, so a few pale texels satisfy it
    // while the mean stays dark.
    EXPECT_GT(street.brightest, 0.8f) << "lane marks are pale";

    Stats tower = Measure(*atlas, AtlasSlot::TowerFacade);
    EXPECT_LT(Luminance(tower.mean), Luminance(Measure(*atlas, AtlasSlot::GlassOfficeFacade).mean))
        << "the tower's glass is darker than the office's";
}

} // namespace
} // namespace sm::test
