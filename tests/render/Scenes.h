#pragma once
// Small scenes shared by the render tests and the look check: a block of toy buildings on a
// ground plate under the sky, lit by the default warm key light.

#include "engine/render/MeshCombine.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace sm::test {

inline std::shared_ptr<Material> LitMaterial(const Color& c = Color::White()) {
    auto m = std::make_shared<Material>("Lit");
    m->SetColor("_Color", c);
    return m;
}

inline Environment DaySky() {
    Environment env;
    auto sky = std::make_shared<Material>("Sky");
    sky->SetColor("_Color1", {0.33f, 0.56f, 0.86f});
    sky->SetColor("_Color2", {0.86f, 0.9f, 0.95f});
    env.sky = sky;
    return env;
}

/// Ground plate plus a row of buildings along x, all sharing one lit material; buildings
/// carry their facade colour in vertex colours.
inline std::vector<DrawItem> ToyBlock(int buildings = 5) {
    std::vector<DrawItem> items;
    auto material = LitMaterial();
    items.push_back({MakeBox({80, 1, 60}, {0.42f, 0.45f, 0.5f}), 0, material,
                     math::TRS({0, -0.5f, 10}, math::Identity(), Vec3(1))});
    const Color palette[] = {{0.85f, 0.45f, 0.32f},
                             {0.93f, 0.87f, 0.72f},
                             {0.25f, 0.6f, 0.6f},
                             {0.88f, 0.7f, 0.25f},
                             {0.45f, 0.5f, 0.6f}};
    for (int i = 0; i < buildings; ++i) {
        float height = 6.0f + float((i * 7) % 5) * 2.5f;
        Vec3 size(5, height, 5);
        items.push_back({MakeBox(size, palette[i % 5]), 0, material,
                         math::TRS({float(i - buildings / 2) * 7.0f, height * 0.5f, 12},
                                   math::Identity(), Vec3(1))});
    }
    return items;
}

inline CameraView CityCamera(IVec2 size) {
    CameraView c;
    c.position = {-6, 14, -24};
    c.rotation = math::Euler(22, 12, 0);
    c.fieldOfView = 50;
    c.viewport = {0, 0, float(size.x), float(size.y)};
    return c;
}

} // namespace sm::test
