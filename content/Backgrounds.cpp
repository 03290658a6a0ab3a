#include "content/Backgrounds.h"

#include "engine/render/ResourceArgs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>

namespace sm {

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 4096;
constexpr float kPi = 3.14159265f;

/// A silhouette: for each column, how high it reaches (share of the picture's height).
struct Layer {
    std::vector<float> top;
    Color color;
    /// Lighter paint above this share of the height (snow on the peaks); 2 for none.
    float capFrom = 2;
    Color cap = Color(0, 0, 0, 0);
};

Layer Plain(std::vector<float> top, const Color& color) {
    return {std::move(top), color, 2, Color(0, 0, 0, 0)};
}

// From far to near: paler and more transparent far away, as haze makes them.
const Color kFar(0.33f, 0.45f, 0.56f, 0.34f);
const Color kMiddle(0.24f, 0.35f, 0.45f, 0.5f);
const Color kNear(0.16f, 0.25f, 0.33f, 0.66f);
const Color kSnow(0.93f, 0.95f, 0.98f, 0.62f);

Layer Snowy(std::vector<float> top, const Color& color, float snowFrom) {
    return {std::move(top), color, snowFrom, kSnow};
}

using Rng = std::mt19937;

float Uniform(Rng& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

/// Rolling ground: a few sines of random phase, long waves strongest.
std::vector<float> Rolling(int width, float base, float amplitude, Rng& rng) {
    float phase[3], wave[3] = {1.3f, 2.9f, 6.1f}, weight[3] = {0.6f, 0.3f, 0.1f};
    for (float& p : phase)
        p = Uniform(rng, 0, 2 * kPi);
    for (float& w : wave)
        w *= Uniform(rng, 0.8f, 1.25f);
    std::vector<float> top(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        float u = float(x) / float(width) * 2 * kPi, h = 0;
        for (int i = 0; i < 3; ++i)
            h += weight[i] * std::sin(u * wave[i] + phase[i]);
        top[size_t(x)] = base + amplitude * h;
    }
    return top;
}

/// A mountain range: peaks of random height and spacing whose flanks fall away straight,
/// roughened by midpoint displacement so the slopes are not ruled lines.
std::vector<float> Range(int width, float lowest, float highest, Rng& rng) {
    std::vector<float> top(static_cast<size_t>(width), lowest * 0.7f);
    // Slopes in height shares per width share: about 45 degrees on a 2:1 picture.
    for (float c = Uniform(rng, -0.05f, 0.05f); c < 1.1f; c += Uniform(rng, 0.1f, 0.2f)) {
        float peak = Uniform(rng, lowest, highest);
        float slope = Uniform(rng, 1.6f, 2.6f);
        for (int x = 0; x < width; ++x) {
            float u = std::abs(float(x) / float(width) - c);
            top[size_t(x)] = std::max(top[size_t(x)], peak - slope * u);
        }
    }
    int n = 1;
    while (n < width)
        n *= 2;
    std::vector<float> rough(size_t(n) + 1, 0);
    float spread = 0.03f;
    for (int step = n; step > 1; step /= 2, spread *= 0.6f)
        for (int i = step / 2; i < n; i += step)
            rough[size_t(i)] = (rough[size_t(i - step / 2)] + rough[size_t(i + step / 2)]) * 0.5f +
                               Uniform(rng, -spread, spread);
    for (int x = 0; x < width; ++x)
        top[size_t(x)] += rough[size_t(x)];
    return top;
}

/// Far towers: blocks of random width and height, some with a stepped top or a mast.
std::vector<float> Towers(int width, float lowest, float highest, Rng& rng) {
    std::vector<float> top(size_t(width), lowest * 0.8f);
    for (int x = 0; x < width;) {
        int w = int(Uniform(rng, 0.022f, 0.06f) * float(width)) + 2;
        int gap = Uniform(rng, 0, 1) < 0.3f ? int(Uniform(rng, 0.004f, 0.015f) * float(width)) : 0;
        float h = Uniform(rng, lowest, highest);
        bool stepped = Uniform(rng, 0, 1) < 0.35f;
        bool mast = Uniform(rng, 0, 1) < 0.2f;
        for (int i = 0; i < w && x + i < width; ++i) {
            float t = h;
            if (stepped && (i < w / 4 || i >= w - w / 4))
                t -= 0.03f;
            if (mast && i == w / 2)
                t += 0.07f;
            top[size_t(x + i)] = std::max(top[size_t(x + i)], t);
        }
        x += w + gap;
    }
    return top;
}

std::vector<Layer> Layers(BackgroundStyle style, IVec2 size, Rng& rng) {
    const int w = size.x;
    switch (style) {
    case BackgroundStyle::Hills:
        return {Plain(Rolling(w, 0.55f, 0.07f, rng), kFar),
                Plain(Rolling(w, 0.46f, 0.06f, rng), kMiddle),
                Plain(Rolling(w, 0.37f, 0.05f, rng), kNear)};
    case BackgroundStyle::Mountains:
        return {Snowy(Range(w, 0.56f, 0.8f, rng), kFar, 0.68f),
                Snowy(Range(w, 0.42f, 0.62f, rng), kMiddle, 0.57f),
                Plain(Rolling(w, 0.36f, 0.04f, rng), kNear)};
    case BackgroundStyle::Skyline:
        return {Plain(Towers(w, 0.45f, 0.66f, rng), kFar),
                Plain(Towers(w, 0.36f, 0.52f, rng), kMiddle),
                Plain(Rolling(w, 0.33f, 0.02f, rng), kNear)};
    case BackgroundStyle::Clear:
        break;
    }
    return {};
}

/// `src` over `dst`, straight alpha.
Color Over(const Color& src, const Color& dst) {
    float a = src.a + dst.a * (1 - src.a);
    if (a <= 0)
        return Color(0, 0, 0, 0);
    auto mix = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a);
}

/// Paints the layers over what `base` gives for each pixel; `put` takes the result.
void Paint(BackgroundStyle style, IVec2 size, uint32_t seed,
           const std::function<Color(int x, int y)>& base,
           const std::function<void(int x, int y, const Color&)>& put) {
    if (size.x < kMinSide || size.y < kMinSide || size.x > kMaxSide || size.y > kMaxSide)
        throw std::invalid_argument("a picture from " + std::to_string(kMinSide) + " to " +
                                    std::to_string(kMaxSide) + " pixels on each side");
    Rng rng(seed);
    const std::vector<Layer> layers = Layers(style, size, rng);
    const float rows = float(size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Color c = base(x, y);
            for (const Layer& l : layers) {
                // The share of this pixel below the silhouette's edge: smooth edges.
                float top = l.top[size_t(x)] * rows;
                float cover = std::clamp(top - float(y), 0.0f, 1.0f);
                if (cover <= 0)
                    continue;
                Color paint = float(y) / rows >= l.capFrom ? l.cap : l.color;
                paint.a *= cover;
                c = Over(paint, c);
            }
            put(x, y, c);
        }
}

uint8_t Byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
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
    std::vector<uint8_t> rgba(size_t(std::max(size.x, 0)) * size_t(std::max(size.y, 0)) * 4);
    Paint(
        style, size, seed, [](int, int) { return Color(0, 0, 0, 0); },
        [&](int x, int y, const Color& c) {
            uint8_t* p = &rgba[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        });
    return rgba;
}

std::vector<uint8_t> PaintBackgroundPreview(BackgroundStyle style, IVec2 size, uint32_t seed,
                                            const Color& top, const Color& bottom, float radius) {
    std::vector<uint8_t> rgba(size_t(std::max(size.x, 0)) * size_t(std::max(size.y, 0)) * 4);
    const float r = std::clamp(radius, 0.0f, float(std::min(size.x, size.y)) * 0.5f);
    Paint(
        style, size, seed,
        [&](int, int y) {
            float t = (float(y) + 0.5f) / float(size.y);
            return Color(bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                         bottom.b + (top.b - bottom.b) * t, 1);
        },
        [&](int x, int y, const Color& c) {
            float a = c.a * InsideRounded(x, y, size, r);
            uint8_t* p = &rgba[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
            p[0] = Byte(c.r * a);
            p[1] = Byte(c.g * a);
            p[2] = Byte(c.b * a);
            p[3] = Byte(a);
        });
    return rgba;
}

void RegisterBackgrounds(LevelData& data) {
    data.RegisterGenerator("texture", "background", [](const Json& args, LoadContext& ctx) {
        GeneratorArgs a(args, ctx, {"style", "size", "seed"});
        BackgroundStyle style = ReadStyle(a);
        IVec2 size = ReadSize(a, Vec2(1024, 512));
        auto seed = uint32_t(a.Count("seed", 1, 0, INT_MAX));
        auto texture =
            std::make_shared<Texture>(size.x, size.y, PaintBackground(style, size, seed));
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
        return std::shared_ptr<void>(std::make_shared<Sprite>(
            a.Name(), size.x, size.y,
            PaintBackgroundPreview(style, size, seed, top, bottom, radius)));
    });
}

} // namespace sm
