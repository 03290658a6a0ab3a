#pragma once
// Small building-block meshes (clockwise front faces, normals outwards).

#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

/// A box centred on the origin, 24 vertices so each face has its own normal.
std::shared_ptr<Mesh> MakeBox(const Vec3& size = Vec3(1), const Color& color = Color::White());
/// A quad in the xy plane centred on the origin, facing -z (towards an identity camera).
std::shared_ptr<Mesh> MakeQuad(const Vec2& size = Vec2(1), const Color& color = Color::White());
/// A sphere centred on the origin with smooth normals: `segments` around (3 or more) by
/// `rings` from pole to pole (2 or more).
std::shared_ptr<Mesh> MakeSphere(float radius = 0.5f, int segments = 24, int rings = 12,
                                 const Color& color = Color::White());
/// An upright cylinder centred on the origin: smooth sides of `segments` (3 or more) facets,
/// flat caps.
std::shared_ptr<Mesh> MakeCylinder(float radius = 0.5f, float height = 1, int segments = 24,
                                   const Color& color = Color::White());

} // namespace sm
