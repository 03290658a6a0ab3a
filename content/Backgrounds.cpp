#include "content/Backgrounds.h"

#include "content/Paint.h"
#include "engine/render/ResourceArgs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <stdexcept>

namespace sm {

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;

using Rng = std::mt19937;

float Uniform(Rng& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

float Smooth(float lo, float hi, float v) {
    float t = std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// The picture as it is painted, layer over layer: premultiplied colours (so that laying one
/// over another needs no division), bottom row first.
struct Canvas {
    IVec2 size;
    std::vector<Color> pixels;

    explicit Canvas(IVec2 s) : size(s), pixels(size_t(s.x) * size_t(s.y), Color(0, 0, 0, 0)) {}
    /// `c`, in straight alpha, over what the pixel holds.
    void Lay(int x, int y, const Color& c) {
        if (x < 0 || y < 0 || x >= size.x || y >= size.y || c.a <= 0)
            return;
        Color& d = pixels[size_t(y) * size_t(size.x) + size_t(x)];
        float keep = 1 - c.a;
        d = Color(c.r * c.a + d.r * keep, c.g * c.a + d.g * keep, c.b * c.a + d.b * keep,
                  c.a + d.a * keep);
    }
};

float Fbm(Vec2 p, int octaves, uint32_t salt) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i, p *= 2.03f, amplitude *= 0.5f) {
        sum += paint::Noise(p, salt + uint32_t(i)) * amplitude;
        norm += amplitude;
    }
    return sum / norm;
}

/// Crests where the noise crosses its middle, sharpened octave by octave and weighted by the
/// octave before, so that small crags sit on the big ridges and not in the valleys.
float Ridged(Vec2 p, int octaves, uint32_t salt) {
    float sum = 0, amplitude = 0.5f, norm = 0, weight = 1;
    for (int i = 0; i < octaves; ++i, p *= 2.03f, amplitude *= 0.5f) {
        float n = 1 - std::abs(2 * paint::Noise(p, salt + uint32_t(i)) - 1);
        n = n * n * weight;
        weight = std::clamp(n * 1.6f, 0.0f, 1.0f);
        sum += n * amplitude;
        norm += amplitude;
    }
    return sum / norm;
}

/// One band of land, seen from a little above: a height field across the picture and some way
/// into the distance, drawn front to back column by column, so that nearer slopes hide what
/// lies behind them and every face is lit by its own slope.
struct Terrain {
    float base;     ///< the ground at its front, as a share of the picture's height
    float relief;   ///< its tops' height above that, a share of the picture's height
    float rise;     ///< how much higher its back stands than its front on the picture
    float features; ///< hills or peaks across the picture's width
    bool ridged;    ///< sharp crests (mountains) instead of rolling ground
    float snowFrom; ///< share of the relief above which snow lies on gentle slopes; 2 for none
    float woods;    ///< share of the ground under trees
    float mist;     ///< how far its foot fades into the haze
    Color lit, shade;
    float opacity;
};

const Color kSnowLit(0.97f, 0.98f, 1.0f, 1);
const Color kSnowShade(0.64f, 0.71f, 0.84f, 1);
const Color kHaze(0.72f, 0.8f, 0.88f, 1);
// Towards the light: the key light is high on the upper left and a little in front.
const Vec3 kToLight = glm::normalize(Vec3(-0.62f, 0.55f, -0.55f));
constexpr int kDepthSteps = 48;

float WoodsAt(const Terrain& t, Vec2 p, uint32_t salt) {
    return t.woods > 0 ? Smooth(1 - t.woods, 1.08f - t.woods, Fbm(p * 1.7f, 2, salt + 40)) : 0;
}

/// Where the noise is read for `u` across and `d` into the band: the band is shallow, so that
/// a few crests stand one behind the other and not a whole plateau of them.
Vec2 NoiseAt(const Terrain& t, float u, float d) {
    return {u * t.features, d * t.features * 0.22f + 7.3f};
}

/// The height of the ground at `u` across and `d` into the band, 0..1 of its relief.
float Height(const Terrain& t, float u, float d, uint32_t salt) {
    Vec2 p = NoiseAt(t, u, d);
    float h;
    if (t.ridged) {
        // Massifs rise and fall along the range; crests and gullies are cut into them.
        float massif = Smooth(0.2f, 0.8f, Fbm(Vec2(p.x * 0.5f, p.y * 0.3f), 3, salt + 20));
        h = massif * (0.15f + 1.1f * Ridged(p, 6, salt));
    } else {
        h = Fbm(p, 4, salt);
    }
    // Tree crowns make a bumpy edge where woods stand.
    if (float woods = WoodsAt(t, p, salt); woods > 0)
        h += woods * 0.08f * paint::Noise(Vec2(u * 160, d * 24), salt + 50);
    // The band's front rises from its foot, so that no cliff cut straight down stands there.
    return std::clamp(h * Smooth(0, 0.3f, d), 0.0f, 1.0f);
}

Color Surface(const Terrain& t, Vec2 p, float h, const Vec3& normal, float d, uint32_t salt) {
    float light = std::max(0.0f, glm::dot(normal, kToLight));
    Color c = paint::Mix(t.shade, t.lit, std::min(1.0f, light * 1.25f));
    if (float woods = WoodsAt(t, p, salt); woods > 0) {
        // Woods darker and speckled, crown by crown into the distance as well as across (the
        // band's front climbs slowly through its first steps, so noise read where the height
        // field is would hang in streaks); open fields between them with a hedge now and then.
        float speckle = paint::Noise(Vec2(p.x * 40, d * 300), salt + 60);
        c = paint::Mix(c, c * (0.62f + 0.25f * speckle), woods);
    } else if (t.woods > 0 && paint::Fract(d * 14 + paint::Noise(p * 3.0f, salt + 70) * 2) < 0.1f) {
        c = c * 0.8f;
    }
    if (t.snowFrom < 1) {
        float line = t.snowFrom + 0.16f * (paint::Noise(p * 6.0f, salt + 80) - 0.5f);
        float snow = Smooth(line - 0.03f, line + 0.03f, h) * Smooth(0.5f, 0.72f, normal.y);
        c = paint::Mix(c, paint::Mix(kSnowShade, kSnowLit, light), snow);
        c.a = t.opacity + (1 - t.opacity) * 0.5f * snow;
    } else {
        c.a = t.opacity;
    }
    // The far side of the band is deeper in the haze.
    c = paint::Mix(c, Color(kHaze.r, kHaze.g, kHaze.b, c.a), 0.3f * d);
    c.a *= 1 - 0.25f * d;
    return c;
}

void PaintTerrain(Canvas& canvas, const Terrain& t, uint32_t salt) {
    const int w = canvas.size.x, stride = w + 2;
    const float rows = float(canvas.size.y);
    // Heights in pixels, one column beyond each side for the slopes at the edges.
    std::vector<float> heights(size_t(kDepthSteps) * size_t(stride));
    auto at = [&](int k, int x) -> float& {
        return heights[size_t(k) * size_t(stride) + size_t(x + 1)];
    };
    // Worked out on every other column, the ones between halfway: detail finer than two
    // pixels would not show, and the height field is most of the picture's cost.
    auto height = [&](int k, int x) {
        return Height(t, (float(x) + 0.5f) / float(w), float(k) / (kDepthSteps - 1), salt) *
               t.relief * rows;
    };
    for (int k = 0; k < kDepthSteps; ++k) {
        for (int x = -1; x <= w; x += 2)
            at(k, x) = height(k, x);
        at(k, w) = height(k, w);
        for (int x = 0; x < w; x += 2)
            at(k, x) = (at(k, x - 1) + at(k, x + 1)) * 0.5f;
    }
    // The band reaches a quarter of the picture's width into the distance.
    const float step = float(w) * 0.25f / (kDepthSteps - 1);
    for (int x = 0; x < w; ++x) {
        int next = 0;
        float top = 0;
        Color last(0, 0, 0, 0);
        for (int k = 0; k < kDepthSteps; ++k) {
            float d = float(k) / (kDepthSteps - 1);
            float y = (t.base + t.rise * d) * rows + at(k, x);
            if (y <= float(next))
                continue;
            int k0 = std::max(k - 1, 0), k1 = std::min(k + 1, kDepthSteps - 1);
            // Slopes across over a few columns: single tree crowns would light column by
            // column and hang down the faces in stripes.
            int x0 = std::max(x - 4, -1), x1 = std::min(x + 4, w);
            Vec3 normal = glm::normalize(Vec3((at(k, x0) - at(k, x1)) / float(x1 - x0), 1,
                                              (at(k0, x) - at(k1, x)) / (float(k1 - k0) * step)));
            Vec2 p = NoiseAt(t, float(x) / float(w), d);
            Color here = Surface(t, p, at(k, x) / (t.relief * rows), normal, d, salt);
            // A face too steep for the steps shades from the step below to this one, instead
            // of a streak of one step's paint; under the band's front edge lies its shade, the
            // same on every column.
            const Color foot(t.shade.r, t.shade.g, t.shade.b, t.opacity);
            for (float from = float(next); next < int(y) && next < canvas.size.y; ++next) {
                float share = float(next) / rows;
                Color c = k == 0
                              ? foot
                              : paint::Mix(last, here, (float(next) - from + 1) / (y - from + 1));
                c.a *= 1 - t.mist * (1 - Smooth(t.base - 0.04f, t.base + t.relief * 0.5f, share));
                canvas.Lay(x, next, c);
            }
            last = here;
            top = y;
        }
        // The silhouette's own pixel, as much as the edge covers it.
        last.a *= top - float(next);
        canvas.Lay(x, next, last);
    }
}

/// Far towers of a skyline, in one band: blocks of random width and height with a shaded side,
/// rows of windows (some lit), stepped tops, masts with a warning lamp.
struct Towers {
    float lowest, highest; ///< shares of the picture's height
    float base;            ///< where the band's feet are
    float window;          ///< a window's pitch in pixels; 0 for none
    Color face, side;
    float opacity;
};

void PaintTower(Canvas& canvas, const Towers& t, int x0, int width, float height, Rng& rng) {
    const float rows = float(canvas.size.y);
    const int top = int(height * rows), foot = int(t.base * rows);
    const bool stepped = Uniform(rng, 0, 1) < 0.35f, mast = Uniform(rng, 0, 1) < 0.25f;
    const int side = std::max(1, width / 4), inset = std::max(1, width / 5);
    const int crown = stepped ? std::max(2, int(rows * 0.025f)) : 0;
    const float lit = Uniform(rng, 0.05f, 0.3f);
    const uint32_t salt = uint32_t(Uniform(rng, 0, 1e6f));
    for (int x = x0; x < x0 + width; ++x) {
        bool shaded = x >= x0 + width - side;
        bool inner = x >= x0 + inset && x < x0 + width - inset;
        int columnTop = stepped && !inner ? top - crown : top;
        for (int y = 0; y < columnTop; ++y) {
            Color c = shaded ? t.side : t.face;
            int wx = x - x0, wy = columnTop - 2 - y;
            if (t.window > 0 && wx > 0 && wx < width - 1 && wy > 1) {
                int cx = int(float(wx) / t.window), cy = int(float(wy) / t.window);
                bool pane = paint::Fract(float(wx) / t.window) < 0.5f &&
                            paint::Fract(float(wy) / t.window) < 0.55f;
                if (pane) {
                    bool on = paint::Hash(cx, cy, salt) < lit;
                    c = on ? Color(1.0f, 0.86f, 0.55f, c.a) : c * 0.82f;
                }
            }
            c.a = t.opacity * (1 - 0.45f * (1 - Smooth(float(foot) - rows * 0.02f,
                                                       float(foot) + rows * 0.1f, float(y))));
            canvas.Lay(x, y, c);
        }
    }
    if (mast) {
        int mx = x0 + width / 2, mastTop = top + int(rows * 0.06f);
        for (int y = top; y < mastTop; ++y)
            canvas.Lay(mx, y, Color(t.side.r, t.side.g, t.side.b, t.opacity));
        canvas.Lay(mx, mastTop, Color(1, 0.25f, 0.2f, 0.9f));
    }
}

void PaintTowers(Canvas& canvas, const Towers& t, Rng& rng) {
    const float w = float(canvas.size.x);
    for (int x = 0; x < canvas.size.x;) {
        int width = int(Uniform(rng, 0.018f, 0.05f) * w) + 3;
        float height = Uniform(rng, t.lowest, t.highest);
        // Now and then a slender tower stands out of the rest.
        if (Uniform(rng, 0, 1) < 0.1f)
            height = std::min(t.highest + 0.08f, height + 0.12f);
        PaintTower(canvas, t, x, width, height, rng);
        x += width + (Uniform(rng, 0, 1) < 0.35f ? int(Uniform(rng, 0.003f, 0.012f) * w) : 0);
    }
}

void PaintStyle(Canvas& canvas, BackgroundStyle style, Rng& rng) {
    auto salt = [&] { return uint32_t(rng() & 0xffffff); };
    auto land = [&](Terrain t) { PaintTerrain(canvas, t, salt()); };
    switch (style) {
    case BackgroundStyle::Hills:
        land({0.5f, 0.17f, 0.04f, 2.6f, false, 2, 0, 0.55f, Color(0.6f, 0.7f, 0.76f, 1),
              Color(0.47f, 0.57f, 0.66f, 1), 0.34f});
        land({0.41f, 0.16f, 0.04f, 3.2f, false, 2, 0.35f, 0.45f, Color(0.44f, 0.57f, 0.52f, 1),
              Color(0.29f, 0.4f, 0.4f, 1), 0.55f});
        land({0.31f, 0.12f, 0.03f, 3.8f, false, 2, 0.45f, 0, Color(0.35f, 0.48f, 0.33f, 1),
              Color(0.19f, 0.28f, 0.23f, 1), 0.8f});
        break;
    case BackgroundStyle::Mountains:
        land({0.42f, 0.37f, 0.05f, 3.0f, true, 0.64f, 0, 0.6f, Color(0.6f, 0.68f, 0.78f, 1),
              Color(0.33f, 0.4f, 0.52f, 1), 0.55f});
        land({0.33f, 0.32f, 0.05f, 2.3f, true, 0.72f, 0, 0.5f, Color(0.47f, 0.54f, 0.62f, 1),
              Color(0.22f, 0.28f, 0.38f, 1), 0.7f});
        land({0.28f, 0.08f, 0.03f, 5.0f, false, 2, 0.6f, 0, Color(0.27f, 0.37f, 0.34f, 1),
              Color(0.14f, 0.2f, 0.22f, 1), 0.82f});
        break;
    case BackgroundStyle::Skyline:
        PaintTowers(canvas,
                    {0.48f, 0.7f, 0.4f, 0, Color(0.56f, 0.64f, 0.74f, 1),
                     Color(0.46f, 0.54f, 0.65f, 1), 0.34f},
                    rng);
        PaintTowers(canvas,
                    {0.38f, 0.57f, 0.33f, 3.5f, Color(0.38f, 0.46f, 0.57f, 1),
                     Color(0.27f, 0.34f, 0.45f, 1), 0.52f},
                    rng);
        land({0.27f, 0.05f, 0.02f, 6.0f, false, 2, 0.5f, 0, Color(0.3f, 0.4f, 0.38f, 1),
              Color(0.16f, 0.22f, 0.24f, 1), 0.8f});
        break;
    case BackgroundStyle::Clear:
        break;
    }
}

/// The picture, premultiplied. Throws std::invalid_argument for a size outside the limits.
Canvas Painted(BackgroundStyle style, IVec2 size, uint32_t seed) {
    if (size.x < kMinSide || size.y < kMinSide || size.x > kMaxSide || size.y > kMaxSide)
        throw std::invalid_argument("a picture from " + std::to_string(kMinSide) + " to " +
                                    std::to_string(kMaxSide) + " pixels on each side");
    Rng rng(seed);
    Canvas canvas(size);
    PaintStyle(canvas, style, rng);
    return canvas;
}

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// How much of a pixel lies inside a rectangle with rounded corners.
float InsideRounded(int x, int y, IVec2 size, float radius) {
    Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
    Vec2 half = Vec2(size) * 0.5f;
    Vec2 q = glm::abs(p - half) - (half - Vec2(radius));
    float outside = glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f);
    return std::clamp(radius - outside + 0.5f, 0.0f, 1.0f);
}

