#pragma once
// Small city scenes of the content models, drawn with one lit material on the city atlas, as
// the game draws them: for the screenshot test and for the look sheets a person checks.

#include "content/Billboards.h"
#include "content/CityAtlas.h"
#include "content/Fracture.h"
#include "content/Storeys.h"
#include "content/Streets.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace sm::test {

inline std::shared_ptr<Material> CityMaterial(std::shared_ptr<Texture> atlas) {
    auto m = std::make_shared<Material>("Lit");
    m->SetColor("_Color", Color::White());
    m->SetTexture("_MainTex", std::move(atlas));
    return m;
}

inline Environment CityDay() {
    Environment env;
    auto sky = std::make_shared<Material>("Sky");
    sky->SetColor("_Color1", {0.33f, 0.56f, 0.86f});
    sky->SetColor("_Color2", {0.86f, 0.9f, 0.95f});
    env.sky = sky;
    env.light.direction = glm::normalize(Vec3(0.5f, -0.75f, 0.45f));
    return env;
}

/// Every sub-mesh of `mesh` at `world`.
inline void Place(std::vector<DrawItem>& items, std::shared_ptr<const Mesh> mesh,
                  const std::shared_ptr<Material>& material, const Mat4& world) {
    for (int s = 0; s < mesh->SubMeshCount(); ++s)
        items.push_back({mesh, s, material, world});
}

inline Mat4 At(const Vec3& p, const Quat& q = math::Identity()) {
    return math::TRS(p, q, Vec3(1));
}

/// A building of `storeys` storeys of `spec` with its roof, standing at `base`.
inline void Building(std::vector<DrawItem>& items, const StoreySpec& spec, int storeys,
                     const Vec3& base, const std::shared_ptr<Material>& material,
                     const Quat& yaw = math::Identity()) {
    StoreyModel model = MakeStorey(spec);
    for (int i = 0; i < storeys; ++i)
        Place(items, model.intact, material,
              At(base + yaw * Vec3(0, model.height * float(i), 0), yaw));
    Place(items, model.roof, material,
          At(base + yaw * Vec3(0, model.height * float(storeys), 0), yaw));
}

/// The pieces of a storey at `base`, each moved away from the storey's middle by `spread`
/// times its distance (1 puts them back together).
inline void Pieces(std::vector<DrawItem>& items, const std::vector<Fragment>& pieces,
                   const Vec3& middle, const Vec3& base, float spread,
                   const std::shared_ptr<Material>& material) {
    for (const Fragment& f : pieces)
        Place(items, f.mesh, material,
              At(base + middle + (f.position - middle) * spread, f.rotation));
}

inline std::vector<StoreySpec> LookSpecs() {
    std::vector<StoreySpec> specs;
    const Color tints[] = {{1, 1, 1}, {1, 0.96f, 0.9f}, {0.95f, 0.97f, 1}, {1, 1, 1}, {1, 1, 1}};
    const Vec3 sizes[] = {{6, 3, 5}, {6, 3, 5}, {6, 3, 5}, {6, 3, 5}, {5, 3, 5}};
    for (StoreyStyle s : AllStoreyStyles())
        specs.push_back({s, sizes[size_t(s)], tints[size_t(s)], 7});
    return specs;
}

} // namespace sm::test
