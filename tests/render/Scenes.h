#pragma once
// Small scenes shared by the render tests and the look check: a block of toy buildings on a
// ground plate under the sky, lit by the default warm key light.

#include "engine/render/MeshCombine.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <cmath>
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

/// A small sphere whose triangles are split between two sub-meshes (outer look and broken
/// faces, as a piece of a shattered storey has them).
inline std::shared_ptr<Mesh> TwoPartPiece(float radius, int segments, const Color& color) {
    auto mesh = MakeSphere(radius, segments, segments / 2 + 1, color);
    std::vector<uint32_t> all = mesh->Indices(0);
    size_t half = all.size() / 6 * 3;
    mesh->SetSubMeshCount(2);
    mesh->SetIndices({all.begin(), all.begin() + std::ptrdiff_t(half)}, 0);
    mesh->SetIndices({all.begin() + std::ptrdiff_t(half), all.end()}, 1);
    return mesh;
}

/// A heap of `pieces` rubble pieces on a ground plate, as a demolished city leaves them: a
/// few shared piece meshes of two sub-meshes each, a textured outer material (its alpha
/// marks windows that glow at night) and a rubble material shared by all, except every
/// `ownEvery`-th piece, whose rubble has a material of its own (each of another colour); every
/// seventh piece is mirrored. Seen by CityCamera.
inline std::vector<DrawItem> RubbleHeap(int pieces, int ownEvery = 10) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4 * 4; ++i) {
        bool window = (i % 4 + i / 4) % 2 == 0;
        for (uint8_t c : {uint8_t(window ? 90 : 230), uint8_t(window ? 120 : 200),
                          uint8_t(window ? 160 : 170), uint8_t(window ? 40 : 255)})
            texels.push_back(c);
    }
    auto facade = LitMaterial({0.95f, 0.85f, 0.8f});
    facade->SetTexture("_MainTex", std::make_shared<Texture>(4, 4, texels, TextureFilter::Nearest,
                                                             TextureWrap::Repeat));
    facade->SetFloat("_WindowGlow", 0.8f);
    auto rubble = LitMaterial({0.62f, 0.58f, 0.55f});
    std::vector<std::shared_ptr<Mesh>> kinds;
    for (int k = 0; k < 12; ++k)
        kinds.push_back(TwoPartPiece(0.35f + 0.04f * float(k), 6 + k % 4 * 2,
                                     Color(0.8f + 0.015f * float(k), 0.75f, 0.7f)));
    std::vector<DrawItem> items{{MakeBox({60, 1, 60}, {0.42f, 0.45f, 0.5f}), 0, rubble,
                                 math::TRS({0, -0.5f, 10}, math::Identity(), Vec3(1))}};
    for (int i = 0; i < pieces; ++i) {
        // A golden-angle spiral makes a round heap without any random draws.
        float r = 9.0f * std::sqrt((float(i) + 0.5f) / float(pieces));
        float a = float(i) * 2.39996f;
        Vec3 at(r * std::cos(a), 0.3f + (9.0f - r) * 0.35f + float(i % 3) * 0.2f,
                12 + r * std::sin(a));
        Vec3 scale(i % 7 == 0 ? -1.0f : 1.0f, 0.8f + 0.05f * float(i % 5), 1.0f);
        Mat4 world = math::TRS(at, math::Euler(float(i * 37 % 360), float(i * 53 % 360), 0), scale);
        const auto& mesh = kinds[size_t(i) % kinds.size()];
        std::shared_ptr<Material> own = rubble;
        if (ownEvery > 0 && i % ownEvery == 0) {
            own = std::make_shared<Material>(*rubble);
            own->SetColor("_Color", {0.3f + 0.5f * float(i) / float(pieces), 0.4f, 0.35f});
        }
        items.push_back({mesh, 0, facade, world});
        items.push_back({mesh, 1, own, world});
    }
    return items;
}

} // namespace sm::test