BackgroundStyle ReadStyle(GeneratorArgs& a) {
    std::string name = a.Get<std::string>("style", "");
    std::optional<BackgroundStyle> style = ParseBackgroundStyle(name);
    if (!style) {
        LoadContext::Scope scope(a.Ctx(), "style");
        a.Ctx().Fail("one of " + BackgroundStyleList() + ", not \"" + name + "\"");
    }
    return *style;
}

IVec2 ReadSize(GeneratorArgs& a, Vec2 fallback) {
    Vec2 size = a.Get("size", fallback);
    if (!(size.x >= kMinSide && size.y >= kMinSide && size.x <= kMaxSide && size.y <= kMaxSide &&
          size == glm::floor(size))) {
        LoadContext::Scope scope(a.Ctx(), "size");
        a.Ctx().Expected("whole numbers of pixels [width, height], each from 16 to 4096",
                         a.At("size"));
    }
    return IVec2(size);
}

} // namespace

std::optional<BackgroundStyle> ParseBackgroundStyle(const std::string& name) {
    if (name == "hills")
        return BackgroundStyle::Hills;
    if (name == "mountains")
        return BackgroundStyle::Mountains;
    if (name == "skyline")
        return BackgroundStyle::Skyline;
    if (name == "clear")
        return BackgroundStyle::Clear;
    return std::nullopt;
}

