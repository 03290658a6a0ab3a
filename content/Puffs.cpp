#include "content/Puffs.h"

#include "content/Paint.h"
#include "engine/core/Random.h"

#include <vector>

namespace sm {

namespace {

struct Lump {
    Vec2 centre;
    float radius;
};

// One big lump in the middle and smaller ones around it, so the outline bulges like a cloud.
std::vector<Lump> Lumps(uint32_t seed) {
    Random random(seed);
    std::vector<Lump> lumps{{Vec2(0), 0.55f}};
    for (int i = 0; i < 6; ++i) {
        float angle = random.Range(0.0f, 2 * math::kPi);
        float out = random.Range(0.2f, 0.4f);
        lumps.push_back({Vec2(std::cos(angle), std::sin(angle)) * out, random.Range(0.28f, 0.42f)});
    }
    return lumps;
}

float Density(Vec2 p, const std::vector<Lump>& lumps) {
    float d = 0;
    for (const Lump& l : lumps) {
        float t = math::Clamp01(1.0f - glm::length(p - l.centre) / l.radius);
        d = std::max(d, t * t * (3 - 2 * t));
    }
    return d;
}

// Three octaves of value noise, about 0.5 on average.
float Billow(Vec2 uv, uint32_t seed) {
    return 0.5f * paint::Noise(uv * 4.0f, seed) + 0.3f * paint::Noise(uv * 9.0f, seed + 1) +
           0.2f * paint::Noise(uv * 19.0f, seed + 2);
}

} // namespace

std::shared_ptr<Texture> MakePuffTexture(int size, uint32_t seed) {
    std::vector<Lump> lumps = Lumps(seed);
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec2 uv((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            Vec2 p = uv * 2.0f - 1.0f;
            // The noise eats into the lumps' edges more than their middles: frayed, not holed.
            float d = Density(p, lumps);
            float a = math::Clamp01((d - (1.0f - d) * (Billow(uv, seed) - 0.15f)) * 1.25f);
            // Fades out before the rim, so no sprite shows its square.
            a *= math::Clamp01((1.0f - glm::length(p)) * 4.0f);
            rgba[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(std::lround(a * 255));
        }
    return std::make_shared<Texture>(size, size, std::move(rgba), TextureFilter::Linear,
                                     TextureWrap::Clamp);
}

} // namespace sm