std::string BackgroundStyleList() {
    return "hills, mountains, skyline, clear";
}

std::vector<uint8_t> PaintBackground(BackgroundStyle style, IVec2 size, uint32_t seed) {
    Canvas canvas = Painted(style, size, seed);
    std::vector<uint8_t> rgba(canvas.pixels.size() * 4);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Color& c = canvas.pixels[i];
        float straight = c.a > 0 ? 1 / c.a : 0;
        rgba[i * 4] = Byte(c.r * straight);
        rgba[i * 4 + 1] = Byte(c.g * straight);
        rgba[i * 4 + 2] = Byte(c.b * straight);
        rgba[i * 4 + 3] = Byte(c.a);
    }
    return rgba;
}

std::vector<uint8_t> PaintBackgroundPreview(BackgroundStyle style, IVec2 size, uint32_t seed,
                                            const Color& top, const Color& bottom, float radius) {
    Canvas canvas = Painted(style, size, seed);
    std::vector<uint8_t> rgba(canvas.pixels.size() * 4);
    const float r = std::clamp(radius, 0.0f, float(std::min(size.x, size.y)) * 0.5f);
    for (int y = 0; y < size.y; ++y) {
        Color sky = paint::Mix(bottom, top, (float(y) + 0.5f) / float(size.y));
        for (int x = 0; x < size.x; ++x) {
            size_t i = size_t(y) * size_t(size.x) + size_t(x);
            const Color& c = canvas.pixels[i];
            float a = InsideRounded(x, y, size, r), keep = 1 - c.a;
            rgba[i * 4] = Byte((c.r + sky.r * keep) * a);
            rgba[i * 4 + 1] = Byte((c.g + sky.g * keep) * a);
            rgba[i * 4 + 2] = Byte((c.b + sky.b * keep) * a);
            rgba[i * 4 + 3] = Byte(a);
        }
    }
    return rgba;
}

void RegisterBackgrounds(LevelData& data) {
    data.RegisterGenerator("texture", "background", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx, {"style", "size", "seed"});
        BackgroundStyle style = ReadStyle(a);
        IVec2 size = ReadSize(a, Vec2(1024, 512));
        auto seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        // Painted once for a restart and the next load; each load gets a texture of its own.
        auto pixels = ctx.Kept<std::vector<uint8_t>>(
            "background\n" + args.dump(), [&] { return PaintBackground(style, size, seed); });
        auto texture = std::make_shared<Texture>(size.x, size.y, *pixels);
        texture->SetName(a.Name());
        return std::shared_ptr<void>(texture);
    });
    data.RegisterGenerator("sprite", "backgroundPreview", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx, {"style", "size", "seed", "top", "bottom", "radius"});
        BackgroundStyle style = ReadStyle(a);
        IVec2 size = ReadSize(a, Vec2(240, 120));
        auto seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        Color top = a.Get("top", Color(0.23f, 0.49f, 0.85f, 1));
        Color bottom = a.Get("bottom", Color(0.83f, 0.9f, 0.96f, 1));
        float radius = a.Get("radius", 12.0f);
        auto pixels = ctx.Kept<std::vector<uint8_t>>("backgroundPreview\n" + args.dump(), [&] {
            return PaintBackgroundPreview(style, size, seed, top, bottom, radius);
        });
        return std::shared_ptr<void>(std::make_shared<Sprite>(a.Name(), size.x, size.y, *pixels));
    });
}

} // namespace sm
